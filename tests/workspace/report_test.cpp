// SPDX-License-Identifier: GPL-3.0-or-later
// The full report of one picture.
#include <gtest/gtest.h>

#include "../common/temp_folder.h"
#include "../metadata/exif_fixture.h"
#include "exif/endind.h"
#include "exif/filedate.h"
#include "report_lines.h"

using namespace fixture;

namespace {

// A picture with a thumbnail directory, a comment and IPTC datasets.
std::string FullPicture()
{
    Tiff t;
    // The 0x8769 EXIF pointer starts as 0 and is patched once the EXIF directory's offset is
    // known.
    const uint32_t first = t.Directory({t.Ascii(0x010F, "Maker"), t.Long(0x8769, 0)});
    // Exposure 1/60, max aperture 28/10, metering mode 5 and a 640 x 480 size; the report shows
    // them as "1/60 sec", "F2.8" and "MultiSegment".
    const uint32_t exif = t.Directory({t.Rational(0x829A, 1, 60), t.Rational(0x9205, 28, 10), t.Short(0x9207, {5}),
                                       t.Short(0xA002, {640}), t.Short(0xA003, {480})});
    // Compression 6 is a JPEG thumbnail, with its interchange offset left at 0.
    const uint32_t thumb = t.Directory({t.Short(0x0103, {6}), t.Long(0x0201, 0)});
    // The value of entry 1 of the first directory becomes the EXIF directory's offset.
    t.Patch32(Tiff::ValueField(first, 1), exif);
    // The link after the first directory's two entries points at the thumbnail directory.
    t.Patch32(Tiff::LinkField(first, 2), thumb);
    // The padding sits after the directories, so the thumbnail length has bytes to reach into.
    t.Pad(300);
    // Dataset 2:25 reports as "Keywords" and 2:120 as "Image caption".
    return Jpeg({App1Exif(t.Bytes()), Com("a comment\r\nover two lines"),
                 App13(IptcDatasets({{2, 25, "sea"}, {2, 120, "Caption"}}))});
}

}  // namespace

// A missing file still gets its heading lines, then an empty ErrStr.
TEST(Report, OfAMissingFileIsTheErrorBlockAlone)
{
    const std::vector<std::string> expected = {"Filename: /nonexistent/x.jpg", " ", "-- EXIF-Data -------------- ",
                                               "ErrStr = "};
    EXPECT_EQ(ReportAdditions("/nonexistent/x.jpg"), expected);
}

// A JPEG with no APP1 segment ends at its error text.
TEST(Report, OfAJpegWithoutMetadataShowsItsErrorText)
{
    const std::string p = WriteTemp("bare.jpg", Jpeg({kApp0, kDqt}));
    const std::vector<std::string> expected = {"Filename: " + p, " ", "-- EXIF-Data -------------- ",
                                               "ErrStr = Not an EXIF file"};
    EXPECT_EQ(ReportAdditions(p), expected);
}

// The result says whether the file could be read, not whether it is a picture: a folder and a
// missing file give false, a text file true.
TEST(Report, SaysWhetherTheFileCouldBeRead)
{
    const auto ignore = [](const std::string&) {};
    EXPECT_FALSE(ReportPicture("/nonexistent/x.jpg", ignore));
    EXPECT_FALSE(ReportPicture(std::filesystem::temp_directory_path().string(), ignore));
    EXPECT_TRUE(ReportPicture(WriteTemp("bare.jpg", Jpeg({kApp0, kDqt})), ignore));
    EXPECT_TRUE(ReportPicture(WriteTemp("notes.txt", "words"), ignore));
}

