// SPDX-License-Identifier: GPL-3.0-or-later
// The IPTC dataset reader.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "exif_fixture.h"
#include "iptc/iptcdata.h"

using namespace fixture;

namespace {

std::vector<std::string> Lines(const std::string& segment)
{
    // The reader gets the segment without its marker, as the walk keeps it.
    return TIPTCdata(nullptr).DecodeToLines(segment.substr(2));
}

}  // namespace

TEST(IptcTable, NamesFortyEightDatasetsOfRecordTwoAndOneOfRecordEight)
{
    for (const TTagRow& row : kIptcRecord2Table)
        EXPECT_FALSE(row.Description.empty()) << row.Name;
    EXPECT_EQ(kIptcRecord2Table[0].Name, "SKIP");
    EXPECT_EQ(kIptcRecord2Table[34].Description, "Province/State");
    ASSERT_EQ(IptcRecordTable(8).size(), 1u);
    EXPECT_EQ(IptcRecordTable(8)[0].Name, "Subfile");
    EXPECT_EQ(IptcRecordTable(8)[0].Tag, 10);
    EXPECT_TRUE(IptcRecordTable(1).empty());
}

TEST(Iptc, GivesOneLinePerDatasetInOrder)
{
    const auto lines = Lines(
        App13(IptcDatasets({{2, 0, std::string("\0\x02", 2)}, {2, 5, "Name"}, {2, 25, "alpha"}, {2, 25, "beta"}})));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::string("Custom_0 = \0\x02", 13));
    EXPECT_EQ(lines[1], "Object name = Name");
    EXPECT_EQ(lines[2], "Keywords = alpha");
    EXPECT_EQ(lines[3], "Keywords = beta");
}

TEST(Iptc, NamesDatasetsByRecordAndNumber)
{
    const auto lines = Lines(App13(IptcDatasets(
        {{1, 90, "envelope"}, {2, 200, "x"}, {8, 10, "sub"}, {2, 10, "5"}, {3, 10, "other"}, {2, 120, "cap\xE9"}})));
    const std::vector<std::string> expected = {"Custom_200 = x", "Subfile = sub", "Urgency = 5",
                                               "Image caption = cap\xE9"};
    EXPECT_EQ(lines, expected);
}

TEST(Iptc, ScansFromByteTwelveWithoutThePhotoshopHeader)
{
    // 12 bytes before the scan start hide a marker; the dataset after counts.
    std::string bytes =
        std::string("\x00\x20", 2) + std::string("\x1C\x02\x05\x00\x01Z", 6) + "abcd" + IptcDatasets({{2, 5, "seen"}});
    EXPECT_EQ(TIPTCdata(nullptr).DecodeToLines(bytes), std::vector<std::string>{"Object name = seen"});
}

TEST(Iptc, FindsNothingWithoutAMarkerOfRecordTwoOrEight)
{
    EXPECT_TRUE(Lines(App13(IptcDatasets({{1, 90, "x"}}))).empty());
    EXPECT_TRUE(Lines(Segment(0xED, "Photoshop 3.0")).empty());
    EXPECT_TRUE(TIPTCdata(nullptr).DecodeToLines("").empty());
    // A marker in the last byte does not count.
    EXPECT_TRUE(TIPTCdata(nullptr).DecodeToLines(std::string(12, 'x') + "\x1C").empty());
}

TEST(Iptc, CutsALengthThatRunsPastTheEnd)
{
    // The first dataset claims 0x8004 bytes (an extended length, read as it
    // stands); the second is never reached.
    std::string datasets = IptcDatasets({{2, 120, "short"}, {2, 25, "lost"}});
    datasets[3] = '\x80';
    datasets[4] = '\x04';
    const auto lines = Lines(App13(datasets));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Image caption = short" + std::string("\x1C\x02\x19\x00\x04lost", 9));
}

TEST(Iptc, ReadsOnPastTheIptcResource)
{
    // The byte after the last dataset is passed over as a marker; the bytes
    // behind it read as a record 2 dataset although no 0x1C stands there.
    const std::string resource = IptcDatasets({{2, 90, "City"}});
    const std::string segment = Segment(0xED, "Photoshop 3.0" + resource + std::string("8\x02\x5A\x00\x02XY", 7));
    const auto lines = Lines(segment);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "City = City");
    EXPECT_EQ(lines[1], "City = XY");
}
