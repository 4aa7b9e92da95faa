// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpeg_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "bytestream.h"
#include "pending_file.h"
#include "raw_previews.h"
#include "terminal_text.h"

namespace {

std::string_view AsText(const std::vector<uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

int Fail(const std::string& message)
{
    PrintCliError(message);
    return 1;
}

std::string SystemReason(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

// A file that is not a regular one (a device such as /dev/stdout, a pipe) is
// written where it is.
int WriteInPlace(const std::string& out, const std::vector<uint8_t>& bytes)
{
    const int fd = ::open(out.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return Fail("Cannot create file \"" + out + "\". " + SystemReason(errno));
    int error = WriteAllBytes(fd, AsText(bytes));
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        return Fail("Cannot write file \"" + out + "\". " + SystemReason(error));
    return 0;
}

// A regular file (or a new name) gets its bytes through a hidden temporary
// file beside it and a rename, so that OUT is either as it was or complete:
// a full disk or a crash never leaves it half-written. A symbolic link is
// followed, so the rename replaces the file it points to and not the link.
int WriteThroughRename(const std::string& out, const std::vector<uint8_t>& bytes)
{
    std::string target = out;
    struct stat linkInfo {};
    if (::lstat(out.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(out.c_str(), resolved))
            return Fail("Cannot create file \"" + out + "\". " + SystemReason(errno));
        target = resolved;
    }
    // OUT keeps the permissions of the file it replaces, a new one gets the
    // usual ones.
    struct stat former {};
    mode_t mode = 0;
    if (::stat(target.c_str(), &former) == 0) {
        mode = former.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    try {
        ReplaceFile(target, AsText(bytes), mode);
    } catch (const ReplaceFileError& e) {
        const char* what =
            e.FailedStep == ReplaceFileError::Step::Create ? "Cannot create file \"" : "Cannot write file \"";
        return Fail(what + out + "\". " + e.code().message());
    }
    return 0;
}

}  // namespace

int WriteExtractedJpeg(const std::string& input, const struct stat& inputInfo, const std::string& out,
                       const std::vector<uint8_t>& bytes)
{
    // out may be the input under another name: writing it would replace
    // the photograph by its thumbnail.
    struct stat existing {};
    const bool exists = ::stat(out.c_str(), &existing) == 0;
    if (exists && existing.st_dev == inputInfo.st_dev && existing.st_ino == inputInfo.st_ino)
        return Fail("\"" + out + "\" is the input file " + input + "; nothing written");
    if (exists && !S_ISREG(existing.st_mode))
        return WriteInPlace(out, bytes);
    return WriteThroughRename(out, bytes);
}

bool ReadRawFileJpeg(const std::string& path, bool smallest, std::vector<uint8_t>& bytes, struct stat& inputInfo,
                     std::string& why)
{
    try {
        FileByteStream stream(path);
        const RawPreviews previews = FindRawPreviews(stream);
        const RawJpeg* jpeg = smallest ? previews.Smallest() : previews.Largest();
        if (jpeg == nullptr || ::stat(path.c_str(), &inputInfo) != 0) {
            why = path + " has no embedded JPEG preview";
            return false;
        }
        bytes = ReadRawJpeg(stream, *jpeg);
        return true;
    } catch (const FileOpenError& e) {
        why = e.what();
    } catch (const StreamReadError& e) {
        why = "Cannot read file \"" + path + "\". " + e.what();
    }
    return false;
}
