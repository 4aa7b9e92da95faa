// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Frames of a burst made from a real camera picture, for the sharpness
// tests: the picture's pixels (or a crop of them) taken sharp, blurred,
// shaken in one direction, moved and with noise, each encoded as a camera
// would (quality 92).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "jpeg_encode.h"
#include "rgbimage.h"

namespace burst_frames {

// width x height pixels of image from (x, y); clipped to the picture.
inline RgbImage Crop(const RgbImage& image, int x, int y, int width, int height)
{
    x = std::clamp(x, 0, image.Width - 1);
    y = std::clamp(y, 0, image.Height - 1);
    width = std::min(width, image.Width - x);
    height = std::min(height, image.Height - y);
    RgbImage out{width, height, std::vector<uint8_t>(std::size_t(width) * height * 3)};
    for (int row = 0; row < height; ++row)
        std::copy_n(image.Pixels.data() + (std::size_t(y + row) * image.Width + x) * 3, std::size_t(width) * 3,
                    out.Pixels.data() + std::size_t(row) * width * 3);
    return out;
}

// One pass of a 1-D kernel along rows (horizontal) or columns, the edges
// repeated.
inline RgbImage Convolve(const RgbImage& image, const std::vector<float>& kernel, bool horizontal)
{
    RgbImage out{image.Width, image.Height, std::vector<uint8_t>(image.Pixels.size())};
    const int half = static_cast<int>(kernel.size() / 2);
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            float sum[3] = {0, 0, 0};
            for (int k = 0; k < static_cast<int>(kernel.size()); ++k) {
                const int sx = horizontal ? std::clamp(x + k - half, 0, image.Width - 1) : x;
                const int sy = horizontal ? y : std::clamp(y + k - half, 0, image.Height - 1);
                const uint8_t* p = image.Pixels.data() + (std::size_t(sy) * image.Width + sx) * 3;
                for (int c = 0; c < 3; ++c)
                    sum[c] += kernel[std::size_t(k)] * p[c];
            }
            uint8_t* q = out.Pixels.data() + (std::size_t(y) * image.Width + x) * 3;
            for (int c = 0; c < 3; ++c)
                q[c] = static_cast<uint8_t>(std::clamp(std::lround(sum[c]), 0l, 255l));
        }
    }
    return out;
}

// A defocus: a Gaussian of sigma pixels.
inline RgbImage GaussianBlur(const RgbImage& image, double sigma)
{
    const int half = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<float> kernel(std::size_t(2 * half + 1));
    float total = 0;
    for (int i = -half; i <= half; ++i)
        total += kernel[std::size_t(i + half)] = static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
    for (float& k : kernel)
        k /= total;
    return Convolve(Convolve(image, kernel, true), kernel, false);
}

// A shake: the picture smeared over length pixels in one direction.
inline RgbImage MotionBlur(const RgbImage& image, int length, bool horizontal)
{
    return Convolve(image, std::vector<float>(std::size_t(length), 1.0f / length), horizontal);
}

// Sensor noise of about sigma grey levels (a fixed sequence, so the frames
// are the same on every run).
inline RgbImage Noisy(RgbImage image, double sigma, uint32_t seed)
{
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& v : image.Pixels) {
        // The sum of four uniform numbers: near enough to a normal one.
        double n = 0;
        for (int i = 0; i < 4; ++i) {
            state = state * 1664525u + 1013904223u;
            n += (state >> 8) / double(1 << 24) - 0.5;
        }
        v = static_cast<uint8_t>(std::clamp(std::lround(v + n * sigma * std::sqrt(3.0)), 0l, 255l));
    }
    return image;
}

// Keeps the pixels inside the rectangle from sharp, the rest from soft:
// a subject in focus before a background out of it.
inline RgbImage SharpInside(const RgbImage& sharp, const RgbImage& soft, int x, int y, int width, int height)
{
    RgbImage out = soft;
    for (int row = y; row < y + height && row < sharp.Height; ++row)
        std::copy_n(sharp.Pixels.data() + (std::size_t(row) * sharp.Width + x) * 3, std::size_t(width) * 3,
                    out.Pixels.data() + (std::size_t(row) * sharp.Width + x) * 3);
    return out;
}

inline std::string Encoded(const RgbImage& image)
{
    const std::vector<uint8_t> bytes = EncodeJpeg(image, {92, false});
    return {bytes.begin(), bytes.end()};
}

// One labelled frame.
struct Frame {
    std::string Label;
    std::string Jpeg;
};

// A burst cut from base at (x, y), width x height: the sharp frame first,
// then frames blurred by several strengths, shaken in one direction, a
// crop moved by a few pixels (and slightly soft, as a frame taken while the
// camera moved is), and a soft frame with more noise. Every frame has a
// little sensor noise of its own.
inline std::vector<Frame> MakeBurst(const RgbImage& base, int x, int y, int width, int height, bool shakeAcross,
                                    uint32_t seed)
{
    const RgbImage scene = Crop(base, x, y, width, height);
    const auto camera = [&](const RgbImage& frame, double noise = 1.5) { return Encoded(Noisy(frame, noise, ++seed)); };
    std::vector<Frame> frames;
    frames.push_back({"sharp", camera(scene)});
    frames.push_back({"defocus 0.8", camera(GaussianBlur(scene, 0.8))});
    frames.push_back({"defocus 1.5", camera(GaussianBlur(scene, 1.5))});
    frames.push_back({"defocus 3", camera(GaussianBlur(scene, 3.0))});
    frames.push_back({"shake 5", camera(MotionBlur(scene, 5, shakeAcross))});
    frames.push_back({"moved", camera(GaussianBlur(Crop(base, x + 13, y + 7, width, height), 1.0))});
    frames.push_back({"noisy", camera(GaussianBlur(scene, 1.0), 5.0)});
    frames.push_back({"very noisy", camera(GaussianBlur(scene, 1.0), 9.0)});
    return frames;
}

}  // namespace burst_frames
