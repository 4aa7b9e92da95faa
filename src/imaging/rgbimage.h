// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "user_text.h"

// A picture as 24-bit RGB: 3 bytes per pixel, rows top to bottom, no padding.
struct RgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;

    bool Empty() const { return Width <= 0 || Height <= 0; }
};

// Any failure of decoding or encoding a picture; the message says what went
// wrong (libjpeg's own text where libjpeg failed).
class ImagingError : public UserTextError {
public:
    using UserTextError::UserTextError;
};

// A way to give up a long decode or encode from outside: asked between
// groups of rows and between libjpeg's passes over the picture, so that even
// one huge picture ends soon after the ask. A plain function and its context,
// so that the limits that carry it stay constant expressions.
struct ImagingStop {
    bool (*Requested)(void* context) = nullptr;
    void* Context = nullptr;

    bool operator()() const { return Requested != nullptr && Requested(Context); }
};

// A decode or encode given up because its ImagingStop asked.
class ImagingStopped : public ImagingError {
public:
    ImagingStopped() : ImagingError("stopped") {}
};
