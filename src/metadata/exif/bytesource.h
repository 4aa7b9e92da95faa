// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "file_read.h"

// Where the segment walk takes its bytes from: an open file or bytes in
// memory. Read returns how many bytes it delivered (fewer than asked only at
// the end of the data) and throws DecodeFailure on a read error.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual std::size_t Read(char* out, std::size_t count) = 0;

    // One byte; false at the end of the data.
    bool ReadByte(unsigned char& byte)
    {
        char c;
        if (Read(&c, 1) != 1)
            return false;
        byte = static_cast<unsigned char>(c);
        return true;
    }
};

// An open file, read through a small buffer; reads only as far as the walk
// asks. Requests larger than the buffer go straight to their destination.
class TFileSource : public TByteSource {
public:
    // Takes over the descriptor and closes it when done.
    explicit TFileSource(FileDescriptor fd) : fd_(std::move(fd)) {}
    std::size_t Read(char* out, std::size_t count) override;

private:
    // Reads up to count bytes from the file; 0 at its end.
    std::size_t ReadFile(char* out, std::size_t count);

    FileDescriptor fd_;
    char buffer_[8192];
    std::size_t at_ = 0, end_ = 0;  // the unread bytes of buffer_
};

// Bytes in memory (kept by reference: they must outlive the source).
class TMemorySource : public TByteSource {
public:
    explicit TMemorySource(const std::string& bytes) : bytes_(bytes) {}
    std::size_t Read(char* out, std::size_t count) override;

private:
    const std::string& bytes_;
    std::size_t at_ = 0;
};
