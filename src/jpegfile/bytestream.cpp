// SPDX-License-Identifier: GPL-3.0-or-later
#include "bytestream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "file_bytes.h"

// Implements reading for the in-memory and file-backed byte streams. MemoryByteStream copies
// straight out of the caller's buffer. FileByteStream serves small reads from one cached block
// when the range set by AllowReadAhead covers them, and otherwise reads at the exact offset
// through Fetch, which also counts the bytes taken and the furthest offset reached. The shared
// position pos_ may have been sought past the end, so every path tests it before touching data.
// Read demands every byte, ReadUpTo gives what there is, and the base SkipToByte scans chunk by
// chunk through ReadUpTo.
void MemoryByteStream::Read(uint8_t* buffer, std::size_t count)
{
    // A zero count returns before the bounds test, so an empty read succeeds even at a position
    // past the end.
    if (count == 0)
        return;
    // pos_ may lie anywhere after a seek; compare without forming pos_ + count.
    if (pos_ > dataSize_ || count > dataSize_ - pos_)
        throw StreamReadError();
    std::memcpy(buffer, Data + pos_, count);
    pos_ += count;
}

void ByteStream::SkipToByte(uint8_t value)
{
    uint8_t chunk[4096];
    for (;;) {
        // The chunk's start position, so a found byte lies at this plus its index; with no match
        // ReadUpTo has already left pos_ at the end.
        const uint64_t at = pos_;
        const std::size_t got = ReadUpTo(chunk, sizeof chunk);
        if (got == 0)
            return;
        if (const void* found = std::memchr(chunk, value, got)) {
            pos_ = at + static_cast<std::size_t>(static_cast<const uint8_t*>(found) - chunk);
            return;
        }
    }
}

void MemoryByteStream::SkipToByte(uint8_t value)
{
    // A position past the end stays where it is rather than being pulled back to the end.
    if (pos_ >= dataSize_)
        return;
    const void* found = std::memchr(Data + pos_, value, dataSize_ - pos_);
    pos_ = found ? static_cast<std::size_t>(static_cast<const uint8_t*>(found) - Data) : dataSize_;
}

std::size_t MemoryByteStream::ReadUpTo(uint8_t* buffer, std::size_t count)
{
    if (pos_ >= dataSize_ || count == 0)
        return 0;
    const std::size_t n = std::min<uint64_t>(count, dataSize_ - pos_);
    std::memcpy(buffer, Data + pos_, n);
    pos_ += n;
    return n;
}

namespace {

FileDescriptor OpenOrThrow(const std::string& path)
{
    WholeFileRead refusal;
    FileDescriptor fd = OpenRegularFile(path, refusal);
    if (!fd.IsOpen())
        throw FileOpenError(WholeFileProblem(path, refusal));
    return fd;
}

}  // namespace

FileByteStream::FileByteStream(const std::string& path) : fd_(OpenOrThrow(path))
{
    FileSize = SizeUpTo(fd_.Get(), SIZE_MAX);
}

FileByteStream::FileByteStream(FileDescriptor fd) : fd_(std::move(fd))
{
    FileSize = SizeUpTo(fd_.Get(), SIZE_MAX);
}

// Reads up to count bytes at the file offset; fewer only at the end of the file.
std::size_t FileByteStream::Fetch(uint64_t at, uint8_t* buffer, std::size_t count)
{
    // Offsets beyond off_t cannot be passed to the system; the test compares without forming at +
    // done, which could wrap.
    constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    std::size_t done = 0;
    while (done < count) {
        if (at > kMaxOffset || done > kMaxOffset - at)
            throw StreamReadError();
        // A short read is retried from where it stopped; only a zero return, the end of the file,
        // ends the loop early.
        const ssize_t got = ReadSomeAt(fd_.Get(), buffer + done, count - done, at + done);
        if (got < 0)
            throw StreamReadError();
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    total_ += done;
    furthest_ = std::max(furthest_, at + done);
    return done;
}

void FileByteStream::Read(uint8_t* buffer, std::size_t count)
{
    const uint64_t start = pos_;
    if (ReadUpTo(buffer, count) < count) {
        // Restoring the position makes a failed Read leave the stream where it was, although the
        // buffer may already hold some bytes.
        pos_ = start;
        throw StreamReadError();
    }
}

std::size_t FileByteStream::ReadUpTo(uint8_t* buffer, std::size_t count)
{
    if (count == 0)
        return 0;
    // What the block already holds at the position.
    std::size_t done = 0;
    if (pos_ >= blockStart_ && pos_ - blockStart_ < blockFill_) {
        const std::size_t offset = static_cast<std::size_t>(pos_ - blockStart_);
        done = std::min(count, blockFill_ - offset);
        std::memcpy(buffer, block_ + offset, done);
    }
    const std::size_t rest = count - done;
    if (rest > 0) {
        const uint64_t at = pos_ + done;
        // Example: the allowance ends 100 bytes past at and rest is 20: 100 bytes are fetched into
        // the block, 20 copied out, and the next 80 bytes of reads come from memory. Larger reads,
        // or reads past the allowance, go straight to the buffer and leave the block as it was.
        if (rest <= kBlockSize && readAheadEnd_ > at && readAheadEnd_ - at >= rest) {
            // A new block, as far as the read-ahead allowance reaches.
            blockFill_ = 0;
            const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(kBlockSize, readAheadEnd_ - at));
            const std::size_t got = Fetch(at, block_, want);
            blockStart_ = at;
            blockFill_ = got;
            const std::size_t n = std::min(rest, got);
            std::memcpy(buffer + done, block_, n);
            done += n;
        } else {
            done += Fetch(at, buffer + done, rest);
        }
    }
    pos_ += done;
    return done;
}
