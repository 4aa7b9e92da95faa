// SPDX-License-Identifier: GPL-3.0-or-later
// The EXIF directory walk of TImageInfo.
#include <gtest/gtest.h>

#include <algorithm>

#include "exif/imgdata.h"
#include "exif_fixture.h"

using namespace fixture;

namespace {

// Reads a JPEG whose only metadata is an EXIF block with the given TIFF bytes.
struct Reading {
    // Data is built with the decode mode first and then given the whole file. Ok keeps the result
    // of ReadData.
    TimgData Data;
    bool Ok = false;
    explicit Reading(const std::string& tiff, int32_t mode = DecodeAll) : Data(mode)
    {
        // The file holds only an APP1 EXIF segment after the start of image, followed by the
        // fixture's start of scan.
        Ok = Data.ReadData("picture.jpg", Jpeg({App1Exif(tiff)}));
    }
    TImageInfo& Info() { return *Data.ExifInfo; }
};

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST(DirectoryWalk, PicksOutMakeAndRecordsTheThumbnailLinkOfTheFirstDirectory)
{
    Tiff t;
    // The first directory holds Make and an ExifOffset whose value is patched once the EXIF
    // directory's offset is known. Its next link, 0x2000, becomes the thumbnail start.
    const uint32_t first =
        t.Directory({t.Raw(0x010F, kAscii, 6, std::string("Canon\0", 6)), t.Long(0x8769, 0)}, 0x2000);
    const uint32_t exif = t.Directory({t.Rational(0x829A, 1, 60)});
    t.Patch32(Tiff::ValueField(first, 1), exif);
    Reading r(t.Bytes());
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Info().CameraMake, "Canon");
    // 0x2000 = 8192, taken from the first directory's next link.
    EXPECT_EQ(r.Info().ThumbStart, 8192);
    EXPECT_EQ(r.Info().ThumbLength, r.Data.ExifSection->Size + 3 - 8192);
    // HasThumbnail depends only on the length passing 256 bytes.
    EXPECT_EQ(r.Info().HasThumbnail(), r.Info().ThumbLength > 256);
    EXPECT_EQ(r.Info().TagValue("ExposureTime"), "1/60 sec");
    // The linked directory's tags come before the link entry.
    EXPECT_EQ(r.Info().TagIndex("ExposureTime"), 1);
    EXPECT_EQ(r.Info().TagIndex("ExifOffset"), 2);
}

TEST(DirectoryWalk, TakesTheThumbnailLinkFromTheExifDirectoryWhenTheFirstIsZero)
{
    // When the first directory's link is 0, the EXIF directory's link gives the thumbnail start,
    // and a 0 there means no thumbnail.
    for (uint32_t exifLink : {0u, 600u}) {
        Tiff t;
        const uint32_t first = t.Directory({t.Long(0x8769, 0)}, 0);
        const uint32_t exif = t.Directory({t.Short(0xA002, {640})}, exifLink);
        t.Patch32(Tiff::ValueField(first, 0), exif);
        // The padding keeps offset 600 inside the data.
        t.Pad(1000);
        Reading r(t.Bytes());
        ASSERT_TRUE(r.Ok);
        EXPECT_EQ(r.Info().ThumbStart, static_cast<int32_t>(exifLink));
        EXPECT_EQ(r.Info().HasThumbnail(), exifLink != 0);
        EXPECT_EQ(r.Data.ContainsThumbnail(), exifLink != 0);
    }
}

TEST(DirectoryWalk, ReadsValuesOfUpToFourBytesFromTheEntry)
{
    Tiff t;
    // The LONG and the four-byte ASCII fit in their entries. The five-byte model text is stored
    // after the directory.
    t.Directory({t.Long(0xA002, 2048), t.Raw(0x0110, kAscii, 5, std::string("Mode\0", 5)),
                 t.Raw(0x0131, kAscii, 4, std::string("Abc\0", 4))});
    Reading r(t.Bytes());
    ASSERT_TRUE(r.Ok);
    TImageInfo& x = r.Info();
    EXPECT_EQ(x.Width, 2048);
    EXPECT_EQ(x.CameraModel, "Mode");
    EXPECT_EQ(x.TagValue("Software"), "Abc");
    // The inline value lies in the entry (position 9 + 8 + 2 + 12 * 2 + 8).
    EXPECT_EQ(x.GetTag("Software").Position, 9u + 8 + 2 + 24 + 8);
    // The five-byte value lies right after the directory and its link.
    EXPECT_EQ(x.GetTag("Model").Position, 9u + 8 + 2 + 36 + 4);
}

