// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stretch.h"

namespace {

// A picture whose pixel at (x, y) is (x, y, 7): every output pixel then tells
// which source pixel it was taken from.
RgbImage Coordinates(int width, int height)
{
    // The x and y values are cast to uint8_t, so the coordinates read back correctly only for
    // sizes up to 256. Every case here stays far below that.
    RgbImage image;
    image.Width = width;
    image.Height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Pixels.insert(image.Pixels.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), uint8_t{7}});
    return image;
}

// Reads the red byte of each pixel in one row, which is the source column that pixel came from.
// The row is widened to size_t before it is multiplied.
std::vector<int> Columns(const RgbImage& image, int row)
{
    std::vector<int> result;
    for (int x = 0; x < image.Width; ++x)
        result.push_back(image.Pixels[(static_cast<std::size_t>(row) * image.Width + x) * 3]);
    return result;
}

// Reads the green byte, at offset 1, of each pixel in one column, which is the source row.
std::vector<int> Rows(const RgbImage& image, int column)
{
    std::vector<int> result;
    for (int y = 0; y < image.Height; ++y)
        result.push_back(image.Pixels[(static_cast<std::size_t>(y) * image.Width + column) * 3 + 1]);
    return result;
}

struct StretchCase {
    const char* Description;
    int SourceWidth, SourceHeight, Width, Height;
    std::vector<int> ExpectedColumns;  // source column of each output column
    std::vector<int> ExpectedRows;     // source row of each output row
};

class Stretch : public testing::TestWithParam<StretchCase> {};

// Every row must show the same column mapping and every column the same row mapping. Each case
// agrees with source index = output index x source size / output size, rounded down. For example,
// uneven_reduction column 2 gives 2 x 5 / 3 = 3.33, so 3, and aspect_not_kept column 2 gives 2 x 2
// / 5 = 0.8, so 0.
TEST_P(Stretch, TakesWholeSourcePixels)
{
    const StretchCase& c = GetParam();
    const RgbImage out = StretchPixels(Coordinates(c.SourceWidth, c.SourceHeight), c.Width, c.Height);
    ASSERT_EQ(out.Width, c.Width);
    ASSERT_EQ(out.Height, c.Height);
    // The byte count is checked before the per-pixel loops, which index the pixels by the reported
    // width and height.
    ASSERT_EQ(out.Pixels.size(), static_cast<std::size_t>(c.Width) * c.Height * 3);
    for (int y = 0; y < out.Height; ++y)
        EXPECT_EQ(Columns(out, y), c.ExpectedColumns) << "row " << y;
    for (int x = 0; x < out.Width; ++x)
        EXPECT_EQ(Rows(out, x), c.ExpectedRows) << "column " << x;
    for (std::size_t i = 2; i < out.Pixels.size(); i += 3)
        ASSERT_EQ(out.Pixels[i], 7) << "blended blue at byte " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stretch,
    testing::Values(StretchCase{"same_size", 3, 2, 3, 2, {0, 1, 2}, {0, 1}},
                    StretchCase{"doubling_repeats_each_pixel", 3, 2, 6, 4, {0, 0, 1, 1, 2, 2}, {0, 0, 1, 1}},
                    StretchCase{"halving_drops_every_other", 6, 4, 3, 2, {0, 2, 4}, {0, 2}},
                    StretchCase{"uneven_reduction", 5, 5, 3, 2, {0, 1, 3}, {0, 2}},
                    StretchCase{"aspect_not_kept", 2, 2, 5, 1, {0, 0, 0, 1, 1}, {0}},
                    StretchCase{"single_pixel_fills_all", 1, 1, 3, 2, {0, 0, 0}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.Description); });

TEST(StretchPixels, RefusesSizesItCannotMake)
{
    const RgbImage source = Coordinates(4, 4);
    // Zero and negative sizes are refused. So is 2147483647 squared, whose pixel count cannot be
    // held, and so is a source with no pixels.
    EXPECT_THROW(StretchPixels(source, 0, 5), ImagingError);
    EXPECT_THROW(StretchPixels(source, 5, -1), ImagingError);
    EXPECT_THROW(StretchPixels(source, 2147483647, 2147483647), ImagingError);
    EXPECT_THROW(StretchPixels(RgbImage{}, 5, 5), ImagingError);
}

struct SizeCase {
    const char* Description;
    int PictureWidth, PictureHeight;
    int ExpectedWidth, ExpectedHeight;
};

class ScaledSizeForFields : public testing::TestWithParam<SizeCase> {};

// The first field is the long side, the second the short side.
TEST_P(ScaledSizeForFields, LongSideFollowsOrientation)
{
    const SizeCase& c = GetParam();
    const ScaledSize size = ScaledSizeFor(c.PictureWidth, c.PictureHeight, 640, 480);
    EXPECT_EQ(size.Width, c.ExpectedWidth);
    EXPECT_EQ(size.Height, c.ExpectedHeight);
}

INSTANTIATE_TEST_SUITE_P(Orientations, ScaledSizeForFields,
                         testing::Values(SizeCase{"landscape", 3000, 2000, 640, 480},
                                         SizeCase{"portrait", 2000, 3000, 480, 640},
                                         SizeCase{"square", 1500, 1500, 480, 640}),
                         [](const auto& info) { return std::string(info.param.Description); });

}  // namespace
