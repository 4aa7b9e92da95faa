// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "rgbimage.h"

// A width x height picture, black where paint(x, y, pixel) leaves a
// pixel's three bytes alone.
template <class Paint>
RgbImage Painted(int width, int height, Paint paint)
{
    RgbImage image;
    image.Width = width;
    image.Height = height;
    image.Pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            paint(x, y, image.Pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3);
        }
    }
    return image;
}