TEST(Report, ListsEveryBlockInOrder)
{
    const std::string p = WriteTemp("full.jpg", FullPicture());
    const std::vector<std::string> a = ReportAdditions(p);
    const std::vector<std::string> expected = {
        "Filename: " + p, " ", "-- EXIF-Data -------------- ", "ErrStr = <none>", "Intel Byte Order",
        // A link's report line comes before the linked directory's lines, its
        // tag after the linked tags.
        "\r\nMake = Maker\r\nExif Offset = 44\r\nExposure Time = 1/60 sec\r\nMax Aperture Value = F2.8"
        "\r\nMetering Mode = MultiSegment\r\nExif Image Width = 640\r\nExif Image Length = 480",
        "Make = Maker", "Exposure Time = 1/60 sec", "Max Aperture Value = F2.8", "Metering Mode = MultiSegment",
        "Exif Image Width = 640", "Exif Image Length = 480", "Exif Offset = 44",
        "No Thumbnail",  // replaced below once the thumbnail offset is known
    };
    ASSERT_GE(a.size(), expected.size());
    // The last expected line, at index 13, is left out here; rest checks the actual lines from 13
    // on.
    for (std::size_t i = 0; i + 1 < expected.size(); ++i)
        EXPECT_EQ(a[i], expected[i]) << i;

    const std::vector<std::string> rest(a.begin() + 13, a.end());
    const std::vector<std::string> tail = {
        " ",
        " -- Thumbnail Data ---- ",
        // The EXIF directory at 44 takes 66 bytes and two rationals; the
        // limit is the APP1 size + 3: 2 + 6 + 456 TIFF bytes + 3.
        "Thumbnail Start = 126",
        "Thumbnail Length = 341",
        "Compression = Jpeg",
        "JPEGInterchange Format = 0",
        " ",
        " Comment Segment Available",
        "a comment\r\nover two lines",
        "\r\n IPTC Segment Available!\r\n",
        "Keywords = sea",
        "Image caption = Caption",
        " ",
        " -- EXIF Summary -(short)--- ",
        "full.jpg 0k  640w 480h ",
        " ",
        " -- EXIF Summary -(long)---- ",
        "File Name: full.jpg\r\nFile Size: 0k\r\nFile Date: " + ShortDateText(0) +
            "\r\nPhoto Date: \r\n"
            "Make (Model): Maker ()\r\nDimensions: 640 x 480\r\nExposure Time: 1/60 sec\r\nFlash: No",
        "",
        " ** Widest Aperture is F2.8",
        " ** Light Meter mode is MultiSegment",
    };
    ASSERT_EQ(rest.size(), tail.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        // Only the long summary holds the file date, which depends on when the file was written.
        if (tail[i].rfind("File Name:", 0) == 0) {
            // The file date is today's; everything else is fixed.
            const std::size_t date = rest[i].find("File Date: ");
            ASSERT_NE(date, std::string::npos);
            const std::size_t end = rest[i].find("\r\n", date);
            EXPECT_EQ(rest[i].substr(0, date), tail[i].substr(0, date));
            EXPECT_EQ(rest[i].substr(end), tail[i].substr(tail[i].find("\r\n", date)));
            continue;
        }
        EXPECT_EQ(rest[i], tail[i]) << i;
    }
}

TEST(Report, SaysNoThumbnailAndLeavesOutEmptyBlocks)
{
    // A single directory with only Make: no thumbnail directory follows.
    Tiff t;
    t.Directory({t.Ascii(0x010F, "Maker")});
    // Dataset 1:90 is in record 1 and gives no IPTC report lines.
    const std::string p = WriteTemp("nothumb.jpg", Jpeg({App1Exif(t.Bytes()), App13(IptcDatasets({{1, 90, "x"}}))}));
    const std::vector<std::string> a = ReportAdditions(p);
    ASSERT_GE(a.size(), 9u);
    // Index 7 follows the six lines up to "Make = Maker".
    EXPECT_EQ(a[7], "No Thumbnail");
    EXPECT_EQ(a[8], " ");  // no comment, no IPTC lines: the summaries follow
    EXPECT_EQ(a[9], " -- EXIF Summary -(short)--- ");
    EXPECT_EQ(a.back(), "");  // no highlight has a value
}

TEST(Report, OfACommentOnlyFileStopsBeforeTheSummaries)
{
    // With no EXIF data, the report ends after the comment, giving no summaries.
    const std::string p = WriteTemp("comment.jpg", Jpeg({Com("just words")}));
    const std::vector<std::string> expected = {"Filename: " + p, " ", "-- EXIF-Data -------------- ", "ErrStr = <none>",
                                               "No Thumbnail",   " ", " Comment Segment Available",   "just words"};
    EXPECT_EQ(ReportAdditions(p), expected);
}

TEST(Report, AFailingThumbnailDirectoryEndsTheReportAfterWhatWasAdded)
{
    // The thumbnail directory is cut off inside its last entry: the failure
    // reaches the caller, as the window's error box.
    const std::string p = WriteTemp("badthumb.jpg", JpegWithCutThumbnailDirectory());
    // The sink keeps each line as added, so the lines sent before the throw survive it.
    std::vector<std::string> added;
    EXPECT_THROW(ReportPicture(p, [&](const std::string& s) { added.push_back(s); }), DecodeFailure);
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(added.back(), "Make = Maker");
}
