// SPDX-License-Identifier: GPL-3.0-or-later
#include "pending_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> unnamedAllowed{true};

constexpr std::string_view TempMark = ".sortiva-";
// mkostemp's six letters or digits.
constexpr std::size_t RandomLetters = 6;

[[noreturn]] void ThrowErrno(int error)
{
    throw std::system_error(error, std::system_category());
}

bool IsAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// "." NAME ".sortiva-" and six letters or digits.
bool IsTempName(std::string_view name)
{
    const std::size_t tail = TempMark.size() + RandomLetters;
    if (name.size() <= 1 + tail || name[0] != '.')
        return false;
    if (name.substr(name.size() - tail, TempMark.size()) != TempMark)
        return false;
    const std::string_view letters = name.substr(name.size() - RandomLetters);
    return std::all_of(letters.begin(), letters.end(), IsAsciiAlnum);
}

// The process's file mode mask, read without changing it (umask(2) can only
// be read by setting it, which would race with other threads).
mode_t ProcessUmask()
{
    static const mode_t mask = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Umask:", 0) == 0)
                return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        return static_cast<mode_t>(022);
    }();
    return mask;
}

// The named form: created exclusively under a fresh name and locked at once,
// so that RemoveLeftoverTempFiles can tell it from a killed run's. It gets the
// mode an open(2) with mode would give it.
int CreateNamed(const std::string& folder, const std::string& name, mode_t mode, std::string& path)
{
    // Keep the temporary name within the usual 255-byte limit.
    std::string candidate = folder + "." + name.substr(0, 200) + std::string(TempMark) + "XXXXXX";
    const int fd = ::mkostemp(candidate.data(), O_CLOEXEC);
    if (fd < 0)
        ThrowErrno(errno);
    ::fchmod(fd, mode & ~ProcessUmask());
    ::flock(fd, LOCK_EX | LOCK_NB);
    path = std::move(candidate);
    return fd;
}

}  // namespace

PendingFile::PendingFile(const std::string& folder, const std::string& name, mode_t mode)
{
    if (unnamedAllowed) {
        fd_.Reset(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
        if (fd_.IsOpen())
            return;
    }
    // No O_TMPFILE here (or it failed for a reason the named file will
    // report too).
    fd_.Reset(CreateNamed(folder, name, mode, tempPath_));
}

PendingFile::~PendingFile()
{
    // The name goes first; the descriptor closes after.
    if (!tempPath_.empty())
        ::unlink(tempPath_.c_str());
}

bool PendingFile::PublishAs(const std::string& path)
{
    if (tempPath_.empty()) {
        // linkat never replaces an existing name. The /proc form needs no
        // privilege; AT_EMPTY_PATH serves where /proc is not mounted.
        char procPath[64];
        std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd_.Get());
        if (::linkat(AT_FDCWD, procPath, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        const int error = errno;
        if (error == EEXIST)
            return false;
        if (::linkat(fd_.Get(), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno == EEXIST)
            return false;
        ThrowErrno(error);
    }
    if (::renameat2(AT_FDCWD, tempPath_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        tempPath_.clear();
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS)
        ThrowErrno(errno);
    // A file system without RENAME_NOREPLACE: a hard link does not replace
    // either; the hidden name is dropped after it.
    if (::link(tempPath_.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST)
            return false;
        ThrowErrno(errno);
    }
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
    return true;
}

void RemoveLeftoverTempFiles(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTempName(entry->d_name))
            continue;
        const FileDescriptor file(::openat(dirFd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        if (!file.IsOpen())
            continue;
        const int fd = file.Get();
        struct stat opened {};
        struct stat named {};
        // A writer still going holds the lock; the name must still be the
        // file that was locked.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

void AllowUnnamedTempFiles(bool allow)
{
    unnamedAllowed = allow;
}
