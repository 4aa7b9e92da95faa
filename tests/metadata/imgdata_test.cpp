// SPDX-License-Identifier: GPL-3.0-or-later
// The segment walk of TimgData: outcomes, the segment rules, TIFF reading.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cmath>
#include <ctime>
#include <filesystem>

#include "../common/temp_folder.h"
#include "exif/filedate.h"
#include "exif/imgdata.h"
#include "exif_fixture.h"

namespace fs = std::filesystem;
using namespace fixture;

namespace {

// A small EXIF block: Make "Canon" and a Model in the first directory.
std::string ExifWithMake(const std::string& make = "Canon")
{
    Tiff t;
    t.Directory({t.Ascii(0x010F, make), t.Ascii(0x0110, "Model X")});
    return App1Exif(t.Bytes());
}

struct Outcome {
    const char* Description;
    std::string Name;
    std::string Bytes;
    bool Result;
    std::string ErrorText;
};

}  // namespace

TEST(ReadFile, GivesEachOutcomeOfItsErrorTable)
{
    const std::string exif = ExifWithMake();
    const std::string badHeader = Segment(0xE1, std::string("Exif\0\0XX", 8) + std::string(12, '\0'));
    const Outcome cases[] = {
        {"metadata found", "a.jpg", Jpeg({kApp0, exif}), true, "<none>"},
        {"extension in capitals", "a.JPG", Jpeg({kApp0, exif}), true, "<none>"},
        {".jpeg and .jpe", "a.JpEg", Jpeg({exif}), true, "<none>"},
        {"a JPEG named .png", "a.png", Jpeg({exif}), false, "Not an EXIF file"},
        {"no extension", "jpg", Jpeg({exif}), false, "Not an EXIF file"},
        {"dot in a folder name only", "x.jpg/a", Jpeg({exif}), false, "Not an EXIF file"},
        {"no start of image", "a.jpg", "\xFF\xD9" + exif, false, "Not an EXIF file"},
        {"empty file", "a.jpg", "", false, "Not an EXIF file"},
        {"no metadata in segments 1 to 4", "a.jpg", Jpeg({kApp0, kDqt, kSof0, kDht, exif}), false, "Not an EXIF file"},
        {"walk ends without metadata", "a.jpg", Jpeg({kApp0, kDqt}), false, "Not an EXIF file"},
        {"TIFF without II or MM", "a.tif", "XX*\0" + std::string(20, '\0'), false, "Not an EXIF file"},
        {"refused EXIF header replaced at the end", "a.jpg", Jpeg({badHeader}), true, "<none>"},
        {"a failure after a text was written keeps it", "a.jpg",
         Jpeg({Segment(0xE1, std::string("Exif\0\0ZZ", 8)), std::string("\xFF\xC4\x00\x01", 4)}), false,
         "Invalid Exif alignment marker"},
        {"a header too short for its directory offset", "a.jpg",
         Jpeg({Segment(0xE1, std::string("Exif\0\0II*\0", 10))}), false, "Not an EXIF file"},
    };
    for (const Outcome& c : cases) {
        TimgData d;
        EXPECT_EQ(d.ReadData(c.Name, c.Bytes), c.Result) << c.Description;
        EXPECT_EQ(d.ErrorText, c.ErrorText) << c.Description;
    }
}

TEST(ReadFile, AMissingFileLeavesEverythingEmpty)
{
    TimgData d;
    EXPECT_FALSE(d.ReadFile("/nonexistent/folder/picture.jpg"));
    EXPECT_EQ(d.ErrorText, "");
    EXPECT_EQ(d.FileName, "");
    EXPECT_EQ(d.FileSize, 0);
    EXPECT_FALSE(d.Readable);
    const TempFolder dir("sortiva-reader");
    // Neither a folder nor a FIFO is a picture; the FIFO must not block.
    fs::create_directory(dir.Path().string() + "/folder.jpg");
    EXPECT_FALSE(d.ReadFile(dir.Path().string() + "/folder.jpg"));
    EXPECT_EQ(d.ErrorText, "");
    EXPECT_FALSE(d.Readable);
    ASSERT_EQ(mkfifo((dir.Path().string() + "/pipe.jpg").c_str(), 0600), 0);
    EXPECT_FALSE(d.ReadFile(dir.Path().string() + "/pipe.jpg"));
    EXPECT_EQ(d.ErrorText, "");
    EXPECT_FALSE(d.Readable);
    // A regular file is readable whatever it holds.
    EXPECT_FALSE(d.ReadFile(dir.Write("notes.txt", "text")));
    EXPECT_TRUE(d.Readable);
    EXPECT_FALSE(d.ReadFile(dir.Write("bare.jpg", "text")));
    EXPECT_TRUE(d.Readable);
}

