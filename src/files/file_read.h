// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading files one way: a descriptor that closes itself, the read(2) and
// pread(2) that go on after a signal, and the whole of a file read into
// memory up to a limit.

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

// A file descriptor, closed when it goes out of scope.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int Release() { return std::exchange(fd_, -1); }
    // Closes the descriptor held (errno is kept) and holds fd instead.
    void Reset(int fd = -1);

private:
    int fd_ = -1;
};

// Opens path for reading only: close-on-exec, and non-blocking so that a
// named pipe cannot hang the caller (no effect on regular files). Not open,
// with errno set, when the open fails.
FileDescriptor OpenForReading(const std::string& path);

// Up to count bytes from fd's position (ReadSome) or from offset (ReadSomeAt),
// asked again when a signal interrupts: the bytes read, 0 at the end, -1 with
// errno on failure.
ssize_t ReadSome(int fd, void* buffer, std::size_t count);
ssize_t ReadSomeAt(int fd, void* buffer, std::size_t count, uint64_t offset);

// All of [offset, offset + size) of fd into buffer: 0, or the errno of a
// failed read (EIO when the file ends before).
int ReadExactlyAt(int fd, void* buffer, std::size_t size, uint64_t offset);

// The size of the regular file fd, at most limit; 0 for anything else.
std::size_t SizeUpTo(int fd, std::size_t limit);

// Appends to bytes what fd holds from its position to its end, at most limit
// bytes. bytes is a container of bytes with size(), reserve(), resize() and
// data(): a std::string, a std::vector<uint8_t>, a QByteArray. Returns 0, or
// the errno of a failed read (bytes then keeps what was read before it).
template <typename Bytes>
int ReadToEnd(int fd, Bytes& bytes, std::size_t limit = SIZE_MAX)
{
    bytes.reserve(bytes.size() + SizeUpTo(fd, limit));
    char chunk[64 * 1024];
    for (std::size_t left = limit; left > 0;) {
        const ssize_t got = ReadSome(fd, chunk, std::min(sizeof chunk, left));
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        const auto at = static_cast<std::size_t>(bytes.size());
        bytes.resize(at + static_cast<std::size_t>(got));
        std::memcpy(bytes.data() + at, chunk, static_cast<std::size_t>(got));
        left -= static_cast<std::size_t>(got);
    }
    return 0;
}
