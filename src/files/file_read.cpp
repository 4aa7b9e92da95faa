// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <limits>

void FileDescriptor::Reset(int fd)
{
    if (fd_ >= 0) {
        // Saving errno around close keeps the failure that led to the reset readable by the
        // caller, since close can overwrite errno.
        const int error = errno;
        ::close(fd_);
        errno = error;
    }
    // Passing -1 (the default) leaves nothing held, so a later Reset or the destructor closes
    // nothing twice.
    fd_ = fd;
}

FileDescriptor OpenForReading(const std::string& path)
{
    return FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
}

std::size_t SizeUpTo(int fd, std::size_t limit)
{
    struct stat info {};
    // A pipe, device, failed fstat or empty file gives 0, which only means no size is known in
    // advance.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return 0;
    // Example: st_size of 10 MiB with a limit of 4 MiB gives 4 MiB.
    return static_cast<std::size_t>(std::min<uint64_t>(static_cast<uint64_t>(info.st_size), limit));
}

ssize_t ReadSome(int fd, void* buffer, std::size_t count)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer, count);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

ssize_t ReadSomeAt(int fd, void* buffer, std::size_t count, uint64_t offset)
{
    // An offset beyond off_t's range would turn negative in the cast, so it fails with EOVERFLOW
    // before pread.
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
        errno = EOVERFLOW;
        return -1;
    }
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, count, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

int ReadExactlyAt(int fd, void* buffer, std::size_t size, uint64_t offset)
{
    auto* at = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        const ssize_t n = ReadSomeAt(fd, at, size, offset);
        if (n < 0)
            return errno;
        // A zero-byte read before size reaches 0 means the file ended inside the range, and errno
        // is not set then, so EIO reports it.
        if (n == 0)
            return EIO;
        at += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return 0;
}
