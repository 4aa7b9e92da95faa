// SPDX-License-Identifier: GPL-3.0-or-later
// The list helpers and the Canon formatters, which split an array value into
// named settings and add them as text items of the picture being walked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exif/formatting.h"
#include "exif/imageinfo.h"
#include "exif/imgdata.h"
#include "makernotes/canon.h"
#include "makernotes/listhelpers.h"
#include "makernotes/msinfo.h"

namespace {

TEST(ListHelpers, SplitAtTheFirstSeparator)
{
    EXPECT_EQ(TextBefore("a, b, c", ", "), "a");
    EXPECT_EQ(TextAfter("a, b, c", ", "), "b, c");
    EXPECT_EQ(TextBefore("abc", ","), "abc");
    EXPECT_EQ(TextAfter("abc", ","), "");
    EXPECT_EQ(TextAfter("abc,", ","), "");
    EXPECT_EQ(TextBefore(",abc", ","), "");
}

struct TItemCase {
    std::string Text;
    int N;
    std::string Expected;
};

TEST(ListHelpers, ListItemCountsFromOneAndKeepsBlanks)
{
    const std::vector<TItemCase> cases = {
        {"68, 2, 0", 1, "68"}, {"68, 2, 0", 2, " 2"},  {"68, 2, 0", 3, " 0"}, {"68, 2, 0", 4, ""},
        {"68, 2, 0", 0, "68"}, {"68, 2, 0", -3, "68"}, {"", 1, ""},           {"a,,b", 2, ""},
        {"a,,b", 3, "b"},      {"a,b,", 3, ""},        {"a,b,", 4, ""},
    };
    for (const TItemCase& c : cases)
        EXPECT_EQ(ListItem(c.Text, ",", c.N), c.Expected) << c.Text << " #" << c.N;
    EXPECT_EQ(ListItem("x--y--z", "--", 3), "z");
}

TEST(ListHelpers, CountSeparatorsWithoutOverlap)
{
    EXPECT_EQ(CountSeparators("1, 2, 3", ","), 2);
    EXPECT_EQ(CountSeparators("aaaa", "aa"), 2);
    EXPECT_EQ(CountSeparators("aaa", "aa"), 1);
    EXPECT_EQ(CountSeparators("", ","), 0);
    EXPECT_EQ(CountSeparators("abc", ""), 0);
}

// The settings a formatter returns, as "Name = Value".
std::vector<std::string> Items(const TTextItems& items)
{
    std::vector<std::string> lines;
    for (const TTextItem& item : items)
        lines.push_back(item.Name + " = " + item.Value);
    return lines;
}

using Lines = std::vector<std::string>;

TEST(CanonFormatters, ExposureInfo1GivesTheSettingsInTableOrder)
{
    EXPECT_EQ(Items(ExposureInfo1Formatter("68, 2, 0, 1, 2, 0, 0, 1")),
              (Lines{"Macro mode = Normal", "Self Timer =  2", "Compression Rate = Fine", "Flash Mode = On",
                     "Drive Mode = Single", "Focus Mode = AI Servo"}));
}

TEST(CanonFormatters, ExposureInfo1ReadsEveryItemOfALongArray)
{
    // 33 items: index 32 is the second "Focus Mode".
    std::string text = "66";
    const int items[] = {1, 0, 5, 16, 1, 0, 2,   0,   0,  1, 11, 0, 65535, 1, 0, 19,
                         0, 0, 1, 0,  0, 0, 300, 100, 10, 0, 0,  7, 0,     0, 0, 65535};
    for (const int v : items)
        text += ", " + std::to_string(v);
    EXPECT_EQ(Items(ExposureInfo1Formatter(text)),
              (Lines{"Macro mode = Macro",          "Self Timer =  1",         "Compression Rate = SuperFine",
                     "Flash Mode = External flash", "Drive Mode = Continuous", "Focus Mode = AI Focus",
                     "Image Size = Medium",         "Easy Shoot = Pan Focus",  "Contrast = Low",
                     "Saturation = High",           "Sharpness = Normal",      "CCD ISO = 400",
                     "Metering Mode = Normal",      "AF Point = High",         "Exposure Mode = Normal",
                     "Long focal =  300",           "Short focal =  100",      "Focal Units =  10",
                     "Flash Details =  7",          "Focus Mode = Low"}));
}

TEST(CanonFormatters, CodesMissingFromTheirListAndMissingItemsAddNothing)
{
    // Compression Rate 4 has no entry; the array stops before Image Size.
    EXPECT_EQ(Items(ExposureInfo1Formatter("10, 3, 0, 4, 99")), (Lines{"Self Timer =  3"}));
}

TEST(CanonFormatters, ExposureInfo2GivesWhiteBalanceFlashBiasAndThePlainItems)
{
    std::string text = "0";
    const int items[] = {0, 0, 0, 0, 0, 0, 4, 12, 0, 7, 0, 0, 3, 0, 65524, 0, 0, 250};
    for (const int v : items)
        text += ", " + std::to_string(v);
    EXPECT_EQ(Items(ExposureInfo2Formatter(text)),
              (Lines{"White balance = Flourescent", "Sequence Number =  12", "OpticalZoom Step =  7", "AF point =  3",
                     "Flash bias = -0.33 EV", "Distance =  250"}));
}

TEST(CanonFormatters, CustomFunctionsSplitEachNumberIntoFunctionAndSetting)
{
    EXPECT_EQ(Items(CustomFunctionsFormatter("30, 257, 769, 1024")),
              (Lines{"Noise Reduction =  On", "Mirror Lockup = Enable", "Exposure Level = 1/2 stop"}));
}

TEST(CanonFormatters, CustomFunctionsSkipWhatIsNoNumberOrNoFunction)
{
    // 4096 is function 16; "x" and the quoted text are not numbers; -300
    // truncates to function -1; 3585 is function 14 setting 1.
    EXPECT_EQ(Items(CustomFunctionsFormatter("4096, x, -300, 3585, 2305,, \"1\"")),
              (Lines{"Superimposed Display =  Off", "Lens AF Button = Operate AF"}));
}

TEST(CanonFormatters, CustomFunctionsUseTheListsAsWritten)
{
    // AEB Sequence as the vendor's list reads: setting 1 has no label, 0
    // and 2 only the text up to the list's next comma.
    EXPECT_EQ(Items(CustomFunctionsFormatter("1792, 1793, 1794")), (Lines{"AEB Sequence = 0", "AEB Sequence =  -"}));
}

TEST(CanonFormatters, ItemHelpersAddOnlySettingsThatAreNotBlank)
{
    constexpr TCodeLabel kAB[] = {{1, "A"}, {2, "B"}};
    constexpr TCodeLabel kABlank[] = {{1, "A"}, {2, " "}};
    constexpr TCodeLabel kThree[] = {{3, "Three"}};
    EXPECT_EQ(CodedItemText("5, 1", 1, kAB), "A");
    EXPECT_EQ(CodedItemText("5, 1", 2, kAB), "");
    TTextItems items;
    CodedItemLine(items, "5, 2", "Coded", 1, kABlank);  // decodes to a blank: nothing
    CodedItemLine(items, "5, 1", "Coded", 1, kABlank);
    PlainItemLine(items, "5, \t", "Plain", 1);  // only a blank and a tab
    PlainItemLine(items, "5, 6", "Plain", 1);
    CustomFunctionLine(items, "Custom", 3, kThree);
    CustomFunctionLine(items, "Custom", 4, kThree);
    EXPECT_EQ(Items(items), (Lines{"Coded = A", "Plain =  6", "Custom = Three"}));
}

// (The row counts and their order are held by static_asserts beside the tables.)
TEST(MakerTables, RowsAreAsListedAndFoundById)
{
    ASSERT_NE(CanonTable.Find(0x000F), nullptr);
    EXPECT_EQ(CanonTable.Find(0x000F)->ItemsFormatter, &CustomFunctionsFormatter);
    EXPECT_EQ(CanonTable.Find(0x0005), nullptr);
    EXPECT_EQ(OlympusTable.Find(0x0204)->Description, "Digital Zoom Ratio");
    EXPECT_EQ(SeikoTable.Find(0x0F00)->Description, "skip");
    // The labels read as the vendors' lists do, missing commas included.
    EXPECT_EQ(DecodeCodeList(Nikon1Table.Find(0x0003)->CodeList, "6"), "SXGA Fine10:2 Mpixel Basic");
    EXPECT_EQ(DecodeCodeList(Nikon1Table.Find(0x0003)->CodeList, "10"), "");
    EXPECT_EQ(DecodeCodeList(OlympusTable.Find(0x0202)->CodeList, "0"), "");
    EXPECT_EQ(DecodeCodeList(OlympusTable.Find(0x0202)->CodeList, "1"), "Macro;");
}

}  // namespace
