// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../metadata/exif_fixture.h"
#include "camera_segments.h"
#include "orientation.h"

namespace {

// A 3 x 2 picture whose pixel i has the grey value i:
//   0 1 2
//   3 4 5
RgbImage Numbered()
{
    RgbImage image;
    image.Width = 3;
    image.Height = 2;
    for (uint8_t i = 0; i < 6; ++i)
        image.Pixels.insert(image.Pixels.end(), {i, i, i});
    return image;
}

struct TurnCase {
    int Orientation;
    int Width, Height;
    std::vector<uint8_t> Upright;  // the stored pixels' numbers, row by row
};

class TurnUprightTest : public testing::TestWithParam<TurnCase> {};

TEST_P(TurnUprightTest, ShowsTheStoredPixelsAsTheCameraMeantThem)
{
    const TurnCase& c = GetParam();
    const RgbImage turned = TurnUpright(Numbered(), c.Orientation);
    ASSERT_EQ(turned.Width, c.Width);
    ASSERT_EQ(turned.Height, c.Height);
    std::vector<uint8_t> numbers;
    for (std::size_t i = 0; i < turned.Pixels.size(); i += 3)
        numbers.push_back(turned.Pixels[i]);
    EXPECT_EQ(numbers, c.Upright);
}

INSTANTIATE_TEST_SUITE_P(Codes, TurnUprightTest,
                         testing::Values(TurnCase{1, 3, 2, {0, 1, 2, 3, 4, 5}},
                                         TurnCase{2, 3, 2, {2, 1, 0, 5, 4, 3}},  // mirrored
                                         TurnCase{3, 3, 2, {5, 4, 3, 2, 1, 0}},  // half round
                                         TurnCase{4, 3, 2, {3, 4, 5, 0, 1, 2}},  // upside down mirrored
                                         TurnCase{5, 2, 3, {0, 3, 1, 4, 2, 5}},  // main diagonal
                                         TurnCase{6, 2, 3, {3, 0, 4, 1, 5, 2}},  // quarter clockwise
                                         TurnCase{7, 2, 3, {5, 2, 4, 1, 3, 0}},  // other diagonal
                                         TurnCase{8, 2, 3, {2, 5, 1, 4, 0, 3}},  // quarter anticlockwise
                                         TurnCase{9, 3, 2, {0, 1, 2, 3, 4, 5}}),
                         [](const auto& info) { return "code" + std::to_string(info.param.Orientation); });

const std::vector<uint8_t>& Bytes(const std::string& s)
{
    static std::vector<uint8_t> held;
    held.assign(s.begin(), s.end());
    return held;
}

TEST(CameraSegments, TakesTheExifSegmentPastXmpAndEveryIccChunk)
{
    for (const bool big : {false, true}) {
        fixture::Tiff tiff(big);
        tiff.Directory({tiff.Ascii(0x010F, "Maker"), tiff.Short(0x0112, {8})});
        const std::string xmp = fixture::Segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>");
        const std::string exif = fixture::App1Exif(tiff.Bytes());
        const std::string icc1 = std::string("ICC_PROFILE\0\x01\x02", 14) + "first";
        const std::string icc2 = std::string("ICC_PROFILE\0\x02\x02", 14) + "second";
        const std::string file = fixture::Jpeg(
            {fixture::App0, xmp, exif, fixture::Segment(0xE2, icc1), fixture::Com("c"), fixture::Segment(0xE2, icc2)});
        const std::vector<uint8_t>& data = Bytes(file);
        CameraSegments segments = ReadCameraSegments(data.data(), data.size());

        EXPECT_EQ(std::string(segments.Exif.begin(), segments.Exif.end()), exif.substr(4));
        ASSERT_EQ(segments.Icc.size(), 2u);
        EXPECT_EQ(std::string(segments.Icc[1].begin(), segments.Icc[1].end()), icc2);
        EXPECT_EQ(segments.Orientation, 8);

        segments.MarkUpright();
        EXPECT_EQ(segments.Orientation, 1);
        std::string expected = exif.substr(4);
        expected.replace(segments.OrientationAt, 2, big ? std::string("\0\x01", 2) : std::string("\x01\0", 2));
        EXPECT_EQ(std::string(segments.Exif.begin(), segments.Exif.end()), expected);
        const std::vector<JpegMarker> markers = segments.Markers();
        ASSERT_EQ(markers.size(), 3u);
        EXPECT_EQ(markers[0].Code, 0xE1);
        EXPECT_EQ(markers[2].Code, 0xE2);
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
        EXPECT_EQ(segments.Orientation, 1);
        EXPECT_EQ(segments.OrientationAt, 0u);
    }
}

}  // namespace
