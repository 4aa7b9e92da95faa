// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// The reader's one failure type: a read outside the data being decoded, or a
// value text that a formatter cannot convert. It is caught where a failure
// ends a part of the reading (a linked directory, the storing of a tag, the
// maker-note walk, the reading of a file) and never escapes the reader.
class DecodeFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The failure of a read at 1-based position pos that lies outside the data:
// "Read outside the data at position pos".
[[noreturn]] void ThrowReadOutside(int64_t pos);

// A view of bytes held elsewhere (the EXIF section owns them), with their
// byte order, read at 1-based positions; the bytes must outlive the reader.
// "MM" data is big-endian (BigEndian true), "II" data little-endian.
// Positions past the end of Buffer up to Extent read as zero bytes: a TIFF
// file's fixed-size block keeps only the bytes the file has. An Extent below
// Buffer's size (the default 0) means Buffer's size.
class tEndInd {
public:
    bool BigEndian = false;
    std::string_view Buffer;
    std::size_t Extent = 0;

    // The 16-bit value at position pos (1-based), never negative.
    // Throws DecodeFailure when either byte lies outside Buffer and Extent.
    uint16_t Get16(int32_t pos) const;
    // The 32-bit value at position pos taken as signed.
    // Throws DecodeFailure when any of the four bytes lies outside Buffer and
    // Extent.
    int32_t Get32(int32_t pos) const;
};

// size bytes of data from 1-based position pos on, cut at extent (or at the
// end of data when that is larger); bytes past the end of data read as zero.
// A position below 1 or past the end, or a size of 0 or less, gives no bytes:
// such a value lies outside the data. Computed in 64 bits: pos and size come from the file.
std::string BytesAt(std::string_view data, int64_t pos, int64_t size, std::size_t extent = 0);
// How many bytes BytesAt gives for the same arguments, without copying them.
std::size_t LengthAt(std::string_view data, int64_t pos, int64_t size, std::size_t extent = 0);
