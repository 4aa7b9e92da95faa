/*
 * Reads a whole file into memory, refusing anything beyond maxBytes and turning each failure into
 * an ImagingError that names the path. The descriptor is opened non-blocking and close-on-exec,
 * and OpenFile closes it on every return or throw.
 */
#include "file_bytes.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rgbimage.h"

namespace {

ImagingError Failure(const char* what, const std::string& path, int error)
{
    // The message is the caller's words, the quoted path, then the generic category's text for
    // error.
    return ImagingError(std::string(what) + " \"" + path + "\". " +
                        std::error_code(error, std::generic_category()).message());
}

// Closes the descriptor on every way out.
struct OpenFile {
    int Fd;
    ~OpenFile() { ::close(Fd); }
};

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path, uint64_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw Failure("Cannot open file", path, errno);
    const OpenFile file{fd};
    const auto tooLarge = [&path] { return ImagingError("The file \"" + path + "\" is too large to be shown"); };
    std::vector<uint8_t> bytes;
    struct stat info {};
    // The fstat size only rejects early and reserves; the loop still counts, since a pipe has no
    // size and a file may grow while read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        if (static_cast<uint64_t>(info.st_size) > maxBytes)
            throw tooLarge();
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw Failure("Cannot read file", path, errno);
        if (got == 0)
            break;
        // Checked before the insert, so bytes never holds more than maxBytes.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes)
            throw tooLarge();
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}
