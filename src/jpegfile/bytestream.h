// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "file_read.h"
#include "user_text.h"

// A read that cannot deliver every byte it was asked for ("Stream read
// error"): the stream ended, or the system failed to read.
class StreamReadError : public std::runtime_error {
public:
    StreamReadError() : std::runtime_error("Stream read error") {}
};

// A file that cannot be opened; the message reads
// Cannot open file "<path>". <the reason>
// the reason being the system's or that the path names no regular file.
class FileOpenError : public UserTextError {
public:
    using UserTextError::UserTextError;
};

// A readable, seekable run of bytes. Reads are exact and advance the
// position; a read that cannot deliver every byte throws StreamReadError.
// Seeking anywhere is allowed, past the end included: the next read fails.
class ByteStream {
public:
    virtual ~ByteStream() = default;

    virtual void Read(uint8_t* buffer, std::size_t count) = 0;
    // Up to count bytes at the position, fewer only where the data ends; the
    // position advances by what was delivered. Throws StreamReadError only
    // when the system fails to read.
    virtual std::size_t ReadUpTo(uint8_t* buffer, std::size_t count) = 0;
    // How many bytes the data holds (a file: its size when it was opened).
    virtual uint64_t Size() const = 0;
    // Moves the position to the next byte equal to value at or after it, or
    // to the end of the data when there is none. Throws StreamReadError only
    // when the system fails to read.
    virtual void SkipToByte(uint8_t value);

    uint64_t Position() const { return pos_; }
    void Seek(uint64_t position) { pos_ = position; }

    // Says that the bytes from the position up to end belong to what is being
    // read (a segment header, a segment), so the stream may fetch them ahead
    // of the reads that ask for them. A hint only: reads outside still work.
    virtual void AllowReadAhead(uint64_t end) { (void)end; }

protected:
    uint64_t pos_ = 0;
};

// Bytes held by the caller, who keeps them alive while the stream is used.
class MemoryByteStream : public ByteStream {
public:
    MemoryByteStream(const uint8_t* data, std::size_t size) : Data(data), dataSize_(size) {}

    void Read(uint8_t* buffer, std::size_t count) override;
    std::size_t ReadUpTo(uint8_t* buffer, std::size_t count) override;
    uint64_t Size() const override { return dataSize_; }
    void SkipToByte(uint8_t value) override;

private:
    const uint8_t* Data;
    std::size_t dataSize_;
};

// A file opened for reading only, so every other reader and writer may keep
// using it. Small reads are served from one block fetched ahead, but never
// beyond what AllowReadAhead permits; everything else is read exactly where
// asked. BytesRead() and FurthestRead() tell what was taken from the file.
class FileByteStream : public ByteStream {
public:
    // Throws FileOpenError when the path cannot be opened or names no
    // regular file (a folder, a device, a named pipe, a socket), told before
    // anything is read.
    explicit FileByteStream(const std::string& path);
    // A file the caller opened for reading; the stream takes the descriptor
    // over and closes it.
    explicit FileByteStream(FileDescriptor fd);

    void Read(uint8_t* buffer, std::size_t count) override;
    std::size_t ReadUpTo(uint8_t* buffer, std::size_t count) override;
    uint64_t Size() const override { return FileSize; }
    void AllowReadAhead(uint64_t end) override { readAheadEnd_ = end; }

    uint64_t BytesRead() const { return total_; }
    // One past the last file byte read.
    uint64_t FurthestRead() const { return furthest_; }

private:
    std::size_t Fetch(uint64_t at, uint8_t* buffer, std::size_t count);

    static constexpr std::size_t kBlockSize = 4096;

    FileDescriptor fd_;
    uint64_t FileSize = 0;
    uint64_t total_ = 0;
    uint64_t furthest_ = 0;
    uint64_t readAheadEnd_ = 0;
    uint64_t blockStart_ = 0;
    std::size_t blockFill_ = 0;
    uint8_t block_[kBlockSize];
};
