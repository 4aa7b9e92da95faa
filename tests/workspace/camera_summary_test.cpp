// SPDX-License-Identifier: GPL-3.0-or-later
// The info text: ReadCameraSummary and FormatCameraSummary.
#include <gtest/gtest.h>

#include "../common/temp_folder.h"
#include "../common/test_paths.h"
#include "../metadata/exif_fixture.h"
#include "camera_summary.h"

using namespace fixture;

// The expected text is compared byte for byte, so any change to a label's spelling, spacing or
// line order breaks this test. The sixteen lines are joined by CRLF with no CRLF after the last
// one, and a blank line separates the two headings. The Picture Data lines come in the order Size,
// XResolution, YResolution, compression, colour space, which differs from the order in which the
// fields are set here.
TEST(CameraSummary, LaysOutSixteenLinesWithTheirOwnLabels)
{
    CameraSummary s;
    s.Make = "Canon";
    s.Model = "PowerShot";
    s.DateTimeOriginal = "2004:05:23 14:32:10";
    s.ExposureTime = "1/60 sec";
    s.FNumber = "F2.8";
    s.FocalLength = " 5.80 mm ()";
    s.Flash = "On";
    s.ExposureBias = "0/3";
    s.MeteringMode = "Spot";
    s.ImageSize = "1536 x 2048";
    s.CompressionRate = "Fine";
    s.ColorSpace = "sRGB";
    s.XResolution = "72.00";
    s.YResolution = "96.00";
    EXPECT_EQ(FormatCameraSummary(s), "Camara Settings\r\n"
                                      "Make / Model : Canon / PowerShot\r\n"
                                      "Date Time Original  : 2004:05:23 14:32:10\r\n"
                                      "Exposure Time  : 1/60 sec\r\n"
                                      "FNumber   : F2.8\r\n"
                                      "focal length  :  5.80 mm ()\r\n"
                                      "Flash   : On\r\n"
                                      "Exposure Bias Value: 0/3\r\n"
                                      "Metering Mode  : Spot\r\n"
                                      "\r\n"
                                      "Picture Data\r\n"
                                      "Size   : 1536 x 2048\r\n"
                                      "XResolution  : 72.00\r\n"
                                      "YResolution  : 96.00\r\n"
                                      "Comression  : Fine\r\n"
                                      "Color Space: : sRGB");
}

// A path that cannot be opened and a JPEG with no EXIF both give the same text as a default
// summary. Only Readable tells the two apart.
TEST(CameraSummary, IsEmptyForAFileWithoutExifOrAMissingFile)
{
    const CameraSummary missing = ReadCameraSummary("/nonexistent/a.jpg");
    // The picture holds a single comment segment, so there is no EXIF block to read.
    const CameraSummary plain = ReadCameraSummary(WriteTemp("plain.jpg", Jpeg({Com("c")})));
    for (const CameraSummary& s : {missing, plain}) {
        EXPECT_EQ(FormatCameraSummary(s), FormatCameraSummary(CameraSummary{}));
        EXPECT_EQ(s.FocalLength, "");
        EXPECT_EQ(s.Make, "");
    }
    // The heading "Camara Settings" is 15 characters, and its CRLF adds 2, so the empty Make /
    // Model line starts at offset 17.
    EXPECT_EQ(FormatCameraSummary(missing).find("Make / Model :  / \r\n"), 15u + 2);
    // Only the missing file could not be read.
    EXPECT_FALSE(missing.Readable);
    EXPECT_TRUE(plain.Readable);
}

