// SPDX-License-Identifier: GPL-3.0-or-later
#include "stretch.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

RgbImage StretchPixels(const RgbImage& source, int width, int height)
{
    if (source.Empty())
        throw ImagingError("Cannot stretch an empty picture");
    if (width <= 0 || height <= 0)
        throw ImagingError("Invalid picture size " + std::to_string(width) + " x " + std::to_string(height));
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (pixels > MaxStretchPixels)
        throw ImagingError("Picture size too large: " + std::to_string(width) + " x " + std::to_string(height));
    const std::size_t srcStride = static_cast<std::size_t>(source.Width) * 3;
    if (source.Pixels.size() / srcStride < static_cast<std::size_t>(source.Height))
        throw ImagingError("Pixel buffer smaller than the picture");

    RgbImage result;
    result.Width = width;
    result.Height = height;
    result.Pixels.resize(static_cast<std::size_t>(pixels) * 3);

    // Source column of every destination column, computed once; the products
    // fit in 64 bits because both factors are below 2^31.
    std::vector<std::size_t> columnOffset(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const uint64_t sx =
            static_cast<uint64_t>(x) * static_cast<uint64_t>(source.Width) / static_cast<uint64_t>(width);
        columnOffset[static_cast<std::size_t>(x)] = static_cast<std::size_t>(sx) * 3;
    }

    const std::size_t dstStride = static_cast<std::size_t>(width) * 3;
    const uint8_t* previousSourceRow = nullptr;
    for (int y = 0; y < height; ++y) {
        const uint64_t sy =
            static_cast<uint64_t>(y) * static_cast<uint64_t>(source.Height) / static_cast<uint64_t>(height);
        const uint8_t* srcRow = source.Pixels.data() + static_cast<std::size_t>(sy) * srcStride;
        uint8_t* dstRow = result.Pixels.data() + static_cast<std::size_t>(y) * dstStride;
        if (srcRow == previousSourceRow) {
            // A repeated source row gives the same destination row as before.
            std::memcpy(dstRow, dstRow - dstStride, dstStride);
            continue;
        }
        for (std::size_t x = 0; x < columnOffset.size(); ++x) {
            const uint8_t* p = srcRow + columnOffset[x];
            dstRow[x * 3] = p[0];
            dstRow[x * 3 + 1] = p[1];
            dstRow[x * 3 + 2] = p[2];
        }
        previousSourceRow = srcRow;
    }
    return result;
}

ScaledSize ScaledSizeFor(int pictureWidth, int pictureHeight, int longSide, int shortSide)
{
    if (pictureWidth > pictureHeight)
        return {longSide, shortSide};
    return {shortSide, longSide};
}
