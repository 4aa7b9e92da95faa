// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// JPEG files built to make a decoder spend time and memory on nothing: frames
// far larger than their data, scans by the hundred, pictures cut off half
// way. Strict decoding must refuse each of them cheaply. Used by the decoder
// tests, the benchmark that measures their cost and the fuzzer's seeds.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jpeg_decode.h"
#include "jpeg_encode.h"
#include "jpeg_segments.h"

namespace malformed_jpeg {

struct Case {
    std::string What;
    std::vector<uint8_t> Bytes;
};

// A small gradient, as the project's encoder writes it.
inline std::vector<uint8_t> SmallPicture(bool progressive, int side = 16)
{
    RgbImage image;
    image.Width = image.Height = side;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.Pixels.insert(image.Pixels.end(),
                                {static_cast<uint8_t>(x * 255 / side), static_cast<uint8_t>(y * 255 / side), 90});
    return EncodeJpeg(image, {90, progressive});
}

// Writes width x height into the frame header (baseline or progressive).
inline void SetFrameSize(std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height)
{
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<uint8_t>(height & 0xFF);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<uint8_t>(width & 0xFF);
            return;
        }
    }
}

// A frame header claiming side x side over the data of a 16 x 16 picture,
// without its end of image: under a kilobyte that asks for side^2 x 3 bytes.
inline std::vector<uint8_t> CutShortHugeFrame(uint16_t side = 14000, bool progressive = false)
{
    std::vector<uint8_t> jpeg = SmallPicture(progressive);
    jpeg.resize(jpeg.size() - 2);
    SetFrameSize(jpeg, side, side);
    return jpeg;
}

// A progressive side x side frame with scans scans in all: the encoder's
// own ten, then empty DC refinement scans of the three components.
inline std::vector<uint8_t> ManyScans(int scans, uint16_t side = 4000)
{
    std::vector<uint8_t> jpeg = SmallPicture(true, 8);
    SetFrameSize(jpeg, side, side);
    jpeg.resize(jpeg.size() - 2);  // the end of image comes last
    const uint8_t scan[] = {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x10, 0x00};
    for (int i = CountJpegScans(jpeg.data(), jpeg.size(), scans); i < scans; ++i)
        jpeg.insert(jpeg.end(), std::begin(scan), std::end(scan));
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

// The first half of a file.
inline std::vector<uint8_t> FirstHalf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// The recompression bombs; halfOf is a real picture to cut.
inline std::vector<Case> RecompressionBombs(const std::string& halfOf)
{
    return {
        {"14000 x 14000 frame over 16 x 16 data, cut short", CutShortHugeFrame()},
        {"the same, progressive", CutShortHugeFrame(14000, true)},
        {"4000 x 4000 progressive frame with 101 scans", ManyScans(101)},
        {"progressive file with 5000 scans", ManyScans(5000, 8)},
        {"real picture cut at half its size", FirstHalf(halfOf)},
    };
}

}  // namespace malformed_jpeg