TEST(ReadFile, AFileThatCannotBeOpenedIsAnIllegalConstruction)
{
    const TempFolder dir("sortiva-reader");
    const std::string jpeg = dir.Write("locked.jpg", Jpeg({ExifWithMake()}));
    const std::string png = dir.Write("locked.png", Jpeg({ExifWithMake()}));
    // No descriptor left to open it with: fails for every user, root too.
    const int next = dup(0);
    ASSERT_GE(next, 0);
    close(next);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(next);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    TimgData d, other;
    const bool read = d.ReadFile(jpeg);
    const bool readPng = other.ReadFile(png);
    setrlimit(RLIMIT_NOFILE, &old);

    EXPECT_FALSE(read);
    EXPECT_EQ(d.ErrorText, "Illegal Exif construction");
    EXPECT_FALSE(d.Readable);
    EXPECT_FALSE(other.Readable);
    EXPECT_EQ(d.FileName, jpeg);
    EXPECT_GT(d.FileSize, 0);
    // The extension is judged before the file is needed.
    EXPECT_FALSE(readPng);
    EXPECT_EQ(other.ErrorText, "Not an EXIF file");
}

TEST(ReadFile, TakesNameSizeAndLocalDateFromTheFile)
{
    const TempFolder dir("sortiva-reader");
    const std::string bytes = Jpeg({ExifWithMake()});
    const std::string p = dir.Write("dated.jpg", bytes);
    std::tm local{};
    local.tm_year = 2004 - 1900;
    local.tm_mon = 4;
    local.tm_mday = 23;
    local.tm_hour = 14;
    local.tm_min = 32;
    local.tm_sec = 10;
    local.tm_isdst = -1;
    const utimbuf times{std::mktime(&local), std::mktime(&local)};
    ASSERT_EQ(utime(p.c_str(), &times), 0);

    TimgData d;
    ASSERT_TRUE(d.ReadFile(p));
    EXPECT_EQ(d.FileName, p);
    EXPECT_EQ(d.FileSize, static_cast<int32_t>(bytes.size()));
    // 2004-05-23 is day 38130 after 1899-12-30; 14:32:10 is its fraction.
    EXPECT_NEAR(d.FileDateTime, 38130 + (14 * 3600 + 32 * 60 + 10) / 86400.0, 1e-9);
    EXPECT_EQ(d.ExifInfo->CameraMake, "Canon");
}

TEST(SegmentWalk, StopsAfterTheFifthSegmentWhenTheFirstFourHoldNoMetadata)
{
    TimgData d;
    EXPECT_FALSE(d.ReadData("a.jpg", Jpeg({kApp0, kDqt, kSof0, kDht, ExifWithMake()})));
    EXPECT_EQ(d.SectionCount, 5);
    EXPECT_FALSE(d.ContainsExif());
    EXPECT_FALSE(d.ExifInfo);
}

TEST(SegmentWalk, DropsAnApp1InSixthPlace)
{
    TimgData d;
    EXPECT_TRUE(d.ReadData("a.jpg", Jpeg({kApp0, Com("hello"), kDqt, kDqt, kDht, ExifWithMake()})));
    EXPECT_FALSE(d.ContainsExif());
    EXPECT_TRUE(d.ContainsMetadata());
    EXPECT_EQ(d.CommentText(), "hello");
    // An APP1 in fifth place is still taken when a comment came before.
    EXPECT_TRUE(d.ReadData("a.jpg", Jpeg({kApp0, Com("hello"), kDqt, kDht, ExifWithMake()})));
    EXPECT_TRUE(d.ContainsExif());
}

TEST(SegmentWalk, KeepsTheFirstApp1AndLetsTheNextSegmentReuseTheDroppedEntry)
{
    TimgData d;
    ASSERT_TRUE(d.ReadData("a.jpg", Jpeg({ExifWithMake("First"), ExifWithMake("Second"), kDqt})));
    EXPECT_EQ(d.ExifInfo->CameraMake, "First");
    EXPECT_EQ(d.SectionCount, 3);  // APP1, DQT, start of scan
    EXPECT_EQ(d.Sections[2].Marker, 0xDB);
    EXPECT_EQ(d.ExifSection, &d.Sections[1]);
}

