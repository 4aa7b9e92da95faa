// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_read.h"
#include "user_text.h"

// Reading a whole file, the one way every room does it: only a regular file,
// told by fstat on the open descriptor before a byte is read (a device, a
// named pipe or a socket is refused at once, so /dev/zero cannot flood the
// reader nor a pipe without a writer hang it), and at most a limit.

// Why a file was not read whole.
struct WholeFileRead {
    enum class Refusal {
        None,        // read
        CannotOpen,  // Error holds the open's errno
        NotRegular,  // Type holds the file's type bits (S_IFDIR, S_IFCHR, S_IFIFO, ...)
        TooLarge,    // larger than the limit, or grew past it while read
        CannotRead,  // Error holds the read's errno
    };
    Refusal What = Refusal::None;
    int Error = 0;
    unsigned Type = 0;

    explicit operator bool() const { return What == Refusal::None; }
};

// Opens path for reading (non-blocking, close-on-exec, never as the
// controlling terminal) when it names a regular file. Otherwise a closed
// descriptor and why in refusal: CannotOpen, or NotRegular also where the
// open itself failed on something that is no regular file (a socket).
FileDescriptor OpenRegularFile(const std::string& path, WholeFileRead& refusal);

// Whether the open fd is a regular file of at most maxBytes.
WholeFileRead CheckRegularFile(int fd, uint64_t maxBytes);

// The whole of the regular file fd (from its position) appended to bytes, a
// container of bytes as ReadToEnd takes; nothing is read when fd is not a
// regular file of at most maxBytes.
template <typename Bytes>
WholeFileRead ReadWholeFile(int fd, Bytes& bytes, uint64_t maxBytes)
{
    WholeFileRead read = CheckRegularFile(fd, maxBytes);
    if (!read)
        return read;
    const std::size_t before = static_cast<std::size_t>(bytes.size());
    // One byte more than allowed tells a file that grew past the limit.
    const std::size_t limit = maxBytes >= SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(maxBytes) + 1;
    if (const int error = ReadToEnd(fd, bytes, limit)) {
        read.What = WholeFileRead::Refusal::CannotRead;
        read.Error = error;
    } else if (static_cast<uint64_t>(bytes.size() - before) > maxBytes) {
        read.What = WholeFileRead::Refusal::TooLarge;
    }
    return read;
}

// The same for the file at path.
template <typename Bytes>
WholeFileRead ReadWholeFile(const std::string& path, Bytes& bytes, uint64_t maxBytes)
{
    WholeFileRead read;
    const FileDescriptor fd = OpenRegularFile(path, read);
    return fd.IsOpen() ? ReadWholeFile(fd.Get(), bytes, maxBytes) : read;
}

// Why path was not read, for the user: "Cannot open file "PATH". No such
// file or directory", "Cannot open file "PATH". It is a device, not a
// regular file", "The file "PATH" is too large to be shown", "Cannot read
// file "PATH". Input/output error". Empty for a file that was read.
UserText WholeFileProblem(const std::string& path, const WholeFileRead& read);

// The reason a file of the type bits type is no regular file: the system's
// "Is a directory" for a folder, "It is a device, not a regular file" and the
// like for the rest.
UserText NotRegularReason(unsigned type);

// A file that cannot be read whole: the message names the file and the
// reason.
class FileReadError : public UserTextError {
public:
    using UserTextError::UserTextError;
};

// The whole file at path, at most maxBytes. Throws FileReadError with
// WholeFileProblem's text when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path, uint64_t maxBytes = UINT64_MAX);
