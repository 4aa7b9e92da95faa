// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_bytes.h"

#include <cerrno>
#include <cstddef>
#include <system_error>

#include "file_read.h"

namespace {

FileReadError Failure(const char* what, const std::string& path, int error)
{
    return FileReadError(std::string(what) + " \"" + path + "\". " +
                         std::error_code(error, std::generic_category()).message());
}

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path, uint64_t maxBytes)
{
    const FileDescriptor fd = OpenForReading(path);
    if (!fd.IsOpen())
        throw Failure("Cannot open file", path, errno);
    const auto tooLarge = [&path] { return FileReadError("The file \"" + path + "\" is too large to be shown"); };
    if (SizeUpTo(fd.Get(), SIZE_MAX) > maxBytes)
        throw tooLarge();
    // One byte more than allowed tells a file that grew past the limit.
    const std::size_t limit = maxBytes >= SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(maxBytes) + 1;
    std::vector<uint8_t> bytes;
    if (const int error = ReadToEnd(fd.Get(), bytes, limit))
        throw Failure("Cannot read file", path, error);
    if (bytes.size() > maxBytes)
        throw tooLarge();
    return bytes;
}
