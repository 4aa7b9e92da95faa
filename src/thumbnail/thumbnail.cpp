// SPDX-License-Identifier: GPL-3.0-or-later
#include "thumbnail.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "jpeg_decode.h"
#include "orientation.h"

namespace {

// How large a thumbnail may be: far above what cameras store (160 x 120 to
// 640 x 480), far below what a hostile frame header could ask for.
constexpr uint64_t kMaxThumbnailPixels = 1'000'000;

bool LoadThumbnail(ByteStream& stream, RgbImage& picture, int* orientation)
{
    try {
        std::vector<uint8_t> bytes;
        if (!ReadExifThumbnail(stream, bytes, orientation))
            return false;
        // A thumbnail is only shown whole: cut-off or damaged data is no
        // usable preview.
        JpegDecodeLimits limits = kStrictJpegDecode;
        limits.MaxPixels = kMaxThumbnailPixels;
        RgbImage decoded = DecodeJpeg(bytes.data(), bytes.size(), limits);
        picture = std::move(decoded);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool LoadThumbnailFromStream(ByteStream& stream, RgbImage& picture)
{
    return LoadThumbnail(stream, picture, nullptr);
}

bool LoadExifThumbnail(const std::string& path, RgbImage& picture)
{
    FileByteStream stream(path);
    return LoadThumbnailFromStream(stream, picture);
}

bool LoadUprightThumbnailFromStream(ByteStream& stream, RgbImage& picture)
{
    try {
        int orientation = 1;
        RgbImage stored;
        if (!LoadThumbnail(stream, stored, &orientation))
            return false;
        picture = TurnUpright(std::move(stored), orientation);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool LoadUprightExifThumbnail(const std::string& path, RgbImage& picture)
{
    FileByteStream stream(path);
    return LoadUprightThumbnailFromStream(stream, picture);
}
