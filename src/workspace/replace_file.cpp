// SPDX-License-Identifier: GPL-3.0-or-later
#include "replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // For example "a/b.jpg" gives "a", while "/x" gives "/" because its only slash is the root
    // itself.
    return slash == 0 ? "/" : path.substr(0, slash);
}

int WriteAllBytes(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes with bytes left would loop forever, so it counts as EIO.
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

void ReplaceFile(const std::string& path, std::string tempPattern, std::string_view bytes, mode_t mode,
                 const std::function<void(const std::string& tempPath)>& beforeRename)
{
    // mkstemp fills the XXXXXX of tempPattern in place, so from here tempPattern holds the
    // temporary file's path, which Cleanup, beforeRename and the rename use.
    const int fd = ::mkstemp(tempPattern.data());
    if (fd < 0) {
        throw ReplaceFileError(errno, ReplaceFileError::Step::Create);
    }
    // Its destructor runs on every way out, thrown or not: it closes fd unless already closed and
    // removes the temporary file unless it was renamed.
    struct Cleanup {
        const std::string& Path;
        int Fd;
        bool Renamed = false;
        ~Cleanup()
        {
            if (Fd >= 0) {
                ::close(Fd);
            }
            if (!Renamed) {
                ::unlink(Path.c_str());
            }
        }
    } cleanup{tempPattern, fd};
    const auto fail = [](int error) { throw ReplaceFileError(error, ReplaceFileError::Step::Write); };
    if (::fchmod(fd, mode) != 0) {
        fail(errno);
    }
    if (const int error = WriteAllBytes(fd, bytes); error != 0) {
        fail(error);
    }
    // The exchange sets Fd to -1 first, so Cleanup never closes the descriptor twice, even when
    // close fails.
    if (::fsync(fd) != 0 || ::close(std::exchange(cleanup.Fd, -1)) != 0) {
        fail(errno);
    }
    if (beforeRename) {
        beforeRename(tempPattern);
    }
    if (::rename(tempPattern.c_str(), path.c_str()) != 0) {
        fail(errno);
    }
    // Set only once the rename succeeded, so Cleanup leaves the new file at path alone.
    cleanup.Renamed = true;
    // The rename itself reaches the disk with the folder.
    if (const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
