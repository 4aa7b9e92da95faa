// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "rgbimage.h"

// Most pixels a stretched picture may have; larger sizes are refused instead
// of allocating gigabytes for a mistyped field.
inline constexpr uint64_t MaxStretchPixels = 200'000'000;

// Stretches a picture over width x height without keeping its aspect ratio,
// by dropping or repeating whole pixels (no blending): destination column x
// takes source column x * source width / width, rows alike.
// Throws ImagingError when the source is empty, a size is not positive, or
// the result would exceed MaxStretchPixels.
RgbImage StretchPixels(const RgbImage& source, int width, int height);

// The size a picture is scaled to from the two size fields: a landscape
// picture (wider than high) gets longSide wide and shortSide high; a portrait
// or square picture gets shortSide wide and longSide high.
struct ScaledSize {
    int Width;
    int Height;
};
ScaledSize ScaledSizeFor(int pictureWidth, int pictureHeight, int longSide, int shortSide);
