// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the container walks of FindRawPreviews share: the stream, checked
// reads at offsets, the budget of directories and boxes, and the list of
// JPEGs found.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raw_previews.h"

class ByteStream;

namespace rawfile {

// Directories or boxes read in one file at most: far above any camera's
// (a NEF has about 10 directories, a CR3 about 60 boxes).
inline constexpr int kMaxStructures = 512;
// JPEGs listed at most.
inline constexpr std::size_t kMaxFound = 32;

struct Walk {
    ByteStream& Stream;
    uint64_t FileSize = 0;
    RawPreviews& Out;
    int Structures = 0;

    // Whether [offset, offset + length) lies in the file.
    bool Fits(uint64_t offset, uint64_t length) const { return offset <= FileSize && length <= FileSize - offset; }
    // Counts one more directory or box; false once the budget is spent.
    bool Spend() { return ++Structures <= kMaxStructures; }
    // size bytes at offset into buffer; false when they do not lie in the
    // file or cannot be read.
    bool ReadAt(uint64_t offset, void* buffer, std::size_t size);
    std::vector<uint8_t> ReadAt(uint64_t offset, std::size_t size, bool& ok);
    // Lists a JPEG named at offset with length bytes, once per offset, when
    // it lies in the file and has some bytes.
    void Add(uint64_t offset, uint64_t length, const char* where);
};

void WalkTiff(Walk& walk);
void WalkCr3(Walk& walk);

uint16_t Big16(const uint8_t* p);
uint32_t Big32(const uint8_t* p);
uint64_t Big64(const uint8_t* p);

}  // namespace rawfile
