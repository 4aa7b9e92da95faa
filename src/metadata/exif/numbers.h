// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Position arithmetic of the reader: 32-bit signed values that wrap around
// as the file format's offsets do, without undefined overflow.
constexpr int32_t AddWrap(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t SubWrap(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

constexpr int32_t MulWrap(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// x rounded to the nearest integer, halves to the even neighbour; values
// outside the 32-bit range are clamped to it, NaN gives 0.
int32_t RoundToInt32(double x);
