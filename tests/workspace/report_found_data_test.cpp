// SPDX-License-Identifier: GPL-3.0-or-later
// The report and the info text show the camera data a file holds: an EXIF
// block after an XMP segment, the entries after one that cannot be
// formatted, and a line where the walk's budget stopped it.
#include <gtest/gtest.h>

#include <algorithm>

#include "../common/temp_folder.h"
#include "../metadata/exif_fixture.h"
#include "camera_summary.h"
#include "report_lines.h"

using namespace fixture;

namespace {

// The report's additions from "ErrStr" up to the thumbnail block.
std::vector<std::string> ExifBlock(const std::string& path)
{
    const std::vector<std::string> all = ReportAdditions(path);
    const auto from =
        std::find_if(all.begin(), all.end(), [](const std::string& a) { return a.rfind("ErrStr", 0) == 0; });
    const auto to = std::find(from, all.end(), "No Thumbnail");
    return {from, to};
}

}  // namespace

TEST(ReportOfFoundData, AnExifBlockAfterAnXmpSegmentIsShown)
{
    Tiff t(true);
    t.Directory({t.Ascii(0x010F, "Canon"), t.Ascii(0x0110, "Model X"), t.Short(0x9209, {0x19})});
    const std::string p = WriteTemp("xmp-first.jpg", Jpeg({kApp0, kApp1Xmp, App1Exif(t.Bytes())}));
    const std::vector<std::string> expected = {
        "ErrStr = <none>", "Motorola Byte Order", "\r\nMake = Canon\r\nModel = Model X\r\nFlash = On, auto mode",
        "Make = Canon",    "Model = Model X",     "Flash = On, auto mode"};
    EXPECT_EQ(ExifBlock(p), expected);
    const std::string info = FormatCameraSummary(ReadCameraSummary(p));
    EXPECT_NE(info.find("Make / Model : Canon / Model X\r\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Flash   : On, auto mode\r\n"), std::string::npos) << info;
}

TEST(ReportOfFoundData, AFlashOfTwoItemsIsShownUnformattedAndMakeAndModelFollow)
{
    Tiff t;
    t.Directory({t.Short(0x9209, {1, 1}), t.Ascii(0x010F, "Canon"), t.Ascii(0x0110, "Model X")});
    const std::string p = WriteTemp("flash2.jpg", Jpeg({App1Exif(t.Bytes())}));
    const std::vector<std::string> expected = {
        "ErrStr = <none>", "Intel Byte Order", "\r\nFlash = 1, 1\r\nMake = Canon\r\nModel = Model X",
        "Flash = 1, 1",    "Make = Canon",     "Model = Model X"};
    EXPECT_EQ(ExifBlock(p), expected);
    const std::string info = FormatCameraSummary(ReadCameraSummary(p));
    EXPECT_NE(info.find("Make / Model : Canon / Model X\r\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Flash   : 1, 1\r\n"), std::string::npos) << info;
}

TEST(ReportOfFoundData, AWalkStoppedByItsBudgetSaysSoWhereItStopped)
{
    const std::string stopped = "Walk stopped: budget of 2048 decoded entries reached";
    // The main walk: 3000 entries; the line ends the walk's report lines,
    // under the usual heading.
    Tiff many;
    many.Directory(std::vector<Entry>(3000, many.Short(0x0112, {1})));
    const std::vector<std::string> a = ReportAdditions(WriteTemp("many.jpg", Jpeg({App1Exif(many.Bytes())})));
    ASSERT_GE(a.size(), 6u);
    EXPECT_EQ(a[2], "-- EXIF-Data -------------- ");
    EXPECT_EQ(a[3], "ErrStr = <none>");
    const std::string& lines = a[5];
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2049);
    EXPECT_EQ(lines.substr(lines.rfind("\r\n") + 2), stopped);

    // The thumbnail walk: the line follows its tags.
    Tiff t;
    const uint32_t first = t.Directory({t.Ascii(0x010F, "Cam")});
    t.Patch32(Tiff::LinkField(first, 1), t.Directory(std::vector<Entry>(2100, t.Short(0x0103, {6}))));
    const std::vector<std::string> b = ReportAdditions(WriteTemp("thumbs.jpg", Jpeg({App1Exif(t.Bytes())})));
    const auto end = std::find(b.begin(), b.end(), stopped);
    ASSERT_NE(end, b.end());
    EXPECT_EQ(*(end - 1), "Compression = Jpeg");
    EXPECT_EQ(std::count(b.begin(), b.end(), "Compression = Jpeg"), 2048);
}
