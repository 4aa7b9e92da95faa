// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera_segments.h"

#include <cstdint>
#include <cstring>
#include <tuple>

#include "jpeg_decode.h"
#include "orientation.h"

namespace {

constexpr uint8_t ExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr uint8_t IccHeader[] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
constexpr uint16_t OrientationTag = 0x0112;
constexpr uint16_t ShortType = 3;

bool StartsWith(const uint8_t* data, std::size_t size, const uint8_t* prefix, std::size_t length)
{
    return size >= length && std::memcmp(data, prefix, length) == 0;
}

// The TIFF block inside an EXIF segment, read in its own byte order; every
// read is checked against the block's end.
class TiffBlock {
public:
    TiffBlock(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool ReadHeader()
    {
        if (size_ < 8)
            return false;
        if (data_[0] == 'I' && data_[1] == 'I')
            motorola_ = false;
        else if (data_[0] == 'M' && data_[1] == 'M')
            motorola_ = true;
        else
            return false;
        return Get16(2) == 42;
    }
    bool Fits(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
    uint32_t Get16(uint64_t offset) const
    {
        const uint8_t* p = data_ + offset;
        return motorola_ ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
    }
    uint32_t Get32(uint64_t offset) const
    {
        return motorola_ ? (Get16(offset) << 16 | Get16(offset + 2)) : (Get16(offset + 2) << 16 | Get16(offset));
    }
    bool Motorola() const { return motorola_; }

private:
    const uint8_t* data_;
    std::size_t size_;
    bool motorola_ = false;
};

// An image directory is a 16-bit count, 12-byte entries (tag, type, count,
// value or offset), then a 32-bit link. Finds the Orientation entry of the
// first one, a single SHORT held in the entry itself.
void FindOrientation(CameraSegments& segments)
{
    const std::size_t tiffStart = sizeof ExifHeader;
    TiffBlock tiff(segments.Exif.data() + tiffStart, segments.Exif.size() - tiffStart);
    if (!tiff.ReadHeader() || !tiff.Fits(4, 4))
        return;
    const uint64_t directory = tiff.Get32(4);
    if (!tiff.Fits(directory, 2))
        return;
    const uint32_t count = tiff.Get16(directory);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = directory + 2 + uint64_t{i} * 12;
        if (!tiff.Fits(entry, 12))
            return;
        if (tiff.Get16(entry) != OrientationTag)
            continue;
        if (tiff.Get16(entry + 2) != ShortType || tiff.Get32(entry + 4) != 1)
            return;
        const uint32_t value = tiff.Get16(entry + 8);
        segments.OrientationAt = tiffStart + entry + 8;
        segments.Orientation = value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        return;
    }
}

}  // namespace

CameraSegments ReadCameraSegments(const uint8_t* data, std::size_t size)
{
    CameraSegments segments;
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return segments;
    std::size_t pos = 2;
    while (pos + 1 < size) {
        if (data[pos] != 0xFF) {
            ++pos;  // stray bytes between segments, as decoders tolerate
            continue;
        }
        const uint8_t marker = data[pos + 1];
        if (marker == 0xFF) {
            ++pos;  // fill byte
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;  // markers without a length
            continue;
        }
        if (pos + 4 > size)
            break;
        const std::size_t length = data[pos + 2] * 256u + data[pos + 3];
        if (length < 2 || length > size - pos - 2)
            break;
        const uint8_t* payload = data + pos + 4;
        const std::size_t payloadSize = length - 2;
        if (marker == 0xE1 && segments.Exif.empty() &&
            StartsWith(payload, payloadSize, ExifHeader, sizeof ExifHeader)) {
            segments.Exif.assign(payload, payload + payloadSize);
            FindOrientation(segments);
        } else if (marker == 0xE2 && StartsWith(payload, payloadSize, IccHeader, sizeof IccHeader)) {
            segments.Icc.emplace_back(payload, payload + payloadSize);
        }
        pos += 2 + length;
    }
    return segments;
}

std::vector<JpegMarker> CameraSegments::Markers() const
{
    std::vector<JpegMarker> markers;
    if (!Exif.empty())
        markers.push_back({0xE1, Exif});
    for (const std::vector<uint8_t>& chunk : Icc)
        markers.push_back({0xE2, chunk});
    return markers;
}

void CameraSegments::MarkUpright()
{
    if (OrientationAt == 0)
        return;
    const bool motorola = Exif[sizeof ExifHeader] == 'M';
    Exif[OrientationAt] = motorola ? 0 : 1;
    Exif[OrientationAt + 1] = motorola ? 1 : 0;
    Orientation = 1;
}

namespace {

// Writes a 16- or 32-bit value at offset of the TIFF block that starts at
// block, in the block's byte order; the caller checked that it fits.
void Put16(uint8_t* block, bool motorola, uint64_t offset, uint32_t value)
{
    uint8_t* p = block + offset;
    p[motorola ? 0 : 1] = static_cast<uint8_t>(value >> 8);
    p[motorola ? 1 : 0] = static_cast<uint8_t>(value);
}

void Put32(uint8_t* block, bool motorola, uint64_t offset, uint32_t value)
{
    Put16(block, motorola, offset + (motorola ? 0 : 2), value >> 16);
    Put16(block, motorola, offset + (motorola ? 2 : 0), value & 0xFFFF);
}

// The most data a JPEG segment holds: its 16-bit length counts itself.
constexpr std::size_t MaxSegmentData = 65533;
// As the thumbnail extractor: far above what cameras store, far below what
// a hostile frame header could ask for.
constexpr uint64_t MaxThumbnailPixels = 1'000'000;

constexpr uint16_t ImageWidthTag = 0x0100;
constexpr uint16_t ImageLengthTag = 0x0101;
constexpr uint16_t ThumbnailOffsetTag = 0x0201;
constexpr uint16_t ThumbnailLengthTag = 0x0202;
constexpr uint16_t LongType = 4;

}  // namespace

CameraSegments::ThumbnailTurn CameraSegments::TurnThumbnail()
{
    const std::size_t tiffStart = sizeof ExifHeader;
    if (Orientation == 1 || Exif.size() < tiffStart)
        return ThumbnailTurn::None;
    TiffBlock tiff(Exif.data() + tiffStart, Exif.size() - tiffStart);
    if (!tiff.ReadHeader() || !tiff.Fits(4, 4))
        return ThumbnailTurn::None;
    const bool motorola = tiff.Motorola();
    const uint64_t ifd0 = tiff.Get32(4);
    if (!tiff.Fits(ifd0, 2))
        return ThumbnailTurn::None;
    // IFD0's link to IFD1, the thumbnail's directory.
    const uint64_t link = ifd0 + 2 + uint64_t{tiff.Get16(ifd0)} * 12;
    if (!tiff.Fits(link, 4))
        return ThumbnailTurn::None;
    const uint64_t ifd1 = tiff.Get32(link);
    if (ifd1 == 0)
        return ThumbnailTurn::None;
    const auto drop = [&] {
        Put32(Exif.data() + tiffStart, motorola, link, 0);
        return ThumbnailTurn::Dropped;
    };
    if (!tiff.Fits(ifd1, 2))
        return drop();

    // Where IFD1's values stand: the thumbnail's offset and length (LONG),
    // and its width and height should the directory give them.
    uint64_t offsetAt = 0, lengthAt = 0, widthAt = 0, heightAt = 0;
    uint32_t widthType = 0, heightType = 0;
    const uint32_t count = tiff.Get16(ifd1);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = ifd1 + 2 + uint64_t{i} * 12;
        if (!tiff.Fits(entry, 12))
            return drop();
        const uint32_t tag = tiff.Get16(entry);
        const uint32_t type = tiff.Get16(entry + 2);
        const bool single = tiff.Get32(entry + 4) == 1;
        if (tag == ThumbnailOffsetTag && type == LongType && single)
            offsetAt = entry + 8;
        else if (tag == ThumbnailLengthTag && type == LongType && single)
            lengthAt = entry + 8;
        else if (tag == ImageWidthTag && (type == ShortType || type == LongType) && single)
            widthAt = entry + 8, widthType = type;
        else if (tag == ImageLengthTag && (type == ShortType || type == LongType) && single)
            heightAt = entry + 8, heightType = type;
    }
    if (offsetAt == 0 || lengthAt == 0)
        return drop();
    const uint64_t offset = tiff.Get32(offsetAt);
    const uint64_t length = tiff.Get32(lengthAt);
    if (length == 0 || !tiff.Fits(offset, length))
        return drop();

