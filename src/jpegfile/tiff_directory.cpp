// SPDX-License-Identifier: GPL-3.0-or-later
#include "tiff_directory.h"

bool TiffBlock::ReadHeader(TiffMagic magic)
{
    if (size_ < 8)
        return false;
    if (data_[0] == 'I' && data_[1] == 'I')
        bigEndian_ = false;
    else if (data_[0] == 'M' && data_[1] == 'M')
        bigEndian_ = true;
    else
        return false;
    return magic == TiffMagic::Ignored || Get16(2) == 42;
}

uint16_t TiffBlock::Get16(uint64_t offset) const
{
    if (!Fits(offset, 2))
        return 0;
    const uint8_t* p = data_ + offset;
    return static_cast<uint16_t>(bigEndian_ ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]));
}

uint32_t TiffBlock::Get32(uint64_t offset) const
{
    if (!Fits(offset, 4))
        return 0;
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
    const uint64_t at = directory + 2 + uint64_t{count} * kTiffEntrySize;
    if (directory > size_ || !Fits(at, 4))
        return std::nullopt;
    return Get32(at);
}
