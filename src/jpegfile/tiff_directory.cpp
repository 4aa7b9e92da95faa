// SPDX-License-Identifier: GPL-3.0-or-later
#include "tiff_directory.h"

bool TiffBlock::ReadHeader(TiffMagic magic)
{
    // A header needs eight bytes: the byte order, the magic number and the first directory's
    // offset, which FirstDirectory reads from bytes 4 to 7.
    if (size_ < 8)
        return false;
    if (Byte(0) == 'I' && Byte(1) == 'I')
        bigEndian_ = false;
    else if (Byte(0) == 'M' && Byte(1) == 'M')
        bigEndian_ = true;
    else
        return false;
    // bigEndian_ is set before Get16 runs, so the magic is read in the header's own order; with
    // Ignored, a valid byte order is enough.
    return magic == TiffMagic::Ignored || Get16(2) == 42;
}

uint16_t TiffBlock::Get16(uint64_t offset) const
{
    if (!Fits(offset, 2))
        return 0;
    const uint32_t first = Byte(offset), second = Byte(offset + 1);
    // For example, the bytes 0x2A 0x00 give 42 in "II" order and 10752 in "MM" order.
    return static_cast<uint16_t>(bigEndian_ ? (first << 8 | second) : (second << 8 | first));
}

uint32_t TiffBlock::Get32(uint64_t offset) const
{
    if (!Fits(offset, 4))
        return 0;
    // Each half is already in block order, so only their placement depends on bigEndian_: the "MM"
    // bytes 00 00 00 08 give first 0 and second 8, which makes 8.
    const uint32_t first = Get16(offset);
    const uint32_t second = Get16(offset + 2);
    return bigEndian_ ? (first << 16 | second) : (second << 16 | first);
}

std::optional<uint16_t> TiffBlock::EntryCount(uint64_t directory) const
{
    if (!Fits(directory, 2))
        return std::nullopt;
    return Get16(directory);
}

std::optional<TiffEntry> TiffBlock::Entry(uint64_t directory, uint32_t index) const
{
    // Entry i starts after the two count bytes, at directory + 2 + 12 * i: directory 8, index 1
    // gives 22. The sum is done in 64 bits so a large index cannot wrap.
    const uint64_t at = directory + 2 + uint64_t{index} * kTiffEntrySize;
    if (directory > size_ || !Fits(at, kTiffEntrySize))
        return std::nullopt;
    TiffEntry entry;
    entry.Tag = Get16(at);
    entry.Type = Get16(at + 2);
    entry.Count = Get32(at + 4);
    entry.Value = Get32(at + 8);
    entry.ValueAt = at + 8;
    return entry;
}

std::optional<uint32_t> TiffBlock::Link(uint64_t directory, uint16_t count) const
{
    // The link follows the last entry: a directory at 8 with 2 entries has its link at 8 + 2 + 24
    // = 34.
    const uint64_t at = directory + 2 + uint64_t{count} * kTiffEntrySize;
    if (directory > size_ || !Fits(at, 4))
        return std::nullopt;
    return Get32(at);
}

TiffEntriesWalk TiffBlock::VisitEntries(uint64_t directory, uint16_t count, TiffEntryVisitor& visitor) const
{
    // The fields of an entry and their sizes, in the order they are read.
    constexpr struct {
        uint64_t At, Size;
    } kFields[] = {{0, 2}, {2, 2}, {4, 4}, {8, 4}};
    for (uint32_t i = 0; i < count; ++i) {
        // Go is asked even before the first entry, so a spent budget ends the walk without any
        // read.
        if (!visitor.Go())
            return {TiffEntriesEnd::Stopped};
        const std::optional<TiffEntry> entry = Entry(directory, i);
        if (!entry) {
            const uint64_t at = directory + 2 + uint64_t{i} * kTiffEntrySize;
            // The fields are tried in order: in a 30-byte block, an entry at 22 has tag, type and
            // count inside, so OutsideAt is the value field at 30.
            for (const auto& field : kFields)
                if (!Fits(at + field.At, field.Size))
                    return {TiffEntriesEnd::Outside, at + field.At};
            return {TiffEntriesEnd::Outside, at};
        }
        if (!visitor.VisitEntry(*entry))
            return {TiffEntriesEnd::Stopped};
    }
    // A count of 0 also ends here as AllVisited.
    return {};
}
