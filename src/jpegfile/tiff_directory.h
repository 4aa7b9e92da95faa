// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// A TIFF block in memory (the EXIF data of a JPEG file after its "Exif\0\0"
// identifier): the header, then image directories of a 16-bit count,
// 12-byte entries (tag, type, count, value or offset) and a 32-bit link to
// the next directory. Offsets count from the header's first byte. Every
// read is checked against the block's end; nothing is read outside it.

inline constexpr uint16_t kTiffTypeShort = 3;
inline constexpr uint16_t kTiffTypeLong = 4;
inline constexpr uint64_t kTiffEntrySize = 12;

// Whether the header's magic number (42) must be there.
enum class TiffMagic { Checked, Ignored };

struct TiffEntry {
    uint16_t Tag = 0;
    uint16_t Type = 0;
    uint32_t Count = 0;
    uint32_t Value = 0;    // the four-byte value field read as a LONG
    uint64_t ValueAt = 0;  // where that field stands in the block

    // A single SHORT stands in the first two bytes of the value field.
    uint16_t ShortValue(bool bigEndian) const
    {
        return static_cast<uint16_t>(bigEndian ? Value >> 16 : Value & 0xFFFF);
    }
};

class TiffBlock {
public:
    TiffBlock(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // Reads the byte order ("II" or "MM") and, as asked, the magic number;
    // false when the block cannot be a TIFF header.
    bool ReadHeader(TiffMagic magic);
    bool BigEndian() const { return bigEndian_; }
    // The first directory's offset (header bytes 4 to 7).
    uint32_t FirstDirectory() const { return Get32(4); }

    bool Fits(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
    // Two or four bytes in the block's byte order; 0 where they do not fit.
    uint16_t Get16(uint64_t offset) const;
    uint32_t Get32(uint64_t offset) const;

    // The count of the directory at offset; nothing when it does not fit.
    std::optional<uint16_t> EntryCount(uint64_t directory) const;
    // The index-th entry of the directory at offset; nothing when it does not fit.
    std::optional<TiffEntry> Entry(uint64_t directory, uint32_t index) const;
    // The link after the directory's count entries; nothing when it does not fit.
    std::optional<uint32_t> Link(uint64_t directory, uint16_t count) const;

private:
    const uint8_t* data_;
    std::size_t size_;
    bool bigEndian_ = false;
};
