// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace {

std::string SystemText(int error)
{
    // The C library's text for the errno value, for example ENOENT gives "No such file or
    // directory".
    return std::error_code(error, std::generic_category()).message();
}

}  // namespace

FileDescriptor OpenRegularFile(const std::string& path, WholeFileRead& refusal)
{
    // Reset first, so a refusal left over from an earlier call never survives a successful open.
    refusal = {};
    // O_NONBLOCK keeps the open of a named pipe without a writer from blocking before
    // CheckRegularFile refuses it.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.IsOpen()) {
        refusal.What = WholeFileRead::Refusal::CannotOpen;
        refusal.Error = errno;
        // A socket cannot be opened at all (ENXIO): say what it is.
        struct stat info {};
        // stat reads the path again, only to name the type. A failed open of a regular file or a
        // directory stays CannotOpen with its errno.
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
            refusal.What = WholeFileRead::Refusal::NotRegular;
            refusal.Type = info.st_mode & S_IFMT;
        }
        return fd;
    }
    // UINT64_MAX sets no size limit, so only the type is checked here. A refused descriptor is
    // reset so the caller sees it closed.
    refusal = CheckRegularFile(fd.Get(), UINT64_MAX);
    if (!refusal)
        fd.Reset();
    return fd;
}

WholeFileRead CheckRegularFile(int fd, uint64_t maxBytes)
{
    WholeFileRead read;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        read.What = WholeFileRead::Refusal::CannotRead;
        read.Error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        read.What = WholeFileRead::Refusal::NotRegular;
        read.Type = info.st_mode & S_IFMT;
    } else if (info.st_size > 0 && static_cast<uint64_t>(info.st_size) > maxBytes) {
        read.What = WholeFileRead::Refusal::TooLarge;
    }
    return read;
}

UserText NotRegularReason(unsigned type)
{
    switch (type) {
    case S_IFDIR: return SystemText(EISDIR);
    case S_IFCHR:
    case S_IFBLK: return UserText(SORTIVA_TEXT("FileBytes", "It is a device, not a regular file"));
    case S_IFIFO: return UserText(SORTIVA_TEXT("FileBytes", "It is a named pipe, not a regular file"));
    case S_IFSOCK: return UserText(SORTIVA_TEXT("FileBytes", "It is a socket, not a regular file"));
    default: return UserText(SORTIVA_TEXT("FileBytes", "It is not a regular file"));
    }
}

UserText WholeFileProblem(const std::string& path, const WholeFileRead& read)
{
    switch (read.What) {
    case WholeFileRead::Refusal::None: return {};
    case WholeFileRead::Refusal::CannotOpen:
        return UserText(SORTIVA_TEXT("FileBytes", "Cannot open file \"%1\". %2"), {path, SystemText(read.Error)});
    case WholeFileRead::Refusal::NotRegular:
        return UserText(SORTIVA_TEXT("FileBytes", "Cannot open file \"%1\". %2"), {path, NotRegularReason(read.Type)});
    case WholeFileRead::Refusal::TooLarge:
        return UserText(SORTIVA_TEXT("FileBytes", "The file \"%1\" is too large to be shown"), {path});
    case WholeFileRead::Refusal::CannotRead:
        return UserText(SORTIVA_TEXT("FileBytes", "Cannot read file \"%1\". %2"), {path, SystemText(read.Error)});
    }
    // Reached only for a What value outside the enum's cases, which gets an empty text.
    return {};
}

std::vector<uint8_t> ReadFileBytes(const std::string& path, uint64_t maxBytes)
{
    std::vector<uint8_t> bytes;
    // For "/dev/zero" the open succeeds, CheckRegularFile finds S_IFCHR, and this throws "Cannot
    // open file "/dev/zero". It is a device, not a regular file".
    if (const WholeFileRead read = ReadWholeFile(path, bytes, maxBytes); !read)
        throw FileReadError(WholeFileProblem(path, read));
    return bytes;
}
