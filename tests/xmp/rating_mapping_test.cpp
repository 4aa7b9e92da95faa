// SPDX-License-Identifier: GPL-3.0-or-later
#include "rating_mapping.h"

#include <gtest/gtest.h>

namespace {

// Ratings[i] is the rating the scale gives number i + 1, so each case lists numbers 1 to 6 in
// order.
struct ScaleCase {
    const char* Name;
    RatingMapping::Best Best;
    int Ratings[6];  // of numbers 1 to 6
};

class RatingScale : public testing::TestWithParam<ScaleCase> {};

// Each number must map to its rating, and that rating must map back to the same number, so the two
// lookups are inverses over the whole scale.
TEST_P(RatingScale, GivesEachNumberItsRatingAndTakesItBack)
{
    RatingMapping mapping;
    mapping.SetBestNumber(GetParam().Best);
    for (int number = 1; number <= 6; ++number) {
        const int rating = GetParam().Ratings[number - 1];
        EXPECT_EQ(mapping.RatingOf(number), rating) << "number " << number;
        EXPECT_EQ(mapping.NumberOf(rating), number) << "rating " << rating;
    }
    // Unrated, out of the scale, or no number at all: nothing either way.
    for (const int rating : {0, 6, -2})
        EXPECT_EQ(mapping.NumberOf(rating), std::nullopt) << rating;
    // Numbers outside 1 to 6 have no rating. Below, the texts 7 and 12 and the empty text give no
    // mark.
    for (const int number : {0, 7, -1})
        EXPECT_EQ(mapping.RatingOf(number), std::nullopt) << number;
    EXPECT_EQ(mapping.MarkOf("7"), std::nullopt);
    EXPECT_EQ(mapping.MarkOf("12"), std::nullopt);
    EXPECT_EQ(mapping.MarkOf(""), std::nullopt);
}

// With best One, number 1 is rating 5, number 5 is rating 1 and number 6 is the rejected rating
// -1. With best Six the order reverses. The lambda turns each case's Name into the test's name.
INSTANTIATE_TEST_SUITE_P(Mapping, RatingScale,
                         testing::Values(ScaleCase{"OneIsBest", RatingMapping::Best::One, {5, 4, 3, 2, 1, -1}},
                                         ScaleCase{"SixIsBest", RatingMapping::Best::Six, {-1, 1, 2, 3, 4, 5}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RatingMapping, ByDefaultOneIsBestAndNoNumberHasALabel)
{
    const RatingMapping mapping;
    EXPECT_EQ(mapping.BestNumber(), RatingMapping::Best::One);
    // Marks can also be looked up by number text, and 6 carries the rejected rating -1.
    EXPECT_EQ(mapping.MarkOf("1"), (XmpMark{5, XmpLabel::None}));
    EXPECT_EQ(mapping.MarkOf("6"), (XmpMark{-1, XmpLabel::None}));
    // With no labels set, the setting text holds only the best number.
    EXPECT_EQ(mapping.SettingText(), "best=1");
}

TEST(RatingMapping, LabelsAreParsedInAnyLetterCaseAndWrittenAsEditorsSpellThem)
{
    RatingMapping mapping;
    mapping.ParseLabel("1=green");
    mapping.ParseLabel("6=RED");
    mapping.ParseLabel("3=Purple");
    // A later label for the same number replaces the earlier one, and none clears it, so 3 drops
    // out of the setting text.
    mapping.ParseLabel("3=none");
    EXPECT_EQ(mapping.MarkOf(1), (XmpMark{5, XmpLabel::Green}));
    EXPECT_EQ(mapping.MarkOf(6), (XmpMark{-1, XmpLabel::Red}));
    EXPECT_EQ(mapping.LabelOf(3), XmpLabel::None);
    EXPECT_EQ(LabelName(XmpLabel::Green), "Green");
    EXPECT_EQ(mapping.SettingText(), "best=1 1=Green 6=Red");
}

TEST(RatingMapping, SettingTextComesBackAsTheSameMapping)
{
    RatingMapping mapping;
    mapping.SetBestNumber(RatingMapping::Best::Six);
    mapping.SetLabel(2, XmpLabel::Yellow);
    mapping.SetLabel(5, XmpLabel::Blue);
    EXPECT_EQ(mapping.SettingText(), "best=6 2=Yellow 5=Blue");
    EXPECT_EQ(RatingMapping::FromSettingText(mapping.SettingText()), mapping);
}

TEST(RatingMapping, TextsThatAreNoMappingAreRefusedWithTheirReason)
{
    RatingMapping mapping;
    for (const char* label : {"7=Red", "1=Pink", "1", "=Red", "12=Red", "1=", "Red"})
        EXPECT_THROW(mapping.ParseLabel(label), RatingMappingError) << label;
    // Refused labels leave the mapping equal to a default one.
    EXPECT_EQ(mapping, RatingMapping());
    for (const char* best : {"0", "2", "", "one", "16"})
        EXPECT_THROW(RatingMapping::ParseBest(best), RatingMappingError) << best;
    for (const char* setting : {"", "1=Red", "best=3", "best=1 1=Pink", "best=1 7=Red"})
        EXPECT_THROW(RatingMapping::FromSettingText(setting), RatingMappingError) << setting;
    try {
        mapping.ParseLabel("1=Pink");
    } catch (const RatingMappingError& e) {
        // The message must quote the label it refused.
        EXPECT_NE(std::string(e.what()).find("\"Pink\""), std::string::npos) << e.what();
    }
}

}  // namespace