TEST(DirectoryWalk, EntriesWithoutSizeLeaveNoTrace)
{
    Tiff t;
    // Type 0 and type 13 have no item size, and the third entry has no items, so none of these
    // three is reported or stored.
    t.Directory({t.Raw(0x010F, 0, 4, "abcd"), t.Raw(0x010F, 13, 4, "abcd"), t.Raw(0x010F, kAscii, 0, ""),
                 t.Ascii(0x0110, "Kept")});
    Reading r(t.Bytes());
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Info().TagCount, 1);
    // Each report line starts with CR LF.
    EXPECT_EQ(r.Info().ReportText, "\r\nModel = Kept");
    EXPECT_EQ(r.Info().CameraMake, "");
}

TEST(DirectoryWalk, ADirectoryLargerThanItsLimitIsSkipped)
{
    // 6000 entries in a segment of 30000 bytes: 2 + 72000 > 30003.
    Tiff t;
    t.Directory({t.Ascii(0x010F, "Visible")});
    // The TIFF bytes are padded to 30000 - 8 bytes. With the 6-byte Exif header and the 2 length
    // bytes, the section Size comes to 30000.
    t.Pad(30000 - 2 - 6 - t.Size());
    Reading r(t.Bytes());
    ASSERT_TRUE(r.Ok);
    ASSERT_EQ(r.Data.ExifSection->Size, 30000);
    // A position 200 bytes before the end. Positions count from 1, and TIFF offsets are counted
    // from position 9.
    const int32_t at = 9 + static_cast<int32_t>(t.Size()) - 200;
    // The section owns the bytes the walk reads.
    r.Data.ExifSection->Data.replace(static_cast<std::size_t>(at - 1), 2, t.U16(6000));
    const int32_t before = r.Info().TagCount;
    // Called directly with the TIFF start 9 and the limit 30003.
    r.Info().DecodeDirectory(at, 9, 30003, kDirImage);
    EXPECT_EQ(r.Data.ErrorText, "Illegally sized directory");
    // The refused directory adds no tags.
    EXPECT_EQ(r.Info().TagCount, before);
}

TEST(DirectoryWalk, AnItemCountThatWrapsToFourBytesIsReadInline)
{
    Tiff t;
    // 0x40000001 LONG items: 4 x 0x40000001 wraps to 4.
    t.Directory({t.Raw(0xA003, kLong, 0x40000001u, t.U32(1536)), t.Ascii(0x0110, "After")});
    Reading r(t.Bytes());
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Info().Height, 1536);
    // The stored byte count is the wrapped 4, and the value was read from the entry itself.
    EXPECT_EQ(r.Info().GetTag("ExifImageLength").ByteCount, 4u);
    // The entry after it is still read.
    EXPECT_EQ(r.Info().CameraModel, "After");
}

TEST(DirectoryWalk, CutsValueBytesAtTheEndOfTheDataAndGivesNoneBeforeItsStart)
{
    Tiff t;
    const uint32_t dir =
        t.Directory({t.Ascii(0x010E, "0123456789"), t.Ascii(0x010F, "abcdefgh"), t.Ascii(0x0110, "Model")});
    // The 11-byte value starts 4 bytes before the end of the data, so only 4 bytes are taken.
    t.Patch32(Tiff::ValueField(dir, 0), t.Size() - 4);  // runs past the end
    // As a signed value 0xFFFFFFF0 is -16, which gives position 9 - 16 and no bytes.
    t.Patch32(Tiff::ValueField(dir, 1), 0xFFFFFFF0u);   // before the start
    Reading r(t.Bytes());
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Info().GetTag("ImageDescription").ByteCount, 4u);
    const TTagEntry make = r.Info().GetTag("Make");
    EXPECT_EQ(make.RawValue, "");
    EXPECT_EQ(make.Value, "");
    EXPECT_EQ(static_cast<int32_t>(make.Position), 9 - 16);
    EXPECT_EQ(r.Info().CameraMake, "");
    // Make is still reported, with an empty value, and the walk goes on to Model.
    EXPECT_NE(r.Info().ReportText.find("\r\nMake = \r\nModel = Model"), std::string::npos);
}

