// SPDX-License-Identifier: GPL-3.0-or-later
#include "thumbnail.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "jpeg_decode.h"
#include "orientation.h"

namespace {

constexpr uint16_t StartOfImage = 0xFFD8;
constexpr uint16_t EndOfImage = 0xFFD9;
constexpr uint16_t StartOfScan = 0xFFDA;
constexpr uint16_t App1 = 0xFFE1;
constexpr uint16_t LittleEndian = 0x4949;  // "II"
constexpr uint16_t BigEndian = 0x4D4D;     // "MM"
constexpr uint16_t TagOrientation = 0x0112;
constexpr uint16_t TagThumbnailOffset = 0x0201;
constexpr uint16_t TagThumbnailLength = 0x0202;
constexpr uint16_t TypeShort = 3;
constexpr uint16_t TypeLong = 4;
constexpr uint32_t MaxIfd1Offset = 0xFFFF;
constexpr uint64_t DirectoryEntrySize = 12;

template <std::size_t N>
void ReadBytes(ByteStream& stream, uint8_t (&bytes)[N])
{
    stream.Read(bytes, N);
}

// "Exif" in any letter case, then two zero bytes. Other APP1 segments (an
// XMP packet starts with its namespace URI) are passed over.
bool IsExifIdentifier(const uint8_t (&id)[6])
{
    constexpr char Exif[] = "exif";
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = id[i];
        const uint8_t lower = (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + ('a' - 'A')) : c;
        if (lower != static_cast<uint8_t>(Exif[i]))
            return false;
    }
    return id[4] == 0 && id[5] == 0;
}

// Whether count bytes at the stream's position lie before end; no sum can
// wrap, positions and counts stay far below 2^64.
bool Fits(const ByteStream& stream, uint64_t end, uint64_t count)
{
    return stream.Position() <= end && count <= end - stream.Position();
}

// How large a thumbnail may be: far above what cameras store (160 x 120 to
// 640 x 480), far below what a hostile frame header could ask for.
constexpr uint64_t MaxThumbnailPixels = 1'000'000;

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