TEST(SegmentWalk, PassesOverAnApp1WithoutTheExifHeader)
{
    // XMP first, then a big-endian EXIF block: the EXIF block is decoded.
    Tiff t(true);
    t.Directory({t.Ascii(0x010F, "Canon"), t.Ascii(0x0110, "Model X")});
    TimgData d;
    ASSERT_TRUE(d.ReadData("a.jpg", Jpeg({kApp0, kApp1Xmp, App1Exif(t.Bytes())})));
    EXPECT_EQ(d.ErrorText, "<none>");
    EXPECT_TRUE(d.BigEndian);
    EXPECT_EQ(d.ExifSection, &d.Sections[2]);  // the XMP segment left no entry
    EXPECT_EQ(d.ExifInfo->ReportText, "\r\nMake = Canon\r\nModel = Model X");
    EXPECT_NE(d.ExifInfo->LongSummary().find("Make (Model): Canon (Model X)"), std::string::npos);

    // An APP1 whose header is "Exif" with another byte after the zero is no
    // EXIF block either. A segment passed over takes no place in the table,
    // as a second EXIF segment does not: the EXIF block is fifth here.
    const std::string almost = Segment(0xE1, std::string("Exif\0\xFF", 6) + t.Bytes());
    ASSERT_TRUE(d.ReadData("a.jpg", Jpeg({almost, ExifWithMake("Second")})));
    EXPECT_EQ(d.ExifInfo->CameraMake, "Second");
    ASSERT_TRUE(d.ReadData("a.jpg", Jpeg({Com("c"), kApp1Xmp, kDqt, kDqt, kDht, ExifWithMake("Fifth")})));
    EXPECT_EQ(d.ExifInfo->CameraMake, "Fifth");
    EXPECT_EQ(d.ExifSection, &d.Sections[5]);

    // Only non-EXIF APP1 segments: read as a file without EXIF.
    EXPECT_FALSE(d.ReadData("a.jpg", Jpeg({kApp0, kApp1Xmp, kDqt})));
    EXPECT_EQ(d.ErrorText, "Not an EXIF file");
    EXPECT_FALSE(d.ContainsExif());
    EXPECT_FALSE(d.ExifInfo);
    EXPECT_EQ(d.SectionCount, 3);  // APP0, DQT, start of scan
}

TEST(SegmentWalk, TakesTheLastCommentAndTheFirstApp13)
{
    const std::string iptc1 = App13(IptcDatasets({{2, 5, "first"}}));
    const std::string iptc2 = App13(IptcDatasets({{2, 5, "second"}}));
    TimgData d;
    ASSERT_TRUE(d.ReadData("a.jpg", Jpeg({Com("one"), iptc1, Com("two"), iptc2})));
    EXPECT_EQ(d.CommentText(), "two");
    EXPECT_EQ(d.IptcSection, &d.Sections[2]);
    ASSERT_TRUE(d.IptcInfo);
    EXPECT_FALSE(d.ContainsExif());
}

TEST(SegmentWalk, SkipsFillBytesBeforeAMarker)
{
    std::string exif = ExifWithMake();
    exif.insert(0, "\xFF\xFF");  // FF FF FF E1 ...
    TimgData d;
    ASSERT_TRUE(d.ReadData("a.jpg", "\xFF\xD8" + exif + kSos));
    EXPECT_EQ(d.Sections[1].Marker, 0xE1);
    EXPECT_EQ(d.ExifInfo->CameraMake, "Canon");
}

TEST(SegmentWalk, ReadsAFirstDirectoryOffsetOfZeroAsEight)
{
    Tiff t;
    t.Directory({t.Ascii(0x010F, "Zero")});
    t.Patch32(4, 0);
    TimgData d;
    ASSERT_TRUE(d.ReadData("a.jpg", Jpeg({App1Exif(t.Bytes())})));
    EXPECT_EQ(d.ExifInfo->CameraMake, "Zero");
}

TEST(SegmentWalk, StopsAtTheEndOfTheFile)
{
    TimgData d;
    // No start of scan: the walk ends with the data, the comment found.
    EXPECT_TRUE(d.ReadData("a.jpg", Jpeg({Com("end")}, false)));
    EXPECT_EQ(d.CommentText(), "end");
    // Trailing fill bytes and a lone marker code end it the same way.
    EXPECT_TRUE(d.ReadData("a.jpg", Jpeg({Com("end")}, false) + "\xFF\xFF\xFF"));
    EXPECT_TRUE(d.ReadData("a.jpg", Jpeg({Com("end")}, false) + "\xFF\xE1\x00"));
    EXPECT_FALSE(d.ReadData("a.jpg", "\xFF\xD8\xFF\xFF"));
    EXPECT_EQ(d.SectionCount, 0);
}

