// SPDX-License-Identifier: GPL-3.0-or-later
#include "exif/endind.h"

#include <algorithm>

namespace {

// True when the count bytes from 1-based position pos all lie inside a buffer
// of size bytes. Computed in 64 bits so that no position can overflow.
bool InRange(int32_t pos, int count, std::size_t size)
{
    const int64_t first = pos;
    return first >= 1 && first - 1 + count <= static_cast<int64_t>(size);
}

// The byte at pos, zero past the end of b.
uint32_t Byte(std::string_view b, int32_t pos)
{
    const auto at = static_cast<std::size_t>(pos) - 1;
    return at < b.size() ? static_cast<unsigned char>(b[at]) : 0;
}

}  // namespace

void ThrowReadOutside(int64_t pos)
{
    throw DecodeFailure("Read outside the data at position " + std::to_string(pos));
}

uint16_t tEndInd::Get16(int32_t pos) const
{
    if (!InRange(pos, 2, std::max(Extent, Buffer.size())))
        ThrowReadOutside(pos);
    const uint32_t a = Byte(Buffer, pos), b = Byte(Buffer, pos + 1);
    return static_cast<uint16_t>(BigEndian ? (a << 8) | b : (b << 8) | a);
}

int32_t tEndInd::Get32(int32_t pos) const
{
    if (!InRange(pos, 4, std::max(Extent, Buffer.size())))
        ThrowReadOutside(pos);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t at = BigEndian ? pos + i : pos + 3 - i;
        v = (v << 8) | Byte(Buffer, at);
    }
    return static_cast<int32_t>(v);
}

std::size_t LengthAt(std::string_view data, int64_t pos, int64_t size, std::size_t extent)
{
    const auto length = static_cast<int64_t>(std::max(extent, data.size()));
    if (size <= 0 || pos < 1 || pos > length)
        return 0;
    return static_cast<std::size_t>(std::min(size, length - pos + 1));
}

std::string BytesAt(std::string_view data, int64_t pos, int64_t size, std::size_t extent)
{
    const auto count = static_cast<int64_t>(LengthAt(data, pos, size, extent));
    std::string bytes(static_cast<std::size_t>(count), '\0');
    const auto stored = static_cast<int64_t>(data.size());
    if (count > 0 && pos <= stored)
        data.copy(bytes.data(), static_cast<std::size_t>(std::min(count, stored - pos + 1)),
                  static_cast<std::size_t>(pos - 1));
    return bytes;
}
