// SPDX-License-Identifier: GPL-3.0-or-later
#include "exif_thumbnail.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "jpeg_segments.h"
#include "tiff_directory.h"

namespace {

constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kTagThumbnailOffset = 0x0201;
constexpr uint16_t kTagThumbnailLength = 0x0202;
constexpr uint32_t kMaxIfd1Offset = 0xFFFF;

// The thumbnail walk's rules: a marker is exactly 0xFF and its code, every
// marker but the end of image carries a length, and a segment cut short by
// the end of the file is still looked into as far as the file goes.
constexpr JpegWalkRules kThumbnailRules{MarkerPrefix::Strict, MarkerLengths::AllButEndOfImage,
                                        CutShortSegments::Deliver};

template <std::size_t N>
void ReadBytes(ByteStream& stream, uint8_t (&bytes)[N])
{
    stream.Read(bytes, N);
}

// An EXIF segment's payload as far as the file holds it. Needs() answers for
// a run of bytes: false when it reaches past the segment's declared end (no
// thumbnail), StreamReadError when the segment does but the file ended.
class ExifPayload {
public:
    ExifPayload(ByteStream& stream, const JpegSegment& segment) : declared_(segment.PayloadSize())
    {
        stream.AllowReadAhead(segment.End());
        bytes_.resize(declared_);
        bytes_.resize(stream.ReadUpTo(bytes_.data(), bytes_.size()));
    }

    bool Declares(uint64_t at, uint64_t length) const { return at <= declared_ && length <= declared_ - at; }
    bool Needs(uint64_t at, uint64_t length) const
    {
        if (!Declares(at, length))
            return false;
        if (at + length > bytes_.size())
            throw StreamReadError();
        return true;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::size_t declared_;
    std::vector<uint8_t> bytes_;
};

}  // namespace

uint16_t ReadWordBE(ByteStream& stream)
{
    uint8_t b[2];
    ReadBytes(stream, b);
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

uint16_t ReadWordLE(ByteStream& stream)
{
    uint8_t b[2];
    ReadBytes(stream, b);
    return static_cast<uint16_t>(b[1] << 8 | b[0]);
}

uint32_t ReadLongBE(ByteStream& stream)
{
    uint8_t b[4];
    ReadBytes(stream, b);
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

uint32_t ReadLongLE(ByteStream& stream)
{
    uint8_t b[4];
    ReadBytes(stream, b);
    return uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0];
}

uint32_t FindExifThumbnail(ByteStream& stream, int* orientation)
{
    // Both survive from one EXIF segment to the next: a later segment may
    // complete what an earlier one started.
    uint32_t thumbOffset = 0;
    uint32_t thumbLength = 0;

    JpegSegmentWalker walker(stream, kThumbnailRules);
    while (const std::optional<JpegSegment> segment = walker.Next()) {
        if (segment->Marker != kMarkerApp1 || segment->PayloadSize() < kExifIdentifierSize + 8)
            continue;
        // Everything the EXIF walk reads lies inside this segment: the
        // directories and the thumbnail. A structure that reaches past it is
        // no thumbnail, so the reads never go further than the segment.
        const ExifPayload payload(stream, *segment);
        payload.Needs(0, kExifIdentifierSize);
        if (!IsExifPayload(payload.Bytes().data(), payload.Bytes().size(), ExifIdentifier::AnyCase))
            continue;
        // TIFF offsets count from the first byte of the TIFF header.
        constexpr uint64_t kBase = kExifIdentifierSize;
        payload.Needs(kBase, 8);
        TiffBlock tiff(payload.Bytes().data() + kBase, payload.Bytes().size() - kBase);
        if (!tiff.ReadHeader(TiffMagic::Ignored))
            return 0;
        const uint64_t ifd0 = tiff.FirstDirectory();

        // IFD0's link leads to IFD1, the thumbnail directory.
        if (!payload.Needs(kBase + ifd0, 2))
            return 0;
        const uint16_t ifd0Entries = *tiff.EntryCount(ifd0);
        if (orientation != nullptr) {
            *orientation = 1;
            for (uint16_t i = 0; i < ifd0Entries; ++i) {
                if (!payload.Needs(kBase + ifd0 + 2 + i * kTiffEntrySize, kTiffEntrySize))
                    return 0;
                const TiffEntry entry = *tiff.Entry(ifd0, i);
                const uint16_t value = entry.ShortValue(tiff.BigEndian());
                if (entry.Tag == kTagOrientation && entry.Type == kTiffTypeShort && entry.Count == 1 && value >= 1 &&
                    value <= 8)
                    *orientation = value;
            }
        }
        if (!payload.Needs(kBase + ifd0 + 2 + ifd0Entries * kTiffEntrySize, 4))
            return 0;
        const uint32_t ifd1 = *tiff.Link(ifd0, ifd0Entries);
        if (ifd1 == 0 || ifd1 > kMaxIfd1Offset)
            return 0;

        if (!payload.Needs(kBase + ifd1, 2))
            return 0;
        const uint16_t ifd1Entries = *tiff.EntryCount(ifd1);
        for (uint16_t i = 0; i < ifd1Entries; ++i) {
            if (!payload.Needs(kBase + ifd1 + 2 + i * kTiffEntrySize, kTiffEntrySize))
                return 0;
            const TiffEntry entry = *tiff.Entry(ifd1, i);
            if (entry.Type != kTiffTypeLong || entry.Count != 1)
                continue;
            if (entry.Tag == kTagThumbnailOffset) {
                thumbOffset = entry.Value;
                if (thumbLength != 0)
                    break;
            } else if (entry.Tag == kTagThumbnailLength) {
                thumbLength = entry.Value;
                if (thumbOffset != 0)
                    break;
            }
        }

        if (thumbLength != 0 && thumbOffset != 0) {
            // Its start of image is looked at even when the length says 1.
            if (!payload.Declares(kBase + thumbOffset, std::max<uint64_t>(thumbLength, 2)))
                return 0;
            payload.Needs(kBase + thumbOffset, 2);
            const uint8_t* start = payload.Bytes().data() + kBase + thumbOffset;
            if (start[0] != 0xFF || start[1] != kMarkerStartOfImage)
                return 0;
            stream.Seek(segment->PayloadAt() + kBase + thumbOffset);
            return thumbLength;
        }
    }
    return 0;
}

bool ReadExifThumbnail(ByteStream& stream, std::vector<uint8_t>& bytes, int* orientation)
{
    try {
        const uint32_t length = FindExifThumbnail(stream, orientation);
        if (length == 0)
            return false;
        // Read in pieces, so that a length field claiming 4 GiB in a file of
        // a few kilobytes fails at the end of the file, not at the allocator.
        constexpr std::size_t kPiece = 64 * 1024;
        std::vector<uint8_t> data;
        while (data.size() < length) {
            const std::size_t done = data.size();
            const std::size_t n = std::min<std::size_t>(kPiece, length - done);
            data.resize(done + n);
            stream.Read(data.data() + done, n);
        }
        bytes = std::move(data);
        return true;
    } catch (const std::exception&) {
        // The stream's read error, or memory running out.
        return false;
    }
}
