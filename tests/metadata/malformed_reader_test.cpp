// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exif/imgdata.h"
#include "malformed_files.h"

namespace {

using malformed::File;

const File& Find(const std::string& what)
{
    static const std::vector<File> kFiles = malformed::Files();
    const auto it = std::find_if(kFiles.begin(), kFiles.end(), [&](const File& f) { return f.What == what; });
    if (it == kFiles.end())
        throw std::logic_error("no malformed file \"" + what + "\"");
    return *it;
}

int Count(const TImageInfo& info, uint16_t tag)
{
    return static_cast<int>(
        std::count_if(info.TagList.begin(), info.TagList.end(), [tag](const TTagEntry& t) { return t.Tag == tag; }));
}

// The value bytes the walk copied (text items of maker formatters hold their
// text, not bytes of the file).
std::size_t RawBytes(const TImageInfo& info)
{
    std::size_t n = 0;
    for (const TTagEntry& t : info.TagList) {
        if (t.Tag != kTextItemTag)
            n += t.RawValue.size();
    }
    return n;
}

// Everything a caller may ask after the reading, as the report does.
void AskEverything(TimgData& reading)
{
    (void)reading.CommentText();
    if (reading.IptcSection && reading.IptcInfo)
        (void)reading.IptcInfo->DecodeToLines(reading.IptcSection->Data);
    if (!reading.ExifInfo)
        return;
    TImageInfo& info = *reading.ExifInfo;
    (void)info.ShortSummary();
    (void)info.LongSummary();
    TTagEntry tag;
    for (uint32_t group : {0u, 1u}) {
        info.ResetTagCursor();
        while (info.NextTag(group, tag)) {
        }
    }
    if (reading.ContainsThumbnail()) {
        for (int i = 0; i < 2; ++i) {
            try {
                info.DecodeThumbnailDirectory();
            } catch (const DecodeFailure&) {
                // Passed on to the caller by design; the report shows it.
            }
        }
    }
}

TEST(MalformedFiles, EveryFileIsReadInEveryModeWithinTheWalksBudget)
{
    const std::vector<std::string> texts = {"", "<none>", "Not an EXIF file", "Illegal Exif construction"};
    for (const File& f : malformed::Files()) {
        for (int32_t mode : {DecodeAll, DecodeText, DecodeTags}) {
            SCOPED_TRACE(f.What + ", mode " + std::to_string(mode));
            TimgData reading(mode);
            bool ok = false;
            ASSERT_NO_THROW(ok = reading.ReadData(f.FileName, f.Bytes));
            EXPECT_EQ(ok, reading.ErrorText == "<none>");
            EXPECT_NE(std::find(texts.begin(), texts.end(), reading.ErrorText), texts.end()) << reading.ErrorText;
            EXPECT_LE(reading.SectionCount, kMaxSections);
            if (reading.ExifInfo) {
                const TImageInfo& info = *reading.ExifInfo;
                EXPECT_EQ(static_cast<std::size_t>(info.TagCount), info.TagList.size());
                // One entry may add a few text items past the budget, no more.
                EXPECT_LE(info.TagCount, kMaxDecodedPerWalk + 64);
                EXPECT_LE(RawBytes(info), kMaxValueBytesPerDataByte * reading.ExifSection->Data.size());
            }
            ASSERT_NO_THROW(AskEverything(reading));
        }
    }
}

TEST(MalformedFiles, LinksBackToAWalkedDirectoryAreNotFollowed)
{
    for (const char* what : {"next link of IFD0 to itself", "ExifOffset and next link back to IFD0",
                             "TIFF file whose first directory links to itself"}) {
        SCOPED_TRACE(what);
        const File& f = Find(what);
        TimgData reading;
        ASSERT_TRUE(reading.ReadData(f.FileName, f.Bytes));
        ASSERT_TRUE(reading.ExifInfo);
        EXPECT_EQ(Count(*reading.ExifInfo, malformed::kTagMake), 1);
    }
}

TEST(MalformedFiles, LinkChainsStopAtTheDepthLimitAndSharedDirectoriesAreWalkedOnce)
{
    // Levels 0 to 16 are walked, each directory once: one SubIFDs entry per
    // level in the chain, three link entries per level where every directory
    // links three times to the same one below.
    const struct {
        const char* What;
        uint16_t Tag;
        int Stored;
    } cases[] = {
        {"SubIFDs chain 200 levels deep", malformed::kTagSubIfds, kMaxDirectoryDepth + 1},
        {"SubIFDs chain 200 levels deep, TIFF file", malformed::kTagSubIfds, kMaxDirectoryDepth + 1},
        {"three links to the same directory for 40 levels", malformed::kTagExifOffset, kMaxDirectoryDepth + 1},
        {"three links to the same directory for 40 levels, TIFF file", malformed::kTagInteropOffset,
         kMaxDirectoryDepth + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const File& f = Find(c.What);
        TimgData reading;
        ASSERT_TRUE(reading.ReadData(f.FileName, f.Bytes));
        EXPECT_EQ(Count(*reading.ExifInfo, c.Tag), c.Stored);
    }
}

TEST(MalformedFiles, SegmentsTooShortForTheirLengthFieldEndTheWalkAsFailure)
{
    // An APP1 of size 2 or 7 has no room for "Exif" and two zero bytes: it is
    // passed over, and nothing else carries metadata.
    for (const char* what :
         {"APP1 of size 0", "APP1 of size 1", "APP1 of size 2", "APP1 of size 7", "COM of size 0", "COM of size 1",
          "only a start of image", "fill bytes only after the start of image", "fill bytes only"}) {
        SCOPED_TRACE(what);
        const File& f = Find(what);
        TimgData reading;
        EXPECT_FALSE(reading.ReadData(f.FileName, f.Bytes));
        EXPECT_EQ(reading.ErrorText, "Not an EXIF file");
        EXPECT_FALSE(reading.ContainsMetadata());
    }
}

TEST(MalformedFiles, ASegmentCutShortKeepsItsDeclaredSizeWithZeros)
{
    const File& f = Find("a 0xFFFF APP1 with 100 bytes left");
    TimgData reading;
    ASSERT_TRUE(reading.ReadData(f.FileName, f.Bytes));
    const std::string& data = reading.ExifSection->Data;
    ASSERT_EQ(data.size(), 0xFFFFu);
    EXPECT_EQ(data.find_first_not_of('\0', 2 + 100), std::string::npos);
}

TEST(MalformedFiles, OversizedCountsAndWrappedSizesLeaveNoTraceOrReadInline)
{
    {
        const File& f = Find("entry count 0xFFFF in a 40-byte APP1");
        TimgData reading;
        EXPECT_TRUE(reading.ReadData(f.FileName, f.Bytes));
        EXPECT_EQ(reading.ExifInfo->TagCount, 0);
    }
    {
        const File& f = Find("TIFF directory count of 0xFFFF");
        TimgData reading;
        EXPECT_TRUE(reading.ReadData(f.FileName, f.Bytes));
        EXPECT_EQ(reading.ExifInfo->TagCount, 0);
    }
    {
        const File& f = Find("items x size that wraps to 4 or less");
        TimgData reading;
        ASSERT_TRUE(reading.ReadData(f.FileName, f.Bytes));
        const TImageInfo& info = *reading.ExifInfo;
        // 4 x 0x40000001 and 2 x 0x80000002 wrap to 4: read from the entry.
        EXPECT_EQ(info.GetTag("Software").RawValue, "abcd");
        EXPECT_EQ(info.GetTag("Orientation").RawValue, std::string("\x01\0\x02\0", 4));
        // 8 x 0x20000000 wraps to 0: skipped. 4 x 0x20000001 wraps to a
        // negative size: no bytes.
        EXPECT_EQ(info.TagIndex("XResolution"), -1);
        EXPECT_EQ(info.GetTag("YResolution").RawValue, "");
        EXPECT_EQ(info.FlashValue, 1);
    }
    {
        const File& f = Find("offsets near 2^32");
        TimgData reading;
        ASSERT_TRUE(reading.ReadData(f.FileName, f.Bytes));
        const TImageInfo& info = *reading.ExifInfo;
        // A value position below 1 lies outside the data: no bytes.
        EXPECT_EQ(info.GetTag("ImageDescription").RawValue, "");
        EXPECT_EQ(info.CameraMake, "");
        EXPECT_EQ(Count(info, malformed::kTagExifOffset), 1);
    }
    {
        // The first directory lies before the data: the main walk fails.
        const File& f = Find("first-directory offset near 2^32");
        TimgData reading;
        EXPECT_FALSE(reading.ReadData(f.FileName, f.Bytes));
        EXPECT_EQ(reading.ErrorText, "Not an EXIF file");
    }
}

TEST(MalformedFiles, AFlashOfTwoItemsIsShownUnformattedAndTheWalkGoesOn)
{
    {
        const File& f = Find("Flash entry of two items in IFD0");
        TimgData reading;
        ASSERT_TRUE(reading.ReadData(f.FileName, f.Bytes));
        EXPECT_EQ(reading.ExifInfo->CameraMake, "Canon");
        EXPECT_EQ(reading.ExifInfo->TagValue("Flash"), "1, 0");
    }
    {
        const File& f = Find("Flash entry of two items in the EXIF directory");
        TimgData reading;
        ASSERT_TRUE(reading.ReadData(f.FileName, f.Bytes));
        const TImageInfo& info = *reading.ExifInfo;
        EXPECT_GE(info.TagIndex("ExposureProgram"), 0);
        EXPECT_EQ(info.TagValue("Flash"), "1, 0");
        EXPECT_GE(info.TagIndex("MeteringMode"), 0);
        EXPECT_GE(info.TagIndex("ExifOffset"), 0);
    }
}

TEST(MalformedFiles, GpsRationalsWithZeroDenominatorsGiveTexts)
{
    const File& f = Find("GPS rationals with zero denominators");
    TimgData reading;
    ASSERT_TRUE(reading.ReadData(f.FileName, f.Bytes));
    const TImageInfo& info = *reading.ExifInfo;
    for (const char* name : {"GPSLatitude", "GPSLongitude", "GPSAltitude", "GPSTimeStamp", "GPSSpeed"}) {
        SCOPED_TRACE(name);
        const std::string value = info.TagValue(name);
        EXPECT_FALSE(value.empty());
        EXPECT_EQ(value.find("nan"), std::string::npos);
        EXPECT_EQ(value.find("inf"), std::string::npos);
    }
}

TEST(MalformedFiles, MakerNotesThatPromiseTooManyEntriesStopAtTheirEnd)
{
    for (const char* make : {"Canon", "NIKON", "OLYMPUS", "FUJIFILM", "CASIO", "SANYO", "MINOLTA", "SEIKO"}) {
        SCOPED_TRACE(make);
        const File& f = Find(std::string("maker-note count of 0xFFFF, ") + make);
        TimgData reading;
        ASSERT_TRUE(reading.ReadData(f.FileName, f.Bytes));
        EXPECT_TRUE(reading.ExifInfo->MakerNoteDecoded);
        // The walk went on after the note: the MakerNote entry is stored.
        EXPECT_EQ(Count(*reading.ExifInfo, malformed::kTagMakerNote), 1);
    }
}

TEST(MalformedFiles, IptcLengthsPastTheSegmentGiveTheCutData)
{
    const File& f = Find("IPTC extended length");
    TimgData reading;
    ASSERT_TRUE(reading.ReadData(f.FileName, f.Bytes));
    ASSERT_TRUE(reading.IptcInfo);
    const std::vector<std::string> lines = reading.IptcInfo->DecodeToLines(reading.IptcSection->Data);
    EXPECT_EQ(lines, (std::vector<std::string>{"Object name = name", "Keywords = keyword"}));

    const File& cut = Find("IPTC dataset cut after its record number");
    ASSERT_TRUE(reading.ReadData(cut.FileName, cut.Bytes));
    EXPECT_TRUE(reading.IptcInfo->DecodeToLines(reading.IptcSection->Data).empty());
}

// Found while building the fuzzing harnesses: overlapping values and a maker
// note named again and again made one reading copy gigabytes and take
// minutes. The walk now stops at its budget and keeps what it decoded.
TEST(MalformedFiles, OverlappingValuesAndRepeatedMakerNotesStopAtTheBudget)
{
    for (const char* what : {"4000 entries that each copy a 40 KB value", "20000 entries that each copy a 250 KB value",
                             "a maker note of 2000 entries named by 2000 MakerNote entries",
                             "a maker note of 5000 inline entries named by 10 MakerNote entries"}) {
        SCOPED_TRACE(what);
        const File& f = Find(what);
        TimgData reading;
        ASSERT_TRUE(reading.ReadData(f.FileName, f.Bytes));
        const TImageInfo& info = *reading.ExifInfo;
        EXPECT_GT(info.TagCount, 0);
        EXPECT_LE(info.TagCount, kMaxDecodedPerWalk + 64);
        EXPECT_LE(RawBytes(info), kMaxValueBytesPerDataByte * reading.ExifSection->Data.size());
        EXPECT_LE(info.ReportText.size(), std::size_t{8} << 20);
    }
    // The first entries are decoded as always.
    const File& f = Find("a maker note of 2000 entries named by 2000 MakerNote entries");
    TimgData reading;
    ASSERT_TRUE(reading.ReadData(f.FileName, f.Bytes));
    EXPECT_EQ(reading.ExifInfo->CameraMake, "Canon");
    EXPECT_TRUE(reading.ExifInfo->MakerNoteDecoded);
}

}  // namespace
