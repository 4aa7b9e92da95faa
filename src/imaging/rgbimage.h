// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

// A picture as 24-bit RGB: 3 bytes per pixel, rows top to bottom, no padding.
struct RgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;

    bool Empty() const { return Width <= 0 || Height <= 0; }
};

// Any failure of decoding or encoding a picture; the message says what went
// wrong (libjpeg's own text where libjpeg failed).
class ImagingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
