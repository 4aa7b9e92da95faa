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
// repeated. Written with plain pointers and the clamping out of the inner
// loop, so that it stays quick in the sanitizers' unoptimized builds.
inline RgbImage Convolve(const RgbImage& image, const std::vector<float>& kernel, bool horizontal)
{
    RgbImage out{image.Width, image.Height, std::vector<uint8_t>(image.Pixels.size())};
    const int taps = static_cast<int>(kernel.size());
    const int half = taps / 2;
    const float* k = kernel.data();
    const int length = horizontal ? image.Width : image.Height;  // along the kernel
    const int lines = horizontal ? image.Height : image.Width;
    const std::ptrdiff_t step = horizontal ? 3 : std::ptrdiff_t(image.Width) * 3;  // next pixel along
    const std::ptrdiff_t lineStep = horizontal ? std::ptrdiff_t(image.Width) * 3 : 3;
    // The source index of each tap at each place, edges repeated.
    std::vector<int> index(std::size_t(length) * taps);
    for (int at = 0; at < length; ++at)
        for (int t = 0; t < taps; ++t)
            index[std::size_t(at) * taps + t] = std::clamp(at + t - half, 0, length - 1);
    const int* idx = index.data();
    for (int line = 0; line < lines; ++line) {
        const uint8_t* src = image.Pixels.data() + line * lineStep;
        uint8_t* dst = out.Pixels.data() + line * lineStep;
        for (int at = 0; at < length; ++at) {
            float r = 0, g = 0, b = 0;
            const int* taps0 = idx + std::size_t(at) * taps;
            for (int t = 0; t < taps; ++t) {
                const uint8_t* p = src + taps0[t] * step;
                r += k[t] * p[0];
                g += k[t] * p[1];
                b += k[t] * p[2];
            }
            uint8_t* q = dst + at * step;
            q[0] = static_cast<uint8_t>(std::clamp(r + 0.5f, 0.0f, 255.0f));
            q[1] = static_cast<uint8_t>(std::clamp(g + 0.5f, 0.0f, 255.0f));
            q[2] = static_cast<uint8_t>(std::clamp(b + 0.5f, 0.0f, 255.0f));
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
