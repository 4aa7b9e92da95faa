// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_bytes.h"

#include <cerrno>
#include <cstddef>
#include <system_error>

#include "file_read.h"

namespace {

std::string SystemText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path, uint64_t maxBytes)
{
    const FileDescriptor fd = OpenForReading(path);
    if (!fd.IsOpen()) {
        const int error = errno;
        throw FileReadError(
            UserText(SORTIVA_TEXT("FileBytes", "Cannot open file \"%1\". %2"), {path, SystemText(error)}));
    }
    const auto tooLarge = [&path] {
        return FileReadError(UserText(SORTIVA_TEXT("FileBytes", "The file \"%1\" is too large to be shown"), {path}));
    };
    if (SizeUpTo(fd.Get(), SIZE_MAX) > maxBytes)
        throw tooLarge();
    // One byte more than allowed tells a file that grew past the limit.
    const std::size_t limit = maxBytes >= SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(maxBytes) + 1;
    std::vector<uint8_t> bytes;
    if (const int error = ReadToEnd(fd.Get(), bytes, limit))
        throw FileReadError(
            UserText(SORTIVA_TEXT("FileBytes", "Cannot read file \"%1\". %2"), {path, SystemText(error)}));
    if (bytes.size() > maxBytes)
        throw tooLarge();
    return bytes;
}