TEST(DirectoryWalk, ReportsAnUnknownTagWithoutStoringIt)
{
    Tiff t;
    // 0xC4A5 is not in the tag table, so it is reported but not counted.
    t.Directory({t.Short(0xC4A5, {7}), t.Ascii(0x010F, "M")});
    Reading r(t.Bytes());
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Info().ReportText, "\r\nUnknown = 7\r\nMake = M");
    EXPECT_EQ(r.Info().TagCount, 1);
}

TEST(DirectoryWalk, DecodingTheThumbnailDirectoryTwiceDoublesItsList)
{
    Tiff t;
    const uint32_t first = t.Directory({t.Ascii(0x010F, "Cam")}, 0);
    // The thumbnail directory's offsets are 0; only its compression value 6 is checked below.
    const uint32_t thumb = t.Directory({t.Short(0x0103, {6}), t.Long(0x0201, 0), t.Long(0x0202, 0)});
    // The first directory has one entry, so its next link lies at LinkField(first, 1).
    t.Patch32(Tiff::LinkField(first, 1), thumb);
    // The padding lengthens the data after the thumbnail start so that a thumbnail is found.
    t.Pad(400);
    Reading r(t.Bytes());
    ASSERT_TRUE(r.Ok);
    ASSERT_TRUE(r.Data.ContainsThumbnail());
    r.Info().DecodeThumbnailDirectory();
    EXPECT_EQ(r.Info().ThumbTagCount, 3);
    // Each call appends to ThumbTagList without clearing it, so the count goes from 3 to 6.
    r.Info().DecodeThumbnailDirectory();
    EXPECT_EQ(r.Info().ThumbTagCount, 6);
    EXPECT_EQ(r.Info().ThumbTagList[0].Value, "Jpeg");
    // Thumbnail entries write no report lines and stay out of TagList.
    EXPECT_EQ(r.Info().ReportText, "\r\nMake = Cam");
    EXPECT_EQ(r.Info().TagCount, 1);
}

TEST(DirectoryWalk, AValueItsFormatterCannotConvertFailsOnlyItsEntry)
{
    // A Flash of two items and an XP title of rationals: both are shown as
    // rows without a formatter show them, and the entries after them count.
    Tiff t;
    // Their formatters cannot convert a Flash with two SHORTs or an XP title made of RATIONALs.
    t.Directory({t.Short(0x9209, {1, 1}), t.Raw(0x9C9B, kRational, 2, t.U32(1) + t.U32(2) + t.U32(3) + t.U32(4)),
                 t.Ascii(0x010F, "Make"), t.Ascii(0x0110, "Model")});
    Reading r(t.Bytes());
    ASSERT_TRUE(r.Ok);
    // No error text is recorded, because the failure stays inside the two entries.
    EXPECT_EQ(r.Data.ErrorText, "<none>");
    EXPECT_EQ(r.Info().ReportText, "\r\nFlash = 1, 1\r\nTitle = 1/2, 3/4\r\nMake = Make\r\nModel = Model");
    EXPECT_EQ(r.Info().TagValue("Flash"), "1, 1");
    EXPECT_EQ(r.Info().CameraMake, "Make");
    EXPECT_EQ(r.Info().CameraModel, "Model");
    EXPECT_EQ(r.Info().TagCount, 4);
}