namespace {

// FindExifThumbnail; where orientation is given, it also takes IFD0's
// Orientation of the segment the thumbnail is found in (1 to 8, 1 when
// absent or out of range), read on the way to IFD1 instead of skipped.
uint32_t FindThumbnail(ByteStream& stream, int* orientation)
{
    // Both survive from one EXIF segment to the next: a later segment may
    // complete what an earlier one started.
    uint32_t thumbOffset = 0;
    uint32_t thumbLength = 0;

    if (ReadWordBE(stream) != StartOfImage)
        return 0;
    for (;;) {
        // Every segment is a marker, a big-endian length counting itself,
        // then length - 2 bytes of payload.
        stream.AllowReadAhead(stream.Position() + 4);
        const uint16_t marker = ReadWordBE(stream);
        if ((marker >> 8) != 0xFF || marker == EndOfImage)
            return 0;
        const uint64_t lengthPosition = stream.Position();
        const uint16_t length = ReadWordBE(stream);

        if (marker == App1) {
            // Everything the EXIF walk reads lies inside this segment: the
            // directories and the thumbnail. A structure that reaches past
            // it is no thumbnail, so the reads never go further than the
            // segment (a length field of 4 GiB reads nothing).
            const uint64_t end = lengthPosition + length;
            stream.AllowReadAhead(end);
            if (!Fits(stream, end, 6 + 8)) {
                stream.Seek(end);
                continue;
            }
            uint8_t identifier[6];
            ReadBytes(stream, identifier);
            if (!IsExifIdentifier(identifier)) {
                stream.Seek(end);
                continue;
            }
            // TIFF offsets count from the first byte of the TIFF header.
            const uint64_t base = stream.Position();
            uint16_t (*readWord)(ByteStream&);
            uint32_t (*readLong)(ByteStream&);
            const uint16_t byteOrder = ReadWordBE(stream);
            if (byteOrder == LittleEndian) {
                readWord = ReadWordLE;
                readLong = ReadLongLE;
            } else if (byteOrder == BigEndian) {
                readWord = ReadWordBE;
                readLong = ReadLongBE;
            } else {
                return 0;
            }
            readWord(stream);  // the TIFF magic number, not examined
            stream.Seek(base + readLong(stream));

            // An IFD is a 16-bit count, 12-byte entries, then a 32-bit link;
            // IFD0's link leads to IFD1, the thumbnail directory.
            if (!Fits(stream, end, 2))
                return 0;
            const uint16_t ifd0Entries = readWord(stream);
            if (orientation == nullptr) {
                stream.Seek(stream.Position() + DirectoryEntrySize * ifd0Entries);
            } else {
                *orientation = 1;
                for (uint16_t i = 0; i < ifd0Entries; ++i) {
                    if (!Fits(stream, end, DirectoryEntrySize))
                        return 0;
                    const uint16_t tag = readWord(stream);
                    const uint16_t type = readWord(stream);
                    const uint32_t count = readLong(stream);
                    // A single SHORT stands in the first two bytes of the
                    // four-byte value field.
                    const uint16_t value = readWord(stream);
                    readWord(stream);
                    if (tag == TagOrientation && type == TypeShort && count == 1 && value >= 1 && value <= 8)
                        *orientation = value;
                }
            }
            if (!Fits(stream, end, 4))
                return 0;
            const uint32_t ifd1Offset = readLong(stream);
            if (ifd1Offset == 0 || ifd1Offset > MaxIfd1Offset)
                return 0;
            stream.Seek(base + ifd1Offset);

            if (!Fits(stream, end, 2))
                return 0;
            const uint16_t ifd1Entries = readWord(stream);
            for (uint16_t i = 0; i < ifd1Entries; ++i) {
                if (!Fits(stream, end, DirectoryEntrySize))
                    return 0;
                const uint16_t tag = readWord(stream);
                const uint16_t type = readWord(stream);
                const uint32_t count = readLong(stream);
                const uint32_t value = readLong(stream);
                if (type != TypeLong || count != 1)
                    continue;
                if (tag == TagThumbnailOffset) {
                    thumbOffset = value;
                    if (thumbLength != 0)
                        break;
                } else if (tag == TagThumbnailLength) {
                    thumbLength = value;
                    if (thumbOffset != 0)
                        break;
                }
            }

            if (thumbLength != 0 && thumbOffset != 0) {
                stream.Seek(base + thumbOffset);
                // Its start of image is looked at even when the length says 1.
                if (!Fits(stream, end, std::max<uint64_t>(thumbLength, 2)))
                    return 0;
                const uint32_t result = ReadWordBE(stream) == StartOfImage ? thumbLength : 0;
                stream.Seek(stream.Position() - 2);
                return result;
            }
            stream.Seek(end);
            continue;
        }
        if (marker == StartOfScan)
            return 0;
        stream.Seek(lengthPosition + length);
    }
}

bool ReadThumbnail(ByteStream& stream, std::vector<uint8_t>& bytes, int* orientation)
{
    try {
        const uint32_t length = FindThumbnail(stream, orientation);
        if (length == 0)
            return false;
        // Read in pieces, so that a length field claiming 4 GiB in a file of
        // a few kilobytes fails at the end of the file, not at the allocator.
        constexpr std::size_t Piece = 64 * 1024;
        std::vector<uint8_t> data;
        while (data.size() < length) {
            const std::size_t done = data.size();
            const std::size_t n = std::min<std::size_t>(Piece, length - done);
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

bool LoadThumbnail(ByteStream& stream, RgbImage& picture, int* orientation)
{
    try {
        std::vector<uint8_t> bytes;
        if (!ReadThumbnail(stream, bytes, orientation))
            return false;
        // A thumbnail is only shown whole: cut-off or damaged data is no
        // usable preview.
        JpegDecodeLimits limits = StrictJpegDecode;
        limits.MaxPixels = MaxThumbnailPixels;
        RgbImage decoded = DecodeJpeg(bytes.data(), bytes.size(), limits);
        picture = std::move(decoded);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

uint32_t FindExifThumbnail(ByteStream& stream)
{
    return FindThumbnail(stream, nullptr);
}

bool ReadExifThumbnail(ByteStream& stream, std::vector<uint8_t>& bytes)
{
    return ReadThumbnail(stream, bytes, nullptr);
}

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
