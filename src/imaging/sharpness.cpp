// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharpness.h"

#include <algorithm>
#include <cmath>

#include "file_bytes.h"

namespace {

// Rec. 601 luma in 8-bit fixed point; the weights add up to 256.
inline int Luma(const uint8_t* rgb)
{
    return (77 * rgb[0] + 150 * rgb[1] + 29 * rgb[2]) >> 8;
}

}  // namespace

SharpnessMeasure MeasureSharpness(const RgbImage& image)
{
    SharpnessMeasure m;
    m.Width = image.Width;
    m.Height = image.Height;
    if (image.Width < 3 || image.Height < 3 ||
        image.Pixels.size() < std::size_t(image.Width) * std::size_t(image.Height) * 3)
        return m;
    const int w = image.Width;
    const int h = image.Height;

    // Square tiles: kSharpnessTilesAcross along the long side.
    const int tile = std::max(2, (std::max(w, h) + kSharpnessTilesAcross - 1) / kSharpnessTilesAcross);
    m.Columns = std::max(1, w / tile);
    m.Rows = std::max(1, h / tile);
    // The last column and row take the pixels left over.
    const auto tileOf = [&](int at, int count) { return std::min(at / tile, count - 1); };

    std::vector<double> sums(std::size_t(m.Columns) * m.Rows, 0.0);
    std::vector<uint32_t> counts(sums.size(), 0);

    // Three rows of luminance at a time: above, this, below. The energy of
    // a pixel is the square of its Sobel gradient (over 16, so that a step
    // of one grey level gives about one), made in its separable form: the
    // column sums and differences of the three rows first (smooth[x] =
    // above + 2 here + below, rise[x] = below - above), then across, so
    // that every loop is a plain pass over a row.
    std::vector<int16_t> rows[3];
    for (auto& r : rows)
        r.resize(std::size_t(w));
    std::vector<int16_t> smoothRow(static_cast<std::size_t>(w)), riseRow(static_cast<std::size_t>(w));
    std::vector<int32_t> energyRow(static_cast<std::size_t>(w));
    const auto lumaRow = [&](int y, int16_t* __restrict out) {
        const uint8_t* __restrict p = image.Pixels.data() + std::size_t(y) * std::size_t(w) * 3;
        for (int x = 0; x < w; ++x)
            out[x] = static_cast<int16_t>(Luma(p + 3 * x));
    };
    lumaRow(0, rows[0].data());
    lumaRow(1, rows[1].data());
    for (int y = 1; y + 1 < h; ++y) {
        const int16_t* __restrict above = rows[(y - 1) % 3].data();
        const int16_t* __restrict here = rows[y % 3].data();
        int16_t* __restrict below = rows[(y + 1) % 3].data();
        lumaRow(y + 1, below);
        int16_t* __restrict smooth = smoothRow.data();
        int16_t* __restrict rise = riseRow.data();
        for (int x = 0; x < w; ++x) {
            smooth[x] = static_cast<int16_t>(above[x] + 2 * here[x] + below[x]);
            rise[x] = static_cast<int16_t>(below[x] - above[x]);
        }
        // The border pixels have no eight neighbours and are left out.
        int32_t* __restrict energy = energyRow.data();
        for (int x = 1; x + 1 < w; ++x) {
            const int32_t gx = smooth[x + 1] - smooth[x - 1];
            const int32_t gy = rise[x - 1] + 2 * rise[x] + rise[x + 1];
            energy[x] = gx * gx + gy * gy;  // at most 2 x 1020 squared
        }
        for (int column = 0; column < m.Columns; ++column) {
            const int from = std::max(1, column * tile);
            const int to = column + 1 == m.Columns ? w - 1 : std::min(w - 1, (column + 1) * tile);
            int64_t sum = 0;
            for (int x = from; x < to; ++x)
                sum += energy[x];
            const std::size_t at = std::size_t(tileOf(y, m.Rows)) * std::size_t(m.Columns) + std::size_t(column);
            sums[at] += double(sum) / 16;
            counts[at] += static_cast<uint32_t>(std::max(0, to - from));
        }
    }

    m.TileEnergy.resize(sums.size());
    for (std::size_t i = 0; i < sums.size(); ++i)
        m.TileEnergy[i] = counts[i] > 0 ? static_cast<float>(sums[i] / counts[i]) : 0.0f;

    std::vector<float> sorted = m.TileEnergy;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    const std::size_t n = sorted.size();
    const std::size_t upper = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(n * kSharpnessUpperShare)));
    double upperMean = 0;
    for (std::size_t i = 0; i < upper; ++i)
        upperMean += sorted[i];
    upperMean /= double(upper);
    // The quantile kSharpnessFloorShare from the bottom.
    const std::size_t floorAt =
        std::min(n - 1, n - 1 - static_cast<std::size_t>(std::floor(double(n - 1) * kSharpnessFloorShare)));
    const double floor = sorted[floorAt];
    m.Score = std::sqrt(std::max(0.0, upperMean - floor));
    return m;
}

int SharpnessDecodeEighths(int width, int height)
{
    const int64_t longSide = std::max(width, height);
    for (int eighths = 1; eighths < 8; ++eighths) {
        // libjpeg's output size: the scaled size rounded up.
        if ((longSide * eighths + 7) / 8 >= kSharpnessLongSide)
            return eighths;
    }
    return 8;
}

SharpnessMeasure MeasureJpegSharpness(const uint8_t* data, std::size_t size, const JpegDecodeLimits& limits)
{
    const JpegSize frame = ReadJpegSize(data, size);
    const int eighths = SharpnessDecodeEighths(frame.Width, frame.Height);
    // DecodeJpegReduced takes the smallest scale that covers the size asked.
    const int minWidth = static_cast<int>((int64_t(frame.Width) * eighths + 7) / 8);
    const int minHeight = static_cast<int>((int64_t(frame.Height) * eighths + 7) / 8);
    return MeasureSharpness(DecodeJpegReduced(data, size, minWidth, minHeight, limits));
}

SharpnessMeasure MeasureJpegFileSharpness(const std::string& path, uint64_t maxBytes, const JpegDecodeLimits& limits)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path, maxBytes);
    return MeasureJpegSharpness(bytes.data(), bytes.size(), limits);
}
