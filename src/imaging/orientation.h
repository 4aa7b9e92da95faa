// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "rgbimage.h"

// Turns a picture as stored into the picture as it is meant to be seen, for
// an EXIF orientation code: 2 mirrored left to right, 3 turned half round,
// 4 mirrored top to bottom, 5 mirrored along the main diagonal, 6 to be
// turned a quarter clockwise, 7 mirrored along the other diagonal, 8 to be
// turned a quarter anticlockwise. Codes 5 to 8 swap width and height. Code 1
// and codes outside 1..8 return the picture unchanged.
RgbImage TurnUpright(RgbImage picture, int orientation);

// The one walk behind every turn: the rows of a picture of width x height
// pixels of pixelBytes bytes each (3 or 4), from rows `from` (stride
// fromStride) into rows `to` (stride toStride), which hold the picture
// upright (width and height swapped for codes 5 to 8). Code 1 and unknown
// codes copy. The pictures must not overlap.
void TurnPixelsUpright(const uint8_t* from, std::size_t fromStride, int width, int height, int pixelBytes,
                       int orientation, uint8_t* to, std::size_t toStride);

// Whether the code swaps width and height (5 to 8).
inline bool TurnSwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}
