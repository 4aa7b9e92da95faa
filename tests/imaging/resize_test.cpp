// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jpeg_decode.h"
#include "jpeg_encode.h"
#include "resize.h"

namespace {

struct BoxCase {
    const char* Description;
    int PictureWidth, PictureHeight, A, B;
    int ExpectedWidth, ExpectedHeight;
};

class FitIntoBoxCases : public testing::TestWithParam<BoxCase> {};

TEST_P(FitIntoBoxCases, KeepsTheProportions)
{
    const BoxCase& c = GetParam();
    // Worked through the cases: roundsHalfUp fits 1024 x 700 by width, since 640 / 1024 = 0.625 is
    // below 480 / 700, so the height is 700 x 0.625 = 437.5, expected as 438. In
    // threeTwoLimitedByTheLongSide, 1333 / 4000 is just below 2000 / 6000, so the width is 6000 x
    // 1333 / 4000 = 1999.5, expected as 2000. sliverKeepsOnePixel would round its height of 0.01
    // to 0, but one pixel is expected. A zero field leaves the size as it is.
    const FittedSize size = FitIntoBox(c.PictureWidth, c.PictureHeight, c.A, c.B);
    EXPECT_EQ(size.Width, c.ExpectedWidth);
    EXPECT_EQ(size.Height, c.ExpectedHeight);
}

// 4000 x 3000 into 2000 / 1333: 1333 / 3000 is the smaller ratio, so the
// height is 1333 and the width 4000 x 1333 / 3000 = 1777.33, rounded to 1777.
// The portrait picture meets the same box turned: 1333 x 1777.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitIntoBoxCases,
    testing::Values(BoxCase{"landscape", 4000, 3000, 2000, 1333, 1777, 1333},
                    BoxCase{"portrait", 3000, 4000, 2000, 1333, 1333, 1777},
                    BoxCase{"fieldsEitherWay", 3000, 4000, 1333, 2000, 1333, 1777},
                    BoxCase{"threeTwoLimitedByTheLongSide", 6000, 4000, 2000, 1333, 2000, 1333},
                    BoxCase{"roundsHalfUp", 1024, 700, 640, 480, 640, 438},
                    BoxCase{"square", 3000, 3000, 2000, 1333, 1333, 1333},
                    BoxCase{"smallerIsNotEnlarged", 1000, 800, 2000, 1333, 1000, 800},
                    BoxCase{"exactlyTheBox", 2000, 1333, 2000, 1333, 2000, 1333},
                    BoxCase{"sliverKeepsOnePixel", 10000, 1, 100, 100, 100, 1},
                    BoxCase{"noBoxKeepsTheSize", 4000, 3000, 0, 1333, 4000, 3000}),
    [](const auto& info) { return std::string(info.param.Description); });

// Builds a picture with one pixel per grey, taken in row order, each pixel stored as (g, g, 255 -
// g). greys must hold width x height entries, and nothing here checks that.
RgbImage Picture(int width, int height, const std::vector<uint8_t>& greys)
{
    RgbImage image;
    image.Width = width;
    image.Height = height;
    for (uint8_t g : greys)
        image.Pixels.insert(image.Pixels.end(), {g, g, static_cast<uint8_t>(255 - g)});
    return image;
}

// Checks each pixel against the pattern Picture writes and returns the red bytes as ints. The blue
// check also pins the rounding. In allToOne, red averages 255 / 9 = 28.3 and is expected as 28, so
// blue (2040 / 9 = 226.7) must come out as 227 for the pair to sum to 255. Truncation would give
// 226.
std::vector<int> Greys(const RgbImage& image)
{
    std::vector<int> result;
    for (std::size_t i = 0; i < image.Pixels.size(); i += 3) {
        EXPECT_EQ(image.Pixels[i], image.Pixels[i + 1]);
        EXPECT_EQ(image.Pixels[i] + image.Pixels[i + 2], 255);
        result.push_back(image.Pixels[i]);
    }
    return result;
}

struct AreaCase {
    const char* Description;
    int SourceWidth, SourceHeight;
    std::vector<uint8_t> Source;
    int Width, Height;
    std::vector<int> Expected;
};

class AreaResizeCases : public testing::TestWithParam<AreaCase> {};

