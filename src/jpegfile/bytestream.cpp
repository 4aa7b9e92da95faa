// SPDX-License-Identifier: GPL-3.0-or-later
#include "bytestream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

void MemoryByteStream::Read(uint8_t* buffer, std::size_t count)
{
    if (count == 0)
        return;
    // Pos may lie anywhere after a seek; compare without forming Pos + count.
    if (Pos > DataSize || count > DataSize - Pos)
        throw StreamReadError();
    std::memcpy(buffer, Data + Pos, count);
    Pos += count;
}

void ByteStream::SkipToByte(uint8_t value)
{
    uint8_t chunk[4096];
    for (;;) {
        const uint64_t at = Pos;
        const std::size_t got = ReadUpTo(chunk, sizeof chunk);
        if (got == 0)
            return;
        if (const void* found = std::memchr(chunk, value, got)) {
            Pos = at + static_cast<std::size_t>(static_cast<const uint8_t*>(found) - chunk);
            return;
        }
    }
}

void MemoryByteStream::SkipToByte(uint8_t value)
{
    if (Pos >= DataSize)
        return;
    const void* found = std::memchr(Data + Pos, value, DataSize - Pos);
    Pos = found ? static_cast<std::size_t>(static_cast<const uint8_t*>(found) - Data) : DataSize;
}

std::size_t MemoryByteStream::ReadUpTo(uint8_t* buffer, std::size_t count)
{
    if (Pos >= DataSize || count == 0)
        return 0;
    const std::size_t n = std::min<uint64_t>(count, DataSize - Pos);
    std::memcpy(buffer, Data + Pos, n);
    Pos += n;
    return n;
}

namespace {

FileOpenError OpenError(const std::string& path, int error)
{
    return FileOpenError("Cannot open file \"" + path + "\". " +
                         std::error_code(error, std::generic_category()).message());
}

}  // namespace

FileByteStream::FileByteStream(const std::string& path) : Fd(OpenForReading(path))
{
    if (!Fd.IsOpen())
        throw OpenError(path, errno);
    struct stat info {};
    if (::fstat(Fd.Get(), &info) == 0 && S_ISDIR(info.st_mode))
        throw OpenError(path, EISDIR);
    FileSize = SizeUpTo(Fd.Get(), SIZE_MAX);
}

FileByteStream::FileByteStream(FileDescriptor fd) : Fd(std::move(fd))
{
    FileSize = SizeUpTo(Fd.Get(), SIZE_MAX);
}

// Reads up to count bytes at the file offset; fewer only at the end of the file.
std::size_t FileByteStream::Fetch(uint64_t at, uint8_t* buffer, std::size_t count)
{
    constexpr uint64_t MaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    std::size_t done = 0;
    while (done < count) {
        if (at > MaxOffset || done > MaxOffset - at)
            throw StreamReadError();
        const ssize_t got = ReadSomeAt(Fd.Get(), buffer + done, count - done, at + done);
        if (got < 0)
            throw StreamReadError();
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    Total += done;
    Furthest = std::max(Furthest, at + done);
    return done;
}

void FileByteStream::Read(uint8_t* buffer, std::size_t count)
{
    const uint64_t start = Pos;
    if (ReadUpTo(buffer, count) < count) {
        Pos = start;
        throw StreamReadError();
    }
}

std::size_t FileByteStream::ReadUpTo(uint8_t* buffer, std::size_t count)
{
    if (count == 0)
        return 0;
    // What the block already holds at the position.
    std::size_t done = 0;
    if (Pos >= BlockStart && Pos - BlockStart < BlockFill) {
        const std::size_t offset = static_cast<std::size_t>(Pos - BlockStart);
        done = std::min(count, BlockFill - offset);
        std::memcpy(buffer, Block + offset, done);
    }
    const std::size_t rest = count - done;
    if (rest > 0) {
        const uint64_t at = Pos + done;
        if (rest <= BlockSize && ReadAheadEnd > at && ReadAheadEnd - at >= rest) {
            // A new block, as far as the read-ahead allowance reaches.
            BlockFill = 0;
            const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(BlockSize, ReadAheadEnd - at));
            const std::size_t got = Fetch(at, Block, want);
            BlockStart = at;
            BlockFill = got;
            const std::size_t n = std::min(rest, got);
            std::memcpy(buffer + done, Block, n);
            done += n;
        } else {
            done += Fetch(at, buffer + done, rest);
        }
    }
    Pos += done;
    return done;
}
