// SPDX-License-Identifier: GPL-3.0-or-later
#include "orientation.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Where the upright pixel (x, y) comes from in the stored picture: the
// stored (column, row) of upright (0, 0) and how they change with x and y.
struct Walk {
    std::ptrdiff_t ColumnAt0, RowAt0;          // stored (column, row) of upright (0, 0)
    std::ptrdiff_t ColumnPerX, RowPerX;        // moving one upright column
    std::ptrdiff_t ColumnPerY, RowPerY;        // moving one upright row
};

Walk WalkFor(int orientation, std::ptrdiff_t w, std::ptrdiff_t h)
{
    switch (orientation) {
    case 2: return {w - 1, 0, -1, 0, 0, 1};
    case 3: return {w - 1, h - 1, -1, 0, 0, -1};
    case 4: return {0, h - 1, 1, 0, 0, -1};
    case 5: return {0, 0, 0, 1, 1, 0};
    case 6: return {0, h - 1, 0, -1, 1, 0};
    case 7: return {w - 1, h - 1, 0, -1, -1, 0};
    case 8: return {w - 1, 0, 0, 1, -1, 0};
    default: return {0, 0, 1, 0, 0, 1};
    }
}

template <int kBytes>
void Turn(const uint8_t* from, std::size_t fromStride, const Walk& walk, uint8_t* to, std::size_t toStride,
          int outWidth, int outHeight)
{
    const auto stored = [&](std::ptrdiff_t x, std::ptrdiff_t y) {
        const std::ptrdiff_t column = walk.ColumnAt0 + walk.ColumnPerX * x + walk.ColumnPerY * y;
        const std::ptrdiff_t row = walk.RowAt0 + walk.RowPerX * x + walk.RowPerY * y;
        return from + static_cast<std::ptrdiff_t>(fromStride) * row + column * kBytes;
    };
    // One upright pixel onwards is this many bytes on in the stored rows.
    const std::ptrdiff_t step = walk.ColumnPerX * kBytes + walk.RowPerX * static_cast<std::ptrdiff_t>(fromStride);
    // A quarter turn walks the stored picture down its columns: in tiles, so
    // that the rows it reads stay in the cache.
    const int tile = walk.RowPerX != 0 ? 64 : std::max(outHeight, 1);
    for (int top = 0; top < outHeight; top += tile) {
        const int bottom = std::min(outHeight, top + tile);
        for (int left = 0; left < outWidth; left += (walk.RowPerX != 0 ? tile : outWidth)) {
            const int right = walk.RowPerX != 0 ? std::min(outWidth, left + tile) : outWidth;
            for (int y = top; y < bottom; ++y) {
                const uint8_t* in = stored(left, y);
                uint8_t* out = to + toStride * static_cast<std::size_t>(y) + static_cast<std::size_t>(left) * kBytes;
                for (int x = left; x < right; ++x, in += step, out += kBytes) {
                    std::memcpy(out, in, kBytes);
                }
            }
        }
    }
}

}  // namespace

void TurnPixelsUpright(const uint8_t* from, std::size_t fromStride, int width, int height, int pixelBytes,
                       int orientation, uint8_t* to, std::size_t toStride)
{
    if (width <= 0 || height <= 0)
        return;
    const bool swaps = TurnSwapsSides(orientation);
    const int outWidth = swaps ? height : width;
    const int outHeight = swaps ? width : height;
    const Walk walk = WalkFor(orientation, width, height);
    if (pixelBytes == 4)
        Turn<4>(from, fromStride, walk, to, toStride, outWidth, outHeight);
    else
        Turn<3>(from, fromStride, walk, to, toStride, outWidth, outHeight);
}

RgbImage TurnUpright(RgbImage picture, int orientation)
{
    if (orientation < 2 || orientation > 8 || picture.Empty())
        return picture;
    RgbImage turned;
    const bool swaps = TurnSwapsSides(orientation);
    turned.Width = swaps ? picture.Height : picture.Width;
    turned.Height = swaps ? picture.Width : picture.Height;
    turned.Pixels.resize(picture.Pixels.size());
    TurnPixelsUpright(picture.Pixels.data(), static_cast<std::size_t>(picture.Width) * 3, picture.Width,
                      picture.Height, 3, orientation, turned.Pixels.data(), static_cast<std::size_t>(turned.Width) * 3);
    return turned;
}
