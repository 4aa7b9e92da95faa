// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_order.h"

#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/case_name.h"

namespace {

// Switches the collation and character set for one test and restores them.
class LocaleScope {
public:
    explicit LocaleScope(const char* name)
    {
        savedCollate_ = std::setlocale(LC_COLLATE, nullptr);
        savedCtype_ = std::setlocale(LC_CTYPE, nullptr);
        ok_ = std::setlocale(LC_COLLATE, name) != nullptr && std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~LocaleScope()
    {
        std::setlocale(LC_COLLATE, savedCollate_.c_str());
        std::setlocale(LC_CTYPE, savedCtype_.c_str());
    }
    bool ok() const { return ok_; }

private:
    std::string savedCollate_;
    std::string savedCtype_;
    bool ok_ = false;
};

constexpr const char* kGermanLocale = "de_DE.UTF-8";

void ExpectOrdered(int (*compare)(const std::string&, const std::string&), const std::vector<std::string>& sorted)
{
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        EXPECT_EQ(compare(sorted[i], sorted[i]), 0) << sorted[i];
        for (std::size_t j = i + 1; j < sorted.size(); ++j) {
            EXPECT_LT(compare(sorted[i], sorted[j]), 0) << sorted[i] << " before " << sorted[j];
            EXPECT_GT(compare(sorted[j], sorted[i]), 0) << sorted[j] << " after " << sorted[i];
        }
    }
}

TEST(CompareCaptions, FollowsTheLocaleCollationNotTheBytes)
{
    LocaleScope locale(kGermanLocale);
    ASSERT_TRUE(locale.ok()) << kGermanLocale << " is missing; scripts/setup.sh generates it";
    // Byte order would put "B" and "Z" before "a" and the umlaut last.
    ExpectOrdered(CompareCaptions, {"/p/a.jpg", "/p/\xC3\xA4pfel.jpg", "/p/B.jpg", "/p/c.jpg", "/p/Z.jpg"});
}

TEST(CompareCaptions, PathsDifferingOnlyInCaseAreNeverEqual)
{
    LocaleScope locale(kGermanLocale);
    ASSERT_TRUE(locale.ok());
    const std::string lower = "/p/img_0001.jpg";
    const std::string upper = "/p/IMG_0001.jpg";
    const int forward = CompareCaptions(lower, upper);
    EXPECT_NE(forward, 0);
    EXPECT_EQ(CompareCaptions(upper, lower), -forward);
}

TEST(CompareCaptions, CLocaleIsByteOrder)
{
    LocaleScope locale("C");
    ASSERT_TRUE(locale.ok());
    ExpectOrdered(CompareCaptions, {"/p/B.jpg", "/p/Z.jpg", "/p/a.jpg", "/p/\xC3\xA4pfel.jpg"});
}

TEST(CompareStripPaths, IgnoresLetterCaseFirst)
{
    for (const char* name : {kGermanLocale, "C"}) {
        LocaleScope locale(name);
        ASSERT_TRUE(locale.ok()) << name;
        // Case-folded order first, so the upper-case name of the pair comes
        // where its lower-case twin would; ties in folding fall back to the
        // case-sensitive comparison, so the pair stays two entries.
        std::vector<std::string> sorted = {"/p/img_1.jpg", "/p/IMG_2.jpg", "/p/img_3.jpg"};
        ExpectOrdered(CompareStripPaths, sorted);
        EXPECT_NE(CompareStripPaths("/p/A.jpg", "/p/a.jpg"), 0) << name;
        EXPECT_EQ(CompareStripPaths("/p/A.jpg", "/p/a.jpg"), CompareCaptions("/p/A.jpg", "/p/a.jpg")) << name;
    }
}

TEST(CompareStripPaths, FoldsNonAsciiLettersAndSurvivesInvalidBytes)
{
    LocaleScope locale(kGermanLocale);
    ASSERT_TRUE(locale.ok());
    // "Ä" folds to "ä", which collates with "a" before "b".
    EXPECT_LT(CompareStripPaths("/p/\xC3\x84rger.jpg", "/p/b.jpg"), 0);
    // A Latin-1 name is not UTF-8: it is folded in its ASCII letters only and
    // still takes a fixed place.
    const std::string latin1 = "/p/\xC4rger.jpg";
    EXPECT_EQ(CompareStripPaths(latin1, latin1), 0);
    EXPECT_EQ(CompareStripPaths(latin1, "/p/b.jpg"), -CompareStripPaths("/p/b.jpg", latin1));
    EXPECT_NE(CompareStripPaths(latin1, "/p/b.jpg"), 0);
}

struct ColumnCase {
    const char* Description;
    int Key;
    int ExpectedSign;  // a against b
};

class CompareByColumnTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(CompareByColumnTest, ComparesTheKeyedColumnInItsDirection)
{
    LocaleScope locale(kGermanLocale);
    ASSERT_TRUE(locale.ok());
    const std::string caption_a = "/p/a.jpg";
    const std::string caption_b = "/p/b.jpg";
    const std::vector<std::string> number_a = {"5"};
    const std::vector<std::string> number_b = {"2"};
    const ListRow a{&caption_a, number_a};
    const ListRow b{&caption_b, number_b};
    const ColumnCase& c = GetParam();
    const int result = CompareByColumn(a, b, c.Key);
    EXPECT_EQ((result > 0) - (result < 0), c.ExpectedSign) << c.Description;
}

INSTANTIATE_TEST_SUITE_P(Keys, CompareByColumnTest,
                         ::testing::Values(ColumnCase{"name ascending", ColumnSortKey(0, false), -1},
                                           ColumnCase{"name descending", ColumnSortKey(0, true), 1},
                                           ColumnCase{"number ascending", ColumnSortKey(1, false), 1},
                                           ColumnCase{"number descending", ColumnSortKey(1, true), -1},
                                           ColumnCase{"a missing sub-item column counts as empty", 3, 0},
                                           ColumnCase{"key zero names no column", 0, 0}),
                         [](const auto& info) { return CaseName(info.param.Description); });

TEST(CompareByColumn, EqualNumbersCompareEqualAndMissingSubItemsSortFirst)
{
    LocaleScope locale(kGermanLocale);
    ASSERT_TRUE(locale.ok());
    const std::string caption_a = "/p/a.jpg";
    const std::string caption_b = "/p/b.jpg";
    const std::vector<std::string> one = {"1"};
    const std::vector<std::string> none;
    EXPECT_EQ(CompareByColumn({&caption_a, one}, {&caption_b, one}, 2), 0);
    EXPECT_LT(CompareByColumn({&caption_a, none}, {&caption_b, one}, 2), 0);
    EXPECT_EQ(ColumnSortKey(0, false), 1);
    EXPECT_EQ(ColumnSortKey(1, true), -2);
}

}  // namespace
