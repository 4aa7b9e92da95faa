// SPDX-License-Identifier: GPL-3.0-or-later
#include "user_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct FillCase {
    const char* Description;
    const char* Pattern;
    std::vector<UserText> Values;
    std::string English;
};

class UserTextEnglish : public testing::TestWithParam<FillCase> {};

TEST_P(UserTextEnglish, PutsEachValueWhereItsNumberStands)
{
    const FillCase& c = GetParam();
    // SORTIVA_TEXT pairs the context "Test" with the pattern, and English() fills that pattern
    // with the case's values.
    EXPECT_EQ(UserText(SORTIVA_TEXT("Test", c.Pattern), c.Values).English(), c.English);
}

// Worked case: "%%1" keeps its first percent sign and fills %1, giving "%x". %0, a lone % and %3
// with no third value stay as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserTextEnglish,
    testing::Values(
        FillCase{"no values", "the file is empty", {}, "the file is empty"},
        FillCase{"in order", "%1 x %2 pixels", {"4000", "3000"}, "4000 x 3000 pixels"},
        FillCase{"out of order and twice", "%2, %1, %2", {"a", "b"}, "b, a, b"},
        // A path that holds "%2" is not filled in again.
        FillCase{"a value holding a marker",
                 "cannot open %1: %2",
                 {"/p/100%2.jpg", "gone"},
                 "cannot open /p/100%2.jpg: gone"},
        FillCase{"a marker without its value", "%1 and %3", {"one"}, "one and %3"},
        FillCase{"a percent sign that is no marker", "100 % and %%1 and %0 and %", {"x"}, "100 % and %x and %0 and %"},
        FillCase{"bytes that are not UTF-8", "%1: %2", {"/p/\xe9t\xe9.jpg", "gone"}, "/p/\xe9t\xe9.jpg: gone"},
        FillCase{"a marked value inside",
                 "not copied with its picture: %1",
                 {UserText(SORTIVA_TEXT("Test", "cannot write: %1"), {"No space left on device"})},
                 "not copied with its picture: cannot write: No space left on device"}),
    [](const testing::TestParamInfo<FillCase>& info) {
        // Test names may hold only letters, digits and underscores, so "no values" becomes
        // "no_values".
        std::string name;
        for (const char* c = info.param.Description; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(UserText, AVerbatimTextStaysAsItStandsAndIsNotMarked)
{
    // Built from a std::string, the text is taken verbatim: "%1" is not a marker there, and the
    // text is not marked.
    const UserText text(std::string("100%1 done"));
    EXPECT_FALSE(text.Marked());
    EXPECT_EQ(text.English(), "100%1 done");
    EXPECT_FALSE(text.Empty());
    EXPECT_TRUE(UserText().Empty());
    // Empty means no text at all, so a marked text with an empty pattern is not empty.
    EXPECT_FALSE(UserText(SORTIVA_TEXT("Test", "")).Empty());
}

// Lines keep each line a text of its own, to be translated on its own;
// empty lines go, and one line left is that line itself.
TEST(UserText, LinesJoinTheirEnglishAndKeepEachLineMarked)
{
    const UserText heading(SORTIVA_TEXT("Test", "Copy finish"));
    const UserText count(SORTIVA_TEXT("Test", "%1 RAW files"), {"3"});
    // The empty middle text is dropped, which leaves two lines, each still marked, joined by a
    // newline.
    const UserText lines = UserText::Lines({heading, UserText(), count});
    EXPECT_TRUE(lines.IsLines());
    EXPECT_FALSE(lines.Marked());
    EXPECT_FALSE(lines.Empty());
    EXPECT_EQ(lines.English(), "Copy finish\n3 RAW files");
    ASSERT_EQ(lines.Values().size(), 2u);
    EXPECT_STREQ(lines.Values()[1].Pattern().Pattern, "%1 RAW files");

    const UserText one = UserText::Lines({heading, UserText()});
    EXPECT_FALSE(one.IsLines());
    EXPECT_STREQ(one.Pattern().Pattern, "Copy finish");
    EXPECT_TRUE(UserText::Lines({}).Empty());
}

TEST(UserText, AnErrorCarriesItsTextAndSaysItsEnglish)
{
    const UserText text(SORTIVA_TEXT("Test", "line %1: %2"), {"3", "the file is empty"});
    try {
        // what() gives the English with the values filled in, while TextOf recovers the marked
        // pattern and its context from the caught exception.
        throw UserTextError(text);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "line 3: the file is empty");
        const UserText again = TextOf(e);
        ASSERT_TRUE(again.Marked());
        EXPECT_STREQ(again.Pattern().Context, "Test");
        EXPECT_STREQ(again.Pattern().Pattern, "line %1: %2");
        EXPECT_EQ(again.English(), text.English());
    }
    // An exception that is not a UserTextError comes back as verbatim, unmarked text of its
    // what().
    const UserText other = TextOf(std::runtime_error("bad_alloc"));
    EXPECT_FALSE(other.Marked());
    EXPECT_EQ(other.English(), "bad_alloc");
}

}  // namespace