TEST(DirectoryWalk, AFailureInALinkedDirectoryEndsOnlyThatDirectory)
{
    Tiff t;
    // The first directory's next link is not 0, so that the EXIF directory's
    // own link is not read (it would fail before the entries).
    const uint32_t first = t.Directory({t.Long(0x8769, 0), t.Ascii(0x0110, "Still read")}, 1);
    // The EXIF directory comes last, cut off inside its third entry.
    const uint32_t exif = t.Directory({t.Short(0x8822, {2}), t.Short(0x9207, {2}), t.Short(0x9208, {1})});
    t.Patch32(Tiff::ValueField(first, 0), exif);
    // The 12 bytes removed are the directory's link and the third entry's item count and value.
    Reading r(t.Bytes().substr(0, t.Size() - 12));
    ASSERT_TRUE(r.Ok);
    // A failure in a linked directory records no error text.
    EXPECT_EQ(r.Data.ErrorText, "<none>");
    EXPECT_GE(r.Info().TagIndex("ExposureProgram"), 0);
    EXPECT_GE(r.Info().TagIndex("MeteringMode"), 0);
    EXPECT_EQ(r.Info().TagIndex("LightSource"), -1);
    // The first directory's entry after the ExifOffset is still read once the failed EXIF
    // directory has ended.
    EXPECT_EQ(r.Info().CameraModel, "Still read");
}

TEST(DirectoryWalk, AFailureInTheFirstDirectoryFailsTheReading)
{
    // The first directory's next-directory link lies past the data.
    Tiff t;
    // Removing 2 bytes cuts the next-directory link, which is read after the entry.
    t.Directory({t.Raw(0x010F, kAscii, 4, std::string("Cut\0", 4))});
    const std::string jpeg = Jpeg({App1Exif(t.Bytes().substr(0, t.Size() - 2)), Com("after")});
    TimgData d;
    EXPECT_FALSE(d.ReadData("a.jpg", jpeg));
    // The reading fails with this error text.
    EXPECT_EQ(d.ErrorText, "Not an EXIF file");
    ASSERT_TRUE(d.ContainsExif());
    // No tag is kept from the failed directory.
    EXPECT_EQ(d.ExifInfo->TagCount, 0);
    EXPECT_FALSE(d.CommentSection);  // the segments after the APP1 are not read
}

TEST(DirectoryWalk, AFailureInTheThumbnailDirectoryReachesItsCaller)
{
    TimgData d;
    ASSERT_TRUE(d.ReadData("a.jpg", JpegWithCutThumbnailDirectory()));
    ASSERT_TRUE(d.ContainsThumbnail());
    EXPECT_THROW(d.ExifInfo->DecodeThumbnailDirectory(), DecodeFailure);
    // 21 of the 22 entries are stored before the failing one throws.
    EXPECT_EQ(d.ExifInfo->ThumbTagCount, 21);
}

TEST(DirectoryWalk, LinksBackToAWalkedDirectoryAreNotFollowed)
{
    Tiff t;
    const uint32_t first = t.Directory({t.Ascii(0x010F, "Loop"), t.Long(0x8769, 8)});
    // The interoperability and GPS links are patched below to point back to the first directory
    // and to this one.
    const uint32_t exif = t.Directory({t.Long(0xA005, 0), t.Long(0x8825, 0), t.Short(0xA002, {10})});
    t.Patch32(Tiff::ValueField(first, 1), exif);
    t.Patch32(Tiff::ValueField(exif, 0), first);  // back to the first directory
    t.Patch32(Tiff::ValueField(exif, 1), exif);   // to itself
    Reading r(t.Bytes());
    ASSERT_TRUE(r.Ok);
    TImageInfo& x = r.Info();
    EXPECT_EQ(x.TagCount, 5);  // Make, the three EXIF entries, ExifOffset
    EXPECT_EQ(x.TagIndex("Make"), 0);
    EXPECT_EQ(x.Width, 10);
}

TEST(DirectoryWalk, FollowsLinksAtMostSixteenLevelsDeep)
{
    // A chain of directories, each holding its level as ImageWidth and an
    // ExifOffset to the next one.
    Tiff t;
    // Twenty directories, more than kMaxDirectoryDepth, each linked to the next.
    std::vector<uint32_t> dirs;
    for (uint32_t level = 0; level < 20; ++level)
        dirs.push_back(t.Directory({t.Short(0x0100, {level}), t.Long(0x8769, 0)}));
    for (std::size_t i = 0; i + 1 < dirs.size(); ++i)
        t.Patch32(Tiff::ValueField(dirs[i], 1), dirs[i + 1]);
    Reading r(t.Bytes());
    ASSERT_TRUE(r.Ok);
    // Width is set before the link is followed, so the deepest level wins.
    EXPECT_EQ(r.Info().Width, kMaxDirectoryDepth);
}

