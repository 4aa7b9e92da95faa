/*
 * Exact reads for both streams: the memory one copies from the caller's bytes, the file one reads
 * at the stream's own Pos with pread, never using the descriptor's offset. Pos advances only once
 * every byte has arrived, so a throw leaves it unchanged.
 */
#include "bytestream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

void MemoryByteStream::Read(uint8_t* buffer, std::size_t count)
{
    // Pos may lie anywhere after a seek; compare without forming Pos + count.
    if (Pos > Size || count > Size - Pos)
        throw StreamReadError();
    // memcpy needs valid pointers even for zero bytes, so an empty read skips it.
    if (count > 0)
        std::memcpy(buffer, Data + Pos, count);
    Pos += count;
}

namespace {

FileOpenError OpenError(const std::string& path, int error)
{
    return FileOpenError("Cannot open file \"" + path + "\". " +
                         std::error_code(error, std::generic_category()).message());
}

} // namespace

FileByteStream::FileByteStream(const std::string& path)
{
    // Non-blocking so that a named pipe cannot hang the caller; it has no
    // effect on regular files.
    Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Fd < 0)
        throw OpenError(path, errno);
    struct stat info {};
    // Opening a folder read-only succeeds, so fstat catches it; a failed fstat lets the open
    // stand.
    if (::fstat(Fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(Fd);
        throw OpenError(path, EISDIR);
    }
}

FileByteStream::~FileByteStream()
{
    ::close(Fd);
}

void FileByteStream::Read(uint8_t* buffer, std::size_t count)
{
    constexpr uint64_t MaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    std::size_t done = 0;
    while (done < count) {
        const uint64_t at = Pos + done;
        // off_t is signed, so a position past its maximum, reachable by Seek, cannot be given to
        // pread.
        if (at > MaxOffset)
            throw StreamReadError();
        const ssize_t got = ::pread(Fd, buffer + done, count - done, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        // A zero result means the file ended before count bytes.
        if (got <= 0)
            throw StreamReadError();
        done += static_cast<std::size_t>(got);
        Total += static_cast<uint64_t>(got);
    }
    Pos += count;
}
