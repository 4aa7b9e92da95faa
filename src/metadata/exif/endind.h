#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The reader's one failure type: a read outside the data being decoded, or a
// value text that a formatter cannot convert. It is caught where a failure
// ends a part of the reading (a linked directory, the storing of a tag, the
// maker-note walk, the reading of a file) and never escapes the reader.
class DecodeFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A byte string with its byte order, read at 1-based positions.
// "MM" data is big-endian (BigEndian true), "II" data little-endian.
class tEndInd {
public:
    bool BigEndian = false;
    std::string Buffer;

    // The 16-bit value at position pos (1-based), never negative.
    // Throws DecodeFailure when either byte lies outside Buffer.
    uint16_t Get16(int32_t pos) const;
    // The 32-bit value at position pos taken as signed.
    // Throws DecodeFailure when any of the four bytes lies outside Buffer.
    int32_t Get32(int32_t pos) const;
};