TEST(DirectoryWalk, PicksOutDatesVersionFlashAndTheCutTexts)
{
    Tiff t;
    // 60 characters, of which CameraModel keeps the first 40.
    const std::string longModel(60, 'M');
    t.Directory({t.Ascii(0x0110, longModel), t.Ascii(0x0132, "2001:01:01 00:00:00"),
                 t.Ascii(0x9003, "2004:05:23 14:32:10 and more"), t.Raw(0x9000, kUndefined, 4, "0220"),
                 t.Short(0x9209, {0x19}), t.Rational(0xA002, 5, 2), t.Rational(0xA003, 7, 2)});
    Reading r(t.Bytes());
    ASSERT_TRUE(r.Ok);
    TImageInfo& x = r.Info();
    EXPECT_EQ(x.CameraModel, std::string(40, 'M'));
    // PhotoDate comes from tag 0x9003, not from DateTime 0x0132. It keeps the first 20 characters,
    // which end in the blank after the time.
    EXPECT_EQ(x.PhotoDate, "2004:05:23 14:32:10 ");
    EXPECT_EQ(x.ExifVersion, "0220");
    EXPECT_EQ(x.FlashValue, 0x19);
    EXPECT_EQ(x.TagValue("Flash"), "On, auto mode");
    EXPECT_EQ(x.Width, 2);   // 2.5 to the even neighbour
    EXPECT_EQ(x.Height, 4);  // 3.5 likewise
}

TEST(DirectoryWalk, DecodeModesChooseBetweenReportAndTags)
{
    Tiff t;
    t.Directory({t.Ascii(0x010F, "Mode"), t.Short(0x0100, {99})});
    // DecodeText writes report lines but stores no tags. DecodeTags stores tags but writes no
    // report. Mode 1 does neither.
    Reading text(t.Bytes(), DecodeText);
    EXPECT_EQ(text.Info().ReportText, "\r\nMake = Mode\r\nImage Width = 99");
    EXPECT_EQ(text.Info().TagCount, 0);
    EXPECT_EQ(text.Info().CameraMake, "Mode");
    Reading tags(t.Bytes(), DecodeTags);
    EXPECT_EQ(tags.Info().ReportText, "");
    EXPECT_EQ(tags.Info().TagValue("Make"), "Mode");
    Reading neither(t.Bytes(), 1);
    EXPECT_EQ(neither.Info().ReportText, "");
    EXPECT_EQ(neither.Info().TagCount, 0);
    EXPECT_EQ(neither.Info().Width, 99);  // picked out in every mode
    EXPECT_EQ(neither.Info().CameraMake, "");
}

TEST(FocalLength35mm, IsDerivedFromTheFocalPlaneResolution)
{
    Tiff t;
    // The sensor size is pixels over resolution, with unit 2 meaning inches: 2048 / 8114 x 25.4 =
    // 6.41 mm and 1536 / 8114 x 25.4 = 4.81 mm, a diagonal of 8.01 mm. 5.8 mm times the 36 x 24 mm
    // diagonal of 43.27 mm, divided by 8.01, gives 31.31.
    t.Directory({t.Short(0xA002, {2048}), t.Short(0xA003, {1536}), t.Rational(0x920A, 58, 10),
                 t.Rational(0xA20E, 8114, 1), t.Rational(0xA20F, 8114, 1), t.Short(0xA210, {2})});
    Reading r(t.Bytes());
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Info().TagValue("FocalLengthIn35mmFilm"), "31.31");
    EXPECT_TRUE(EndsWith(r.Info().ReportText, "\r\nFocal Length in 35mm Film = 31.31"));
    // The derived entry is stored with tag 0xA405 as an SRATIONAL with the "%s mm" pattern and no
    // raw bytes.
    const TTagEntry f = r.Info().GetTag("FocalLengthin35mmFilm");
    EXPECT_EQ(f.Tag, 0xA405);
    EXPECT_EQ(f.Format, 10);
    EXPECT_EQ(f.FormatString, "%s mm");
    EXPECT_EQ(f.ByteCount, 0u);
}