TEST(SegmentWalk, ZeroFillsASegmentCutShortByTheEndOfTheFile)
{
    const std::string whole = Jpeg({ExifWithMake("Truncated")}, false);
    // Cut the last 8 bytes (the Model value and its link) off the segment.
    const std::string cut = whole.substr(0, whole.size() - 8);
    TimgData d;
    EXPECT_TRUE(d.ReadData("a.jpg", cut));
    ASSERT_TRUE(d.ContainsExif());
    EXPECT_EQ(d.ExifSection->Size, static_cast<int32_t>(whole.size() - 4));
    EXPECT_EQ(d.ExifSection->Data.size(), static_cast<std::size_t>(d.ExifSection->Size));
    EXPECT_EQ(d.ExifSection->Data.substr(d.ExifSection->Data.size() - 8), std::string(8, '\0'));
    EXPECT_EQ(d.ExifInfo->CameraMake, "Truncated");
}

TEST(SegmentWalk, ASegmentSizeBelowTwoEndsTheWalkAsAFailure)
{
    for (const char* size : {"\x00\x00", "\x00\x01"}) {
        TimgData d;
        EXPECT_FALSE(d.ReadData("a.jpg", Jpeg({kApp0, std::string("\xFF\xE0", 2) + std::string(size, 2), Com("x")})));
        EXPECT_EQ(d.ErrorText, "Not an EXIF file");
        EXPECT_FALSE(d.ContainsMetadata());
    }
}

TEST(SegmentWalk, KeepsAtMostTwentySegments)
{
    std::string j("\xFF\xD8", 2);
    j += Com("c");
    for (int i = 0; i < 30; ++i)
        j += kDqt;
    TimgData d;
    EXPECT_TRUE(d.ReadData("a.jpg", j));
    EXPECT_EQ(d.SectionCount, 20);
}

TEST(TiffFile, ReadsItsDirectoriesInItsOwnByteOrder)
{
    Tiff t(true);
    t.Directory({t.Ascii(0x010F, "NIKON"), t.Short(0x0100, {3008})}, 0x40);
    TimgData d;
    ASSERT_TRUE(d.ReadData("a.NEF", t.Bytes()));
    EXPECT_EQ(d.ErrorText, "<none>");
    EXPECT_TRUE(d.BigEndian);
    EXPECT_TRUE(d.ExifInfo->BigEndian);
    EXPECT_TRUE(d.ExifInfo->FromTiff);
    EXPECT_FALSE(d.FromTiff);  // true only while reading
    EXPECT_EQ(d.ExifInfo->CameraMake, "NIKON");
    EXPECT_EQ(d.ExifInfo->Width, 3008);
    EXPECT_EQ(d.ExifInfo->ThumbStart, 0);  // the link 0x40 is not recorded
    EXPECT_FALSE(d.ContainsThumbnail());
    EXPECT_EQ(d.ExifSection->Data, t.Bytes().substr(8));  // what the file has of the block
}

TEST(TiffFile, ReadsPastTheEndOfASmallFileAsZeroBytesUpToTheBlockSize)
{
    // The same structure read from the short file and from the file padded
    // with zeros to past the block: every value and line must agree. Values
    // straddle the end, lie past it, and past the block; a linked directory
    // lies past the end.
    Tiff t;
    const uint32_t end = 8 + 2 + 12 * 6 + 4 + 4;  // the directory, then "Make"
    const uint32_t dir = t.Directory(
        {t.Raw(0x010F, fixture::kAscii, 12, t.U32(end - 4)), t.Raw(0x0110, fixture::kAscii, 40, t.U32(end + 100)),
         t.Raw(0x0131, fixture::kAscii, 9, t.U32(255990)), t.Raw(0x0132, fixture::kAscii, 20, t.U32(300000)),
         t.Long(0x8769, end + 500), t.Raw(0x011A, fixture::kRational, 1, t.U32(end - 4))});
    ASSERT_EQ(dir, 8u);
    const std::string shortFile = t.Bytes() + "Make";
    const std::string padded = shortFile + std::string(300000, '\0');
    ASSERT_EQ(shortFile.size(), end);

    TimgData fromShort, fromPadded;
    ASSERT_TRUE(fromShort.ReadData("a.tif", shortFile));
    ASSERT_TRUE(fromPadded.ReadData("a.tif", padded));
    EXPECT_EQ(fromShort.ExifSection->Data.size(), end - 8);
    EXPECT_EQ(fromPadded.ExifSection->Data.size(), 256000u);
    EXPECT_EQ(fromShort.ExifInfo->CameraMake.substr(0, 4), "Make");
    EXPECT_EQ(fromShort.ExifInfo->ReportText, fromPadded.ExifInfo->ReportText);
    EXPECT_EQ(fromShort.ErrorText, fromPadded.ErrorText);
    ASSERT_EQ(fromShort.ExifInfo->TagCount, fromPadded.ExifInfo->TagCount);
    for (int i = 0; i < fromShort.ExifInfo->TagCount; ++i) {
        EXPECT_EQ(fromShort.ExifInfo->TagList[i].RawValue, fromPadded.ExifInfo->TagList[i].RawValue) << i;
        EXPECT_EQ(fromShort.ExifInfo->TagList[i].Value, fromPadded.ExifInfo->TagList[i].Value) << i;
    }
    EXPECT_GE(fromShort.ExifInfo->TagCount, 4);
}

