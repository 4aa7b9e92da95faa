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
//
// A reader that places the header itself (the EXIF walk counts from the
// first byte of the APP1 data, a maker note is a directory without a header
// of its own) gives the block its bytes from any start and the byte order
// it knows; offsets then count from that start.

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

// What a directory walk does with the entries of one directory, which
// VisitEntries hands it in order.
class TiffEntryVisitor {
public:
    virtual ~TiffEntryVisitor() = default;
    // Asked before each entry is read (a budget, for one); false ends the
    // directory there.
    virtual bool Go() { return true; }
    // One entry, read whole from the block; false ends the directory.
    virtual bool VisitEntry(const TiffEntry& entry) = 0;
};

// How VisitEntries ended.
enum class TiffEntriesEnd {
    AllVisited,
    Stopped,  // the visitor said no
    Outside,  // an entry did not lie whole in the block
};

struct TiffEntriesWalk {
    TiffEntriesEnd End = TiffEntriesEnd::AllVisited;
    // For Outside: the first field of that entry (tag, type, count, value
    // field) that does not lie in the block.
    uint64_t OutsideAt = 0;
};

class TiffBlock {
public:
    TiffBlock(const uint8_t* data, std::size_t size) : data_(data), size_(size), stored_(size) {}
    // A block of extent bytes of which the first size are in data; the rest
    // read as zero bytes (a fixed-size block that the file ends inside). An
    // extent below size means size.
    TiffBlock(const uint8_t* data, std::size_t size, std::size_t extent)
        : data_(data), size_(extent > size ? extent : size), stored_(size)
    {}

    // Reads the byte order ("II" or "MM") and, as asked, the magic number;
    // false when the block cannot be a TIFF header.
    bool ReadHeader(TiffMagic magic);
    bool BigEndian() const { return bigEndian_; }
    // The byte order of a block read without its header.
    void SetBigEndian(bool bigEndian) { bigEndian_ = bigEndian; }
    std::size_t Size() const { return size_; }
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

    // Hands the count entries of the directory at offset to the visitor in
    // order, each read whole (every field checked) after visitor.Go(). Ends
    // at the first entry that does not fit, or when the visitor says no.
    // Exceptions of the visitor pass through.
    TiffEntriesWalk VisitEntries(uint64_t directory, uint16_t count, TiffEntryVisitor& visitor) const;

private:
    uint32_t Byte(uint64_t offset) const { return offset < stored_ ? data_[offset] : 0; }

    const uint8_t* data_;
    std::size_t size_;    // what offsets may reach
    std::size_t stored_;  // what data holds; bytes past it up to size_ are zero
    bool bigEndian_ = false;
};