TEST(FocalLength35mm, FallsBackToTheResolutionUnitAndStopsWithoutData)
{
    struct Case {
        const char* Description;
        std::vector<uint16_t> Omit;
        std::string Expected;
    };
    const Case cases[] = {
        {"ResolutionUnit in place of the focal-plane unit", {0xA210}, "31.31"},
        {"no unit at all", {0xA210, 0x0128}, ""},
        {"no focal length", {0x920A}, ""},
        {"no Y resolution", {0xA20F}, ""},  // w x h is 0
        {"neither resolution", {0xA20E, 0xA20F}, ""},
    };
    for (const Case& c : cases) {
        Tiff t;
        // ResolutionUnit 0x0128 = 2 stands in for the focal-plane unit 0xA210 when that tag is
        // left out.
        std::vector<Entry> entries = {t.Short(0x0128, {2}),        t.Short(0xA002, {2048}),
                                      t.Short(0xA003, {1536}),     t.Rational(0x920A, 58, 10),
                                      t.Rational(0xA20E, 8114, 1), t.Rational(0xA20F, 8114, 1),
                                      t.Short(0xA210, {2})};
        // Removes every entry whose tag is listed in Omit before the directory is built.
        std::erase_if(entries,
                      [&](const Entry& e) { return std::find(c.Omit.begin(), c.Omit.end(), e.Tag) != c.Omit.end(); });
        t.Directory(entries);
        Reading r(t.Bytes());
        ASSERT_TRUE(r.Ok) << c.Description;
        EXPECT_EQ(r.Info().TagValue("FocalLengthIn35mmFilm"), c.Expected) << c.Description;
    }
    // A stated value is never replaced.
    Tiff t;
    // The stated 0xA405 SHORT 35 stays and no derived entry is added, so TagCount counts exactly
    // the five given entries.
    t.Directory({t.Short(0xA405, {35}), t.Rational(0x920A, 58, 10), t.Short(0xA210, {2}), t.Rational(0xA20E, 8114, 1),
                 t.Short(0xA002, {2048})});
    Reading r(t.Bytes());
    EXPECT_EQ(r.Info().TagValue("FocalLengthin35mmFilm"), "35.00 mm");
    EXPECT_EQ(r.Info().TagCount, 5);
}

namespace {

// The lines of a report text that begins with CR LF.
std::vector<std::string> Lines(const std::string& report)
{
    std::vector<std::string> lines;
    // Each line begins after a CR LF: at + 2 skips it, and end is the next CR LF or the end of the
    // text.
    for (std::size_t at = 0; at < report.size();) {
        const std::size_t end = std::min(report.find("\r\n", at + 2), report.size());
        lines.push_back(report.substr(at + 2, end - at - 2));
        at = end;
    }
    return lines;
}

}  // namespace