    std::vector<uint8_t> turned;
    int width = 0, height = 0;
    try {
        JpegDecodeLimits limits = StrictJpegDecode;
        limits.MaxPixels = MaxThumbnailPixels;
        RgbImage upright = TurnUpright(DecodeJpeg(Exif.data() + tiffStart + offset, length, limits), Orientation);
        width = upright.Width;
        height = upright.Height;
        turned = EncodeJpeg(upright, ScaleSettings);
    } catch (const ImagingError&) {
        return drop();
    }
    // The old thumbnail at the block's end is replaced there; one elsewhere
    // is cleared and the new one follows the block, at an even offset.
    const uint64_t tiffSize = Exif.size() - tiffStart;
    const bool atEnd = offset + length == tiffSize;
    const uint64_t newOffset = atEnd ? offset : tiffSize + (tiffSize & 1);
    if (tiffStart + newOffset + turned.size() > MaxSegmentData || newOffset + turned.size() > UINT32_MAX)
        return drop();
    if (!atEnd)
        std::memset(Exif.data() + tiffStart + offset, 0, length);
    Exif.resize(tiffStart + newOffset);
    Exif.insert(Exif.end(), turned.begin(), turned.end());
    uint8_t* block = Exif.data() + tiffStart;
    Put32(block, motorola, offsetAt, static_cast<uint32_t>(newOffset));
    Put32(block, motorola, lengthAt, static_cast<uint32_t>(turned.size()));
    for (const auto& [at, type, value] : {std::tuple{widthAt, widthType, width}, {heightAt, heightType, height}}) {
        if (at == 0)
            continue;
        if (type == ShortType)
            Put16(block, motorola, at, static_cast<uint32_t>(value));
        else
            Put32(block, motorola, at, static_cast<uint32_t>(value));
    }
    return ThumbnailTurn::Turned;
}