// The fields that are read come from two TIFF directories: IFD0 for make, model and resolutions,
// and the EXIF directory it points to for the shot data.
TEST(CameraSummary, ReadsTheTagsOfAPicture)
{
    Tiff t;
    // The EXIF pointer (0x8769) is the fifth entry, index 4. It is written as 0 here because the
    // EXIF directory's offset is not known until that directory is built.
    const uint32_t first = t.Directory({t.Ascii(0x010F, "Maker"), t.Ascii(0x0110, "Model 1"), t.Rational(0x011A, 72, 1),
                                        t.Rational(0x011B, 96, 1), t.Long(0x8769, 0)});
    // Worked values: 28/10 becomes "F2.8", 58/10 becomes " 5.80 mm ()", padded to width 5 with an
    // empty 35 mm field, and flash 0x10, metering 3 and colour space 1 become the texts expected
    // below. The SRATIONAL 1/3 is built raw from two 32-bit words.
    const uint32_t exif = t.Directory({t.Ascii(0x9003, "2004:05:23 14:32:10"), t.Rational(0x829A, 1, 60),
                                       t.Rational(0x829D, 28, 10), t.Rational(0x920A, 58, 10), t.Short(0x9209, {0x10}),
                                       t.Raw(0x9204, kSrational, 1, t.U32(1) + t.U32(3)), t.Short(0x9207, {3}),
                                       t.Short(0xA001, {1}), t.Short(0xA002, {2048}), t.Short(0xA003, {1536})});
    // Overwrites the placeholder in IFD0's fifth entry with the EXIF directory's real offset.
    // Without this, the reader would never reach the shot data.
    t.Patch32(Tiff::ValueField(first, 4), exif);
    const CameraSummary s = ReadCameraSummary(WriteTemp("tags.jpg", Jpeg({App1Exif(t.Bytes())})));
    EXPECT_EQ(s.Make, "Maker");
    EXPECT_EQ(s.Model, "Model 1");
    EXPECT_EQ(s.DateTimeOriginal, "2004:05:23 14:32:10");
    EXPECT_EQ(s.ExposureTime, "1/60 sec");
    EXPECT_EQ(s.FNumber, "F2.8");
    EXPECT_EQ(s.FocalLength, " 5.80 mm ()");  // no 35 mm value, none derivable
    EXPECT_EQ(s.Flash, "Off, surpressed");
    EXPECT_EQ(s.ExposureBias, "1/3");
    EXPECT_EQ(s.MeteringMode, "Spot");
    EXPECT_EQ(s.ImageSize, "1536 x 2048");  // height first
    // The block has no maker note, so the compression text stays empty.
    EXPECT_EQ(s.CompressionRate, "");
    EXPECT_EQ(s.ColorSpace, "sRGB");
    EXPECT_EQ(s.XResolution, "72.00");
    EXPECT_EQ(s.YResolution, "96.00");
}

// A real camera file. The whole text is checked, including the compression word taken from the
// Canon maker note, the 35 mm equivalent in the focal length's parentheses, and the size with
// height first.
TEST(CameraSummary, TakesTheCompressionRateFromTheCanonMakerNote)
{
    const CameraSummary s = ReadCameraSummary(CorpusDir() + "/Canon_PowerShot_S40.jpg");
    // Compared with exiftool: Quality Superfine, 1/500, F4.9, 21.3 mm,
    // Center-weighted metering, 2272 x 1704, 180 dpi, sRGB.
    EXPECT_EQ(FormatCameraSummary(s), "Camara Settings\r\n"
                                      "Make / Model : Canon / Canon PowerShot S40\r\n"
                                      "Date Time Original  : 2003:12:14 12:01:44\r\n"
                                      "Exposure Time  : 1/500 sec\r\n"
                                      "FNumber   : F4.9\r\n"
                                      "focal length  : 21.31 mm (103.72)\r\n"
                                      "Flash   : Off, auto mode\r\n"
                                      "Exposure Bias Value: 0/3\r\n"
                                      "Metering Mode  : Center\r\n"
                                      "\r\n"
                                      "Picture Data\r\n"
                                      "Size   : 1704 x 2272\r\n"
                                      "XResolution  : 180.00\r\n"
                                      "YResolution  : 180.00\r\n"
                                      "Comression  : SuperFine\r\n"
                                      "Color Space: : sRGB");
}