TEST(WalkBudget, AStoppedWalkSaysWhichBudgetItReachedWhereItStopped)
{
    const std::string decoded = "Walk stopped: budget of 2048 decoded entries reached";
    const std::string looked = "Walk stopped: budget of 16384 entries looked at reached";
    const std::string bytes = "Walk stopped: budget of value bytes (2 times the data) reached";

    // 3000 decoded entries, then Model.
    Tiff many;
    // 3000 Software entries with inline values, so the decoded-entry budget stops the walk before
    // Model.
    std::vector<Entry> entries(3000, many.Raw(0x0131, kAscii, 4, std::string("abc\0", 4)));
    entries.push_back(many.Ascii(0x0110, "Never"));
    many.Directory(entries);

    // A TIFF file of 17000 entries without size after Make.
    Tiff empty;
    // Sizeless entries are looked at but not decoded, so only the looked-at budget stops them.
    // This case is a plain TIFF file, not a JPEG.
    std::vector<Entry> sizeless(17000, empty.Raw(0x0131, 0, 4, "abcd"));
    sizeless.insert(sizeless.begin(), empty.Ascii(0x010F, "M"));
    empty.Directory(sizeless);

    // Five entries that each copy the same 3000 bytes.
    Tiff overlap;
    // The first entry stores 2999 x's plus a NUL, 3000 bytes after the directory, and the other
    // four are patched to the same offset. The data holds one copy plus headers, so two copies fit
    // within twice its size and the third does not.
    std::vector<Entry> five(5, overlap.Raw(0x010E, kAscii, 3000, overlap.U32(0)));
    five[0] = overlap.Ascii(0x010E, std::string(2999, 'x'));
    const uint32_t dir = overlap.Directory(five);
    for (uint32_t i = 1; i < 5; ++i)
        overlap.Patch32(Tiff::ValueField(dir, i), dir + 2 + 12 * 5 + 4);

    const struct {
        const char* What;
        std::string FileName, Bytes;
        std::size_t LinesBefore;
        std::string Line;
    } cases[] = {
        {"2048 decoded", "a.jpg", Jpeg({App1Exif(many.Bytes())}), 2048, decoded},
        {"16384 looked at", "a.tif", empty.Bytes(), 1, looked},
        {"value bytes", "a.jpg", Jpeg({App1Exif(overlap.Bytes())}), 2, bytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TimgData d;
        ASSERT_TRUE(d.ReadData(c.FileName, c.Bytes));
        EXPECT_EQ(d.ErrorText, "<none>");
        const std::vector<std::string> lines = Lines(d.ExifInfo->ReportText);
        // The stop line follows the lines written before the stop: 2048 Software lines, the Make
        // line, or the two description lines.
        ASSERT_EQ(lines.size(), c.LinesBefore + 1);
        EXPECT_EQ(lines.back(), c.Line);
        EXPECT_EQ(d.ExifInfo->WalkStopLine, c.Line);
        // The stop line is written only once.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.Line), 1);

        // Without report lines the walk still says why it stopped.
        TimgData tagsOnly(DecodeTags);
        ASSERT_TRUE(tagsOnly.ReadData(c.FileName, c.Bytes));
        EXPECT_EQ(tagsOnly.ExifInfo->ReportText, "");
        EXPECT_EQ(tagsOnly.ExifInfo->WalkStopLine, c.Line);
    }
    TimgData whole;
    ASSERT_TRUE(whole.ReadData("a.jpg", Jpeg({App1Exif(many.Bytes())})));
    // Model comes after the 2048th entry and is never reached.
    EXPECT_EQ(whole.ExifInfo->CameraModel, "");
    EXPECT_EQ(whole.ExifInfo->TagCount, 2048);
}

TEST(WalkBudget, TheThumbnailWalkKeepsItsStopLineForItsCaller)
{
    Tiff t;
    const uint32_t first = t.Directory({t.Ascii(0x010F, "Cam")});
    // 2100 entries pass the 2048 decoded-entry budget of the thumbnail walk.
    std::vector<Entry> entries(2100, t.Short(0x0103, {6}));
    const uint32_t thumb = t.Directory(entries);
    t.Patch32(Tiff::LinkField(first, 1), thumb);
    TimgData d;
    ASSERT_TRUE(d.ReadData("a.jpg", Jpeg({App1Exif(t.Bytes())})));
    // The main walk finished, so there is no stop line yet.
    EXPECT_EQ(d.ExifInfo->WalkStopLine, "");
    EXPECT_EQ(d.ExifInfo->ReportText, "\r\nMake = Cam");
    // The thumbnail walk stops at its budget: the line is kept for the
    // caller, the report lines of the main walk stay as they are.
    ASSERT_TRUE(d.ContainsThumbnail());
    d.ExifInfo->DecodeThumbnailDirectory();
    EXPECT_EQ(d.ExifInfo->ThumbTagCount, 2048);
    EXPECT_EQ(d.ExifInfo->WalkStopLine, "Walk stopped: budget of 2048 decoded entries reached");
    // The thumbnail walk adds no report lines, not even its stop line.
    EXPECT_EQ(d.ExifInfo->ReportText, "\r\nMake = Cam");
}
