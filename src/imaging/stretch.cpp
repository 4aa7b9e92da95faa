// SPDX-License-Identifier: GPL-3.0-or-later
#include "stretch.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

// Scales an RGB picture to any size by nearest-pixel sampling, either from a whole picture in
// memory (StretchPixels) or one destination row at a time from a stream of source rows
// (RowStretch). Both paths map destination column x to source column x * source width / width, and
// rows alike, with truncating integer division, so they pick the same pixels. CheckScaledSize
// holds the size limits that StretchPixels tests inline and RowStretch calls. RowStretch keeps its
// place between calls, so Next gives destination rows top to bottom, at most height of them.
RgbImage StretchPixels(const RgbImage& source, int width, int height)
{
    if (source.Empty())
        throw ImagingError("Cannot stretch an empty picture");
    if (width <= 0 || height <= 0)
        throw ImagingError(UserText(SORTIVA_TEXT("Stretch", "Invalid picture size %1 x %2"),
                                    {std::to_string(width), std::to_string(height)}));
    // Both sides are positive here, so the 64-bit product is exact, where an int product could
    // overflow before the limit test.
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (pixels > kMaxStretchPixels)
        throw ImagingError(UserText(SORTIVA_TEXT("Stretch", "Picture size too large: %1 x %2"),
                                    {std::to_string(width), std::to_string(height)}));
    const std::size_t srcStride = static_cast<std::size_t>(source.Width) * 3;
    // Dividing the buffer size by the row stride, rather than multiplying the stride by the
    // height, keeps the test free of overflow; a buffer longer than needed passes.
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
        // Truncation takes the source column at or left of the exact position: 5 columns to 2 take
        // source columns 0 and 2; 2 columns to 5 take 0, 0, 0, 1, 1.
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
        // previousSourceRow is null for y = 0, so the first row is always built and dstRow -
        // dstStride stays inside the result.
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

void CheckScaledSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        throw ImagingError(UserText(SORTIVA_TEXT("Stretch", "Invalid picture size %1 x %2"),
                                    {std::to_string(width), std::to_string(height)}));
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxStretchPixels)
        throw ImagingError(UserText(SORTIVA_TEXT("Stretch", "Picture size too large: %1 x %2"),
                                    {std::to_string(width), std::to_string(height)}));
}

// Only the column offsets depend on the source width, so it is not kept; row_ is the single
// destination row that every call to Next refills.
RowStretch::RowStretch(int sourceWidth, int sourceHeight, int width, int height)
    : sourceHeight_(sourceHeight), height_(height)
{
    if (sourceWidth <= 0 || sourceHeight <= 0)
        throw ImagingError("Cannot stretch an empty picture");
    CheckScaledSize(width, height);
    columnOffset_.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        columnOffset_[static_cast<std::size_t>(x)] =
            static_cast<std::size_t>(static_cast<uint64_t>(x) * static_cast<uint64_t>(sourceWidth) /
                                     static_cast<uint64_t>(width)) *
            3;
    row_.resize(static_cast<std::size_t>(width) * 3);
}

const uint8_t* RowStretch::Next(const std::function<const uint8_t*()>& nextRow)
{
    if (y_ >= height_)
        throw ImagingError("No more rows to stretch");
    // The source row of this destination row, as StretchPixels takes it;
    // rows in between are read and dropped, a row taken again gives the same
    // destination row.
    const uint64_t sy =
        static_cast<uint64_t>(y_++) * static_cast<uint64_t>(sourceHeight_) / static_cast<uint64_t>(height_);
    // When sourceRowsTaken_ is sy + 1, the last row taken is row sy, already stretched into row_:
    // enlarging 2 rows to 4, destination row 1 maps to source row 0 and returns row_ unchanged.
    if (sourceRow_ != nullptr && static_cast<uint64_t>(sourceRowsTaken_) == sy + 1)
        return row_.data();
    // Reducing 4 rows to 2, destination row 1 maps to source row 2, so nextRow is called twice and
    // source row 1 is dropped; at most sy + 1 calls happen in all.
    while (static_cast<uint64_t>(sourceRowsTaken_) <= sy) {
        sourceRow_ = nextRow();
        ++sourceRowsTaken_;
    }
    for (std::size_t x = 0; x < columnOffset_.size(); ++x)
        std::memcpy(&row_[x * 3], sourceRow_ + columnOffset_[x], 3);
    return row_.data();
}

ScaledSize ScaledSizeFor(int pictureWidth, int pictureHeight, int longSide, int shortSide)
{
    if (pictureWidth > pictureHeight)
        return {longSide, shortSide};
    return {shortSide, longSide};
}
