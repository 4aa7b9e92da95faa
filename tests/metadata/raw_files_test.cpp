// SPDX-License-Identifier: GPL-3.0-or-later
// Camera RAW files built on TIFF read by the metadata reader as TIFF files:
// their IFD0 and EXIF directory, whatever their extension and header's magic
// number.
#include <string>

#include <gtest/gtest.h>

#include "../common/raw_fixtures.h"
#include "exif/imgdata.h"

namespace {

// IFD0 with Make and Model and the EXIF directory with the date taken, in
// the byte order and with the magic number given.
std::string RawWithCameraData(bool bigEndian, uint16_t magic)
{
    using namespace raw_fixture;
    Tiff raw;
    raw.BigEndian = bigEndian;
    raw.Magic = magic;
    raw.Directories = {{AsciiValue(0x010F, 0), AsciiValue(0x0110, 1), DirectoryAt(0x8769, 1)},
                       {AsciiValue(0x9003, 2)}};
    raw.Blobs = {std::string("Maker\0", 6), std::string("Camera X\0", 9), std::string("2026:12:14 20:17:00\0", 20)};
    return Build(raw);
}

TEST(RawFiles, TiffBasedRawFilesAreReadAsTiff)
{
    struct Case {
        const char* Name;
        bool BigEndian;
        uint16_t Magic;
    };
    const Case cases[] = {
        {"a.NEF", true, 42},     {"a.nrw", false, 42},    {"a.CR2", false, 42},   {"a.arw", false, 42},
        {"a.sr2", false, 42},    {"a.srf", false, 42},    {"a.DNG", true, 42},    {"a.orf", false, 0x4F52},
        {"a.ORF", true, 0x4F52}, {"a.pef", true, 42},     {"a.RW2", false, 0x55}, {"a.srw", false, 42},
        {"a.erf", true, 42},     {"a.3fr", false, 42},    {"a.iiq", false, 42},   {"a.mef", true, 42},
        {"a.mos", true, 42},     {"a.kdc", false, 42},    {"a.dcr", false, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TimgData d;
        ASSERT_TRUE(d.ReadData(c.Name, RawWithCameraData(c.BigEndian, c.Magic)));
        EXPECT_EQ(d.ErrorText, "<none>");
        EXPECT_EQ(d.ExifInfo->CameraMake, "Maker");
        EXPECT_EQ(d.ExifInfo->CameraModel, "Camera X");
        EXPECT_EQ(d.ExifInfo->PhotoDate, "2026:12:14 20:17:00");
    }
    // Neither a CR3 nor a RAF is a TIFF file.
    TimgData d;
    EXPECT_FALSE(d.ReadData("a.CR3", RawWithCameraData(false, 42)));
}

}  // namespace