TEST(TiffFile, ReadsItsFirstDirectoryWhereTheHeaderSays)
{
    // Offset 8 holds 16 bytes of 0x55 (a directory of 0x5555 entries if it
    // were read there); the real one follows, here at 0x146.
    for (bool big : {false, true}) {
        Tiff t(big);
        t.Pad(0x146 - 8, '\x55');
        t.SetFirstDirectory(t.Directory({t.Ascii(0x010F, "Elsewhere"), t.Short(0x0100, {640})}));
        TimgData d;
        ASSERT_TRUE(d.ReadData("b.tif", t.Bytes())) << big;
        EXPECT_EQ(d.ErrorText, "<none>");
        EXPECT_EQ(d.ExifInfo->CameraMake, "Elsewhere");
        EXPECT_EQ(d.ExifInfo->Width, 640);
        EXPECT_EQ(d.ExifInfo->ReportText, "\r\nMake = Elsewhere\r\nImage Width = 640");
    }
}

TEST(TiffFile, AFirstDirectoryOutsideTheFileFailsTheReading)
{
    Tiff t;
    t.Directory({t.Ascii(0x010F, "Unseen")});
    const struct {
        const char* What;
        uint32_t Offset;
        bool Read;
    } cases[] = {
        {"zero is read as 8", 0, true},
        {"inside the header", 4, false},
        {"near 2^32", 0xFFFFFFF0u, false},
        {"the count's second byte past the end", t.Size() - 1, false},
        {"past the file, inside the 256000 bytes", 100000, false},
        {"past the 256000 bytes", 300000, false},
    };
    for (const auto& c : cases) {
        Tiff file = t;
        file.SetFirstDirectory(c.Offset);
        TimgData d;
        EXPECT_EQ(d.ReadData("a.tif", file.Bytes()), c.Read) << c.What;
        EXPECT_EQ(d.ErrorText, c.Read ? "<none>" : "Not an EXIF file") << c.What;
        EXPECT_EQ(d.ExifInfo->CameraMake, c.Read ? "Unseen" : "") << c.What;
    }
    // A header cut short has no first directory.
    TimgData d;
    EXPECT_FALSE(d.ReadData("a.tif", std::string("II*\0\x08", 5)));
    EXPECT_EQ(d.ErrorText, "Not an EXIF file");
}

TEST(TiffFile, ValuesAreFoundAtTheirTiffOffsets)
{
    Tiff t;
    t.Directory({t.Ascii(0x010F, "A long make text"), t.Rational(0x011A, 300, 1)});
    TimgData d;
    ASSERT_TRUE(d.ReadData("a.tiff", t.Bytes()));
    EXPECT_EQ(d.ExifInfo->CameraMake, "A long make text");
    EXPECT_EQ(d.ExifInfo->TagValue("XResolution"), "300.00");
}

TEST(ReadFile, ASecondReadingFreesTheFirstFilesDecoders)
{
    TimgData d;
    ASSERT_TRUE(d.ReadData("a.jpg", Jpeg({ExifWithMake(), App13(IptcDatasets({{2, 25, "k"}}))})));
    ASSERT_TRUE(d.ExifInfo);
    ASSERT_TRUE(d.IptcInfo);
    EXPECT_TRUE(d.ReadData("b.jpg", Jpeg({Com("only a comment")})));
    EXPECT_FALSE(d.ExifInfo);
    EXPECT_FALSE(d.IptcInfo);
    EXPECT_FALSE(d.ContainsExif());
    EXPECT_EQ(d.FileName, "b.jpg");
}

TEST(FileDate, ShortDateTextShowsTheDateOfADayCount)
{
    // Under the C locale "%x" is mm/dd/yy.
    EXPECT_EQ(ShortDateText(38130.6), "05/23/04");
    EXPECT_EQ(ShortDateText(0), "12/30/99");
    EXPECT_EQ(ShortDateText(std::nan("")), "12/30/99");
}
