// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "rgbimage.h"

// Most pixels a stretched picture may have; larger sizes are refused instead
// of allocating gigabytes for a mistyped field.
inline constexpr uint64_t kMaxStretchPixels = 200'000'000;

// Throws ImagingError "Invalid picture size W x H" for a side below 1 and
// "Picture size too large: W x H" past kMaxStretchPixels: the sizes a
// stretch or a resize may make.
void CheckScaledSize(int width, int height);

// Stretches a picture over width x height without keeping its aspect ratio,
// by dropping or repeating whole pixels (no blending): destination column x
// takes source column x * source width / width, rows alike.
// Throws ImagingError when the source is empty, a size is not positive, or
// the result would exceed kMaxStretchPixels.
RgbImage StretchPixels(const RgbImage& source, int width, int height);

// The same stretch made one destination row at a time from source rows
// taken in order, so that neither picture need be in memory whole: the
// source rows come from nextRow (source width x 3 bytes each, at most the
// source height calls). Throws ImagingError as StretchPixels does.
class RowStretch {
public:
    RowStretch(int sourceWidth, int sourceHeight, int width, int height);
    // The next destination row, width x 3 bytes, valid until the next call.
    const uint8_t* Next(const std::function<const uint8_t*()>& nextRow);

private:
    int sourceHeight_;
    int height_;
    int y_ = 0;
    int sourceRowsTaken_ = 0;
    const uint8_t* sourceRow_ = nullptr;
    std::vector<std::size_t> columnOffset_;
    std::vector<uint8_t> row_;
};

// The size a picture is scaled to from the two size fields: a landscape
// picture (wider than high) gets longSide wide and shortSide high; a portrait
// or square picture gets shortSide wide and longSide high.
struct ScaledSize {
    int Width;
    int Height;
};
ScaledSize ScaledSizeFor(int pictureWidth, int pictureHeight, int longSide, int shortSide);
