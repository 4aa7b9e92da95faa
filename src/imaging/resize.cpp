// SPDX-License-Identifier: GPL-3.0-or-later
#include "resize.h"

#include <algorithm>
#include <string>

#include "stretch.h"

namespace {

// n x a / b rounded to the nearest integer, halves up; a, b, n positive and
// below 2^31, so the products fit in 64 bits.
int64_t RoundedRatio(int64_t n, int64_t a, int64_t b)
{
    return (2 * n * a + b) / (2 * b);
}

void CheckSizes(int sourceWidth, int sourceHeight, int width, int height)
{
    if (sourceWidth <= 0 || sourceHeight <= 0)
        throw ImagingError("Cannot resize an empty picture");
    CheckScaledSize(width, height);
    if (width > sourceWidth || height > sourceHeight)
        throw ImagingError("Area averaging only makes a picture smaller");
}

}  // namespace

FittedSize FitIntoBox(int pictureWidth, int pictureHeight, int a, int b)
{
    if (pictureWidth <= 0 || pictureHeight <= 0 || a <= 0 || b <= 0)
        return {pictureWidth, pictureHeight};
    const int64_t longLimit = std::max(a, b);
    const int64_t shortLimit = std::min(a, b);
    const bool landscape = pictureWidth > pictureHeight;
    const int64_t maxWidth = landscape ? longLimit : shortLimit;
    const int64_t maxHeight = landscape ? shortLimit : longLimit;
    if (pictureWidth <= maxWidth && pictureHeight <= maxHeight)
        return {pictureWidth, pictureHeight};
    // The side with the smaller ratio limit / side meets its limit; the
    // cross products compare the ratios exactly.
    if (maxWidth * pictureHeight <= maxHeight * pictureWidth) {
        const int64_t height = std::max<int64_t>(1, RoundedRatio(pictureHeight, maxWidth, pictureWidth));
        return {static_cast<int>(maxWidth), static_cast<int>(std::min<int64_t>(height, maxHeight))};
    }
    const int64_t width = std::max<int64_t>(1, RoundedRatio(pictureWidth, maxHeight, pictureHeight));
    return {static_cast<int>(std::min<int64_t>(width, maxWidth)), static_cast<int>(maxHeight)};
}

RowAreaResize::RowAreaResize(int sourceWidth, int sourceHeight, int width, int height)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), width_(width), height_(height)
{
    CheckSizes(sourceWidth, sourceHeight, width, height);
    // In units where a source column is width long and a destination column
    // sourceWidth long, destination column x covers [x sw, (x+1) sw) and
    // source column i covers [i w, (i+1) w); the weight of i in x is the
    // length of the overlap.
    const int64_t sw = sourceWidth;
    const int64_t w = width;
    firstColumn_.resize(static_cast<std::size_t>(width));
    weightStart_.resize(static_cast<std::size_t>(width) + 1);
    for (int64_t x = 0; x < w; ++x) {
        const int64_t from = x * sw;
        const int64_t to = (x + 1) * sw;
        const int64_t first = from / w;
        firstColumn_[static_cast<std::size_t>(x)] = static_cast<int>(first);
        weightStart_[static_cast<std::size_t>(x)] = weights_.size();
        for (int64_t i = first; i * w < to; ++i) {
            const int64_t overlap = std::min(to, (i + 1) * w) - std::max(from, i * w);
            weights_.push_back(static_cast<uint32_t>(overlap));
        }
    }
    weightStart_.back() = weights_.size();
    across_.resize(static_cast<std::size_t>(width) * 3);
    sum_.resize(static_cast<std::size_t>(width) * 3);
    row_.resize(static_cast<std::size_t>(width) * 3);
}

void RowAreaResize::Across(const uint8_t* source)
{
    for (std::size_t x = 0; x < firstColumn_.size(); ++x) {
        const uint8_t* p = source + static_cast<std::size_t>(firstColumn_[x]) * 3;
        uint64_t r = 0, g = 0, b = 0;
        for (std::size_t k = weightStart_[x]; k < weightStart_[x + 1]; ++k, p += 3) {
            r += uint64_t{weights_[k]} * p[0];
            g += uint64_t{weights_[k]} * p[1];
            b += uint64_t{weights_[k]} * p[2];
        }
        across_[x * 3] = r;
        across_[x * 3 + 1] = g;
        across_[x * 3 + 2] = b;
    }
}

const uint8_t* RowAreaResize::Next(const std::function<const uint8_t*()>& nextRow)
{
    if (y_ >= height_)
        throw ImagingError("No more rows to resize");
    // Rows alike: destination row y covers [y sh, (y+1) sh), source row j
    // covers [j h, (j+1) h). A source row on the border between two
    // destination rows was averaged across already for the row before.
    const int64_t sh = sourceHeight_;
    const int64_t h = height_;
    const int64_t from = y_ * sh;
    const int64_t to = (y_ + 1) * sh;
    std::fill(sum_.begin(), sum_.end(), 0);
    for (int64_t j = from / h; j * h < to; ++j) {
        if (j >= sourceRowsTaken_) {
            Across(nextRow());
            ++sourceRowsTaken_;
        }
        const uint64_t weight = static_cast<uint64_t>(std::min(to, (j + 1) * h) - std::max(from, j * h));
        for (std::size_t k = 0; k < sum_.size(); ++k)
            sum_[k] += weight * across_[k];
    }
    ++y_;
    // The weights of the rows add up to sourceHeight, those of the columns
    // to sourceWidth.
    const uint64_t total = static_cast<uint64_t>(sourceWidth_) * static_cast<uint64_t>(sourceHeight_);
    for (std::size_t k = 0; k < sum_.size(); ++k)
        row_[k] = static_cast<uint8_t>((sum_[k] + total / 2) / total);
    return row_.data();
}

RgbImage AreaResize(const RgbImage& source, int width, int height)
{
    if (source.Empty())
        throw ImagingError("Cannot resize an empty picture");
    const std::size_t stride = static_cast<std::size_t>(source.Width) * 3;
    if (source.Pixels.size() / stride < static_cast<std::size_t>(source.Height))
        throw ImagingError("Pixel buffer smaller than the picture");
    RowAreaResize resize(source.Width, source.Height, width, height);
    RgbImage result;
    result.Width = width;
    result.Height = height;
    result.Pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    int taken = 0;
    const std::function<const uint8_t*()> next = [&] { return source.Pixels.data() + stride * taken++; };
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = resize.Next(next);
        result.Pixels.insert(result.Pixels.end(), row, row + static_cast<std::size_t>(width) * 3);
    }
    return result;
}
