// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../metadata/exif_fixture.h"
#include "camera_segments.h"

namespace {

// Copies the string into one static vector and returns a reference to it. The next call overwrites
// the contents, so each test reads the data before calling Bytes again.
const std::vector<uint8_t>& Bytes(const std::string& s)
{
    static std::vector<uint8_t> held;
    held.assign(s.begin(), s.end());
    return held;
}

TEST(CameraSegments, TakesTheExifSegmentPastXmpAndEveryIccChunk)
{
    // Each case runs in both byte orders. The XMP segment is also APP1 (0xE1) and comes first, so
    // the Exif segment must be found by its identifier. A COM segment sits between the two ICC
    // chunks.
    for (const bool big : {false, true}) {
        fixture::Tiff tiff(big);
        tiff.Directory({tiff.Ascii(0x010F, "Maker"), tiff.Short(0x0112, {8})});
        const std::string xmp = fixture::Segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>");
        const std::string exif = fixture::App1Exif(tiff.Bytes());
        // Each ICC chunk is the 14-byte header ("ICC_PROFILE", a NUL, the chunk number, the chunk
        // count) followed by its data. Icc[1] is expected to equal the whole chunk, header
        // included.
        const std::string icc1 = std::string("ICC_PROFILE\0\x01\x02", 14) + "first";
        const std::string icc2 = std::string("ICC_PROFILE\0\x02\x02", 14) + "second";
        const std::string file = fixture::Jpeg(
            {fixture::kApp0, xmp, exif, fixture::Segment(0xE2, icc1), fixture::Com("c"), fixture::Segment(0xE2, icc2)});
        const std::vector<uint8_t>& data = Bytes(file);
        CameraSegments segments = ReadCameraSegments(data.data(), data.size());

        // Exif is expected to be the segment without its first four bytes.
        EXPECT_EQ(std::string(segments.Exif.begin(), segments.Exif.end()), exif.substr(4));
        ASSERT_EQ(segments.Icc.size(), 2u);
        EXPECT_EQ(std::string(segments.Icc[1].begin(), segments.Icc[1].end()), icc2);
        EXPECT_EQ(segments.Orientation, 8);

        // MarkUpright sets Orientation to 1 and writes 1 into the two bytes at OrientationAt in
        // the block's own byte order: 00 01 when big-endian and 01 00 when little-endian.
        segments.MarkUpright();
        EXPECT_EQ(segments.Orientation, 1);
        std::string expected = exif.substr(4);
        expected.replace(segments.OrientationAt, 2, big ? std::string("\0\x01", 2) : std::string("\x01\0", 2));
        EXPECT_EQ(std::string(segments.Exif.begin(), segments.Exif.end()), expected);
    }
}

TEST(CameraSegments, StopsAtDataThatDoesNotFit)
{
    fixture::Tiff tiff;
    tiff.Directory({tiff.Short(0x0112, {6})});
    const std::string exif = fixture::App1Exif(tiff.Bytes());
    // Cut inside the segment: it is not taken.
    const std::string cut = fixture::Jpeg({exif}, false).substr(0, 2 + exif.size() - 3);
    // A block that ends inside the orientation entry: no orientation.
    const std::string longCount = fixture::Jpeg({fixture::App1Exif(tiff.Bytes().substr(0, 8 + 2 + 12 - 4))});
    for (const std::string& file : {cut, longCount, std::string("\xFF\xD8\xFF", 3), std::string()}) {
        const std::vector<uint8_t>& data = Bytes(file);
        const CameraSegments segments = ReadCameraSegments(data.data(), data.size());
        // Each of these files, including a bare start marker and no bytes at all, leaves the
        // defaults: orientation 1 and position 0.
        EXPECT_EQ(segments.Orientation, 1);
        EXPECT_EQ(segments.OrientationAt, 0u);
    }
}

// ColorSpace uncalibrated with the interoperability index "R03" is the EXIF
// way of saying Adobe RGB; either alone is not.
TEST(CameraSegments, AdobeRgbMarkedByColorSpaceAndInteroperabilityIndex)
{
    // The Exif and interoperability directories are written after the directories that point to
    // them. Their offsets are therefore patched into the pointer entries afterwards. Entry 0 of
    // IFD0 (0x8769) and entry 1 of the Exif directory (0xA005) start at 0.
    const auto marked = [](bool big, uint32_t colorSpace, const char* index) {
        fixture::Tiff tiff(big);
        const uint32_t ifd0 = tiff.Directory({tiff.Long(0x8769, 0)});
        const uint32_t exif = tiff.Directory({tiff.Short(0xA001, {colorSpace}), tiff.Long(0xA005, 0)});
        // std::string(index, 4) takes the three letters and the terminating NUL, matching the
        // count of 4.
        const uint32_t interop = tiff.Directory({tiff.Raw(0x0001, fixture::kAscii, 4, std::string(index, 4))});
        tiff.Patch32(fixture::Tiff::ValueField(ifd0, 0), exif);
        tiff.Patch32(fixture::Tiff::ValueField(exif, 1), interop);
        const std::vector<uint8_t>& data = Bytes(fixture::Jpeg({fixture::App1Exif(tiff.Bytes())}));
        return ReadCameraSegments(data.data(), data.size()).AdobeRgb;
    };
    EXPECT_TRUE(marked(false, 0xFFFF, "R03"));
    EXPECT_TRUE(marked(true, 0xFFFF, "R03"));
    EXPECT_FALSE(marked(false, 1, "R03"));
    EXPECT_FALSE(marked(false, 0xFFFF, "R98"));
    const std::vector<uint8_t>& plain = Bytes(fixture::Jpeg({fixture::kApp0}));
    EXPECT_FALSE(ReadCameraSegments(plain.data(), plain.size()).AdobeRgb);
}

}  // namespace
