// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
    // Each pixel's three bytes all equal its index, so the first byte alone identifies the pixel
    // after any turn.
    for (uint8_t i = 0; i < 6; ++i)
        image.Pixels.insert(image.Pixels.end(), {i, i, i});
    return image;
}

// Width and Height are the sides expected after the turn: codes 5 to 8 swap them, so the 3 x 2
// picture becomes 2 x 3.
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
    // The step of 3 reads only the first byte of each pixel, which is enough because all three
    // bytes are equal.
    for (std::size_t i = 0; i < turned.Pixels.size(); i += 3)
        numbers.push_back(turned.Pixels[i]);
    EXPECT_EQ(numbers, c.Upright);
}

// Code 6 traced: its top row is 3, 0, which is the stored left column read upwards. Code 9 is
// expected to leave the pixels as stored, as code 1 does. The name generator gives each case a
// name such as "code6".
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

}  // namespace
