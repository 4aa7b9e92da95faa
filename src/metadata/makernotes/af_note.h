// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The maker directory as the AF-area decoders read it: the entries of one
// directory and the bytes of their values, found the way the maker lays its
// note out. Every read is checked against the EXIF data; nothing is kept
// between calls, so two files may be read at once.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "makernotes/af_area.h"

class TImageInfo;

class TAfNote {
public:
    // Where the directory lies and from where its value offsets count, as
    // indices into data (the EXIF data whose index 0 is position 1).
    TAfNote(std::string_view data, std::size_t extent, int64_t directory, int64_t offsetBase, bool bigEndian);

    bool BigEndian() const { return bigEndian_; }

    // The value bytes of the first entry with the tag; nothing when there is
    // none or its value does not lie whole in the data.
    std::optional<std::string> Value(uint16_t tag) const;

    // The directory the first entry with the tag points to (a 32-bit offset
    // counting from where this directory's offsets count, as do its own);
    // nothing when there is no such entry.
    std::optional<TAfNote> SubDirectory(uint16_t tag) const;

    // Items of a value, unsigned or signed, in the note's byte order.
    uint16_t U16(const std::string& value, std::size_t item) const;
    int16_t S16(const std::string& value, std::size_t item) const { return static_cast<int16_t>(U16(value, item)); }
    uint32_t U32(const std::string& value, std::size_t item) const;

private:
    std::optional<struct TiffEntry> Find(uint16_t tag) const;

    std::string_view data_;
    std::size_t extent_;
    int64_t directory_;
    int64_t offsetBase_;
    bool bigEndian_;
};

// The maker decoders: each fills areas (in the maker's frame) and says
// whether it found its record.
bool ReadCanonAfAreas(const TAfNote& note, const TImageInfo& info, TAfAreas& areas);
bool ReadNikonAfAreas(const TAfNote& note, TAfAreas& areas);
bool ReadFujifilmAfAreas(const TAfNote& note, const TImageInfo& info, TAfAreas& areas);
bool ReadOlympusAfAreas(const TAfNote& note, TAfAreas& areas);
