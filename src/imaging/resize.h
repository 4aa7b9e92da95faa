// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "rgbimage.h"

// The size a picture of pictureWidth x pictureHeight takes when it is fitted
// into a box of the two numbers a and b, its proportions kept: the picture's
// longer side against the larger number, its shorter side against the
// smaller, so that one box serves landscape and portrait pictures alike. The
// side that meets its limit gets exactly that number, the other side the
// picture's proportion rounded to the nearest pixel (half up), at least 1. A
// picture that fits the box already keeps its size: nothing is enlarged.
// Sizes that are not positive give the picture's own size.
struct FittedSize {
    int Width;
    int Height;
};
FittedSize FitIntoBox(int pictureWidth, int pictureHeight, int a, int b);

// A picture made smaller by area averaging, one destination row at a time
// from source rows taken in order: every destination pixel is the mean of
// the source area it covers, source pixels on its border weighed by the part
// that falls inside. Neither picture need be in memory whole: the source rows
// come from nextRow (source width x 3 bytes of RGB each, exactly the source
// height calls over the whole picture). Throws ImagingError when a size is
// not positive, when the destination is larger than the source on either
// side, or when it would exceed kMaxStretchPixels.
class RowAreaResize {
public:
    RowAreaResize(int sourceWidth, int sourceHeight, int width, int height);
    // The next destination row, width x 3 bytes, valid until the next call.
    const uint8_t* Next(const std::function<const uint8_t*()>& nextRow);

private:
    // The source row of index sourceRowsTaken_ - 1 averaged over the
    // destination's columns, into across_.
    void Across(const uint8_t* source);

    int sourceWidth_;
    int sourceHeight_;
    int width_;
    int height_;
    int y_ = 0;
    int sourceRowsTaken_ = 0;
    // For each destination column: its first source column and the weights
    // of the source columns it covers (adding up to the source width).
    std::vector<int> firstColumn_;
    std::vector<std::size_t> weightStart_;
    std::vector<uint32_t> weights_;
    std::vector<uint64_t> across_;  // width x 3, in units of 1/sourceWidth
    std::vector<uint64_t> sum_;     // width x 3, in units of 1/(sourceWidth x sourceHeight)
    std::vector<uint8_t> row_;
};

// The same over a whole picture in memory.
RgbImage AreaResize(const RgbImage& source, int width, int height);
