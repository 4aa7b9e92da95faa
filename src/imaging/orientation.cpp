// SPDX-License-Identifier: GPL-3.0-or-later
#include "orientation.h"

#include <cstddef>
#include <cstring>
#include <utility>

RgbImage TurnUpright(RgbImage picture, int orientation)
{
    if (orientation < 2 || orientation > 8 || picture.Empty())
        return picture;
    const std::size_t w = static_cast<std::size_t>(picture.Width);
    const std::size_t h = static_cast<std::size_t>(picture.Height);
    const bool swaps = orientation >= 5;
    RgbImage turned;
    turned.Width = swaps ? picture.Height : picture.Width;
    turned.Height = swaps ? picture.Width : picture.Height;
    turned.Pixels.resize(w * h * 3);
    const std::size_t outWidth = static_cast<std::size_t>(turned.Width);
    const std::size_t outHeight = static_cast<std::size_t>(turned.Height);
    // For every upright pixel (x, y), the stored pixel it shows.
    for (std::size_t y = 0; y < outHeight; ++y) {
        uint8_t* out = &turned.Pixels[y * outWidth * 3];
        for (std::size_t x = 0; x < outWidth; ++x, out += 3) {
            std::size_t sx = x;
            std::size_t sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3:
                sx = w - 1 - x;
                sy = h - 1 - y;
                break;
            case 4: sy = h - 1 - y; break;
            case 5:
                sx = y;
                sy = x;
                break;
            case 6:
                sx = y;
                sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y;
                sy = h - 1 - x;
                break;
            case 8:
                sx = w - 1 - y;
                sy = x;
                break;
            }
            std::memcpy(out, &picture.Pixels[(sy * w + sx) * 3], 3);
        }
    }
    return turned;
}