TEST_P(AreaResizeCases, AveragesTheAreaEachPixelCovers)
{
    const AreaCase& c = GetParam();
    // In halves, each output pixel averages a 2 x 2 block: (0 + 100 + 50 + 50) / 4 = 50 and (200 +
    // 200 + 0 + 1) / 4 = 100.25, expected as 100.
    const RgbImage out = AreaResize(Picture(c.SourceWidth, c.SourceHeight, c.Source), c.Width, c.Height);
    // The size is asserted first, because comparing greys of a wrongly sized result would only add
    // noise.
    ASSERT_EQ(out.Width, c.Width);
    ASSERT_EQ(out.Height, c.Height);
    EXPECT_EQ(Greys(out), c.Expected);
}

// 3 to 2: each destination pixel covers one and a half source pixels, the
// middle one shared half and half: (2 x 0 + 90) / 3 = 30, (90 + 2 x 210) / 3 = 170.
INSTANTIATE_TEST_SUITE_P(
    Cases, AreaResizeCases,
    testing::Values(AreaCase{"sameSize", 2, 1, {10, 20}, 2, 1, {10, 20}},
                    AreaCase{"halves", 4, 2, {0, 100, 200, 200, 50, 50, 0, 1}, 2, 1, {50, 100}},
                    AreaCase{"threeToTwo", 3, 1, {0, 90, 210}, 2, 1, {30, 170}},
                    AreaCase{"threeToTwoDown", 1, 3, {0, 90, 210}, 1, 2, {30, 170}},
                    AreaCase{"allToOne", 3, 3, {0, 0, 0, 0, 255, 0, 0, 0, 0}, 1, 1, {28}}),
    [](const auto& info) { return std::string(info.param.Description); });

TEST(AreaResize, RefusesToEnlargeOrEmptySizes)
{
    // The three calls throw on a width larger than the source, a zero width, and a source with no
    // pixels.
    const RgbImage source = Picture(4, 4, std::vector<uint8_t>(16, 9));
    EXPECT_THROW(AreaResize(source, 5, 4), ImagingError);
    EXPECT_THROW(AreaResize(source, 0, 2), ImagingError);
    EXPECT_THROW(AreaResize(RgbImage{}, 1, 1), ImagingError);
}

// The rows streamed from a decoder scaled by libjpeg give what the whole
// decoded picture gives; the row reader takes the smallest eighth that
// still covers the size asked.
TEST(AreaResize, RowsFromAScaledDecoderMatchTheWholePicture)
{
    // A gradient whose x byte wraps past 255, since 333 columns are cast to uint8_t, so the scaled
    // decode has detail to resize.
    RgbImage image;
    image.Width = 333;
    image.Height = 250;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            image.Pixels.insert(image.Pixels.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                                     static_cast<uint8_t>(x ^ y)});
    const std::vector<uint8_t> jpeg = EncodeJpeg(image, {90, false});
    // Eighths are tried for a 100 x 75 target. 2/8 gives 333 x 2 / 8 = 83.25, rounded up to 84,
    // and 250 x 2 / 8 = 62.5, rounded up to 63, which is below the target. 3/8 gives 125 x 94.
    JpegRowReader rows(jpeg.data(), jpeg.size(), 100, 75);
    EXPECT_EQ(rows.Width(), 125);  // 333 x 3 / 8, rounded up
    EXPECT_EQ(rows.Height(), 94);
    // The row-by-row resize pulls source rows through the callback. It must match AreaResize over
    // the reduced decode with the same target.
    RowAreaResize resize(rows.Width(), rows.Height(), 100, 75);
    const RgbImage whole = AreaResize(DecodeJpegReduced(jpeg.data(), jpeg.size(), 100, 75), 100, 75);
    const std::function<const uint8_t*()> next = [&rows] { return rows.NextRow(); };
    for (int y = 0; y < 75; ++y) {
        const uint8_t* row = resize.Next(next);
        // 300 bytes is 100 pixels of 3 bytes each, so output row y is bytes y x 300 up to (y + 1)
        // x 300 of the whole picture.
        ASSERT_EQ(std::vector<uint8_t>(row, row + 300),
                  std::vector<uint8_t>(whole.Pixels.begin() + y * 300, whole.Pixels.begin() + (y + 1) * 300))
            << "row " << y;
    }
    // Once all 75 rows have been produced, another request throws.
    EXPECT_THROW(resize.Next(next), ImagingError);
}

}  // namespace
