// SPDX-License-Identifier: GPL-3.0-or-later
#include "pending_file.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

PendingFileSeams seams;

constexpr std::string_view kTempMark = ".sortiva-";
constexpr std::string_view kTempEnd = ".tmp";
constexpr std::size_t kRandomLetters = 6;
// The longest file name Linux file systems take.
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

[[noreturn]] void ThrowErrno(int error)
{
    throw std::system_error(error, std::system_category());
}

bool InAlphabet(char c)
{
    return kAlphabet.find(c) != std::string_view::npos;
}

std::string RandomLettersText()
{
    unsigned char random[kRandomLetters];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        static thread_local std::mt19937 fallback{std::random_device{}()};
        for (unsigned char& r : random)
            r = static_cast<unsigned char>(fallback());
    }
    std::string letters;
    for (unsigned char r : random)
        letters += kAlphabet[r % kAlphabet.size()];
    return letters;
}

// While it lives, the folder is locked: shared by writers creating their
// files, exclusive for a sweep. Its own open of the folder, so that the lock
// of one thread is not released by another's. A folder that cannot be locked
// (some FUSE file systems), or whose lock another process holds for longer
// than kMostWait, is used without; the sweep's age rule still holds. Never a
// wait without end: a lock held by anyone must not keep a run from hearing
// its stop.
class FolderLock {
public:
    static constexpr std::chrono::milliseconds kMostWait{500};

    FolderLock(int folderFd, int operation) : fd_(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (!fd_.IsOpen())
            return;
        const auto until = std::chrono::steady_clock::now() + kMostWait;
        while (::flock(fd_.Get(), operation | LOCK_NB) != 0 && (errno == EINTR || errno == EWOULDBLOCK) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

private:
    FileDescriptor fd_;
};

int Flush(int fd)
{
    if (seams.Flush)
        return seams.Flush(fd);
    while (::fdatasync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// The named form: a fresh name created exclusively and locked before any
// other process can look for it (the sweep takes the folder's lock
// exclusively). It gets the mode an open(2) with mode gives.
int CreateNamed(int folderFd, const std::string& name, mode_t mode, std::string& tempName)
{
    const FolderLock lock(folderFd, LOCK_SH);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = PendingFileName(name, RandomLettersText());
        const int fd = ::openat(folderFd, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            ThrowErrno(errno);
        ::flock(fd, LOCK_EX | LOCK_NB);
        tempName = std::move(candidate);
        return fd;
    }
    ThrowErrno(EEXIST);
}

}  // namespace

std::string PendingFileName(const std::string& name, const std::string& letters)
{
    const std::size_t room = kMaxNameBytes - 1 - kTempMark.size() - kRandomLetters - kTempEnd.size();
    std::size_t keep = std::min(name.size(), room);
    // Not in the middle of a UTF-8 character: FAT file systems refuse such
    // names.
    if (keep < name.size())
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
    return "." + name.substr(0, keep) + std::string(kTempMark) + letters + std::string(kTempEnd);
}

bool IsPendingFileName(const std::string& name)
{
    const std::size_t tail = kTempMark.size() + kRandomLetters + kTempEnd.size();
    if (name.size() <= 1 + tail || name.size() > kMaxNameBytes || name[0] != '.')
        return false;
    const std::string_view view(name);
    const std::string_view end = view.substr(view.size() - tail);
    if (end.substr(0, kTempMark.size()) != kTempMark || end.substr(end.size() - kTempEnd.size()) != kTempEnd)
        return false;
    const std::string_view letters = end.substr(kTempMark.size(), kRandomLetters);
    return std::all_of(letters.begin(), letters.end(), InAlphabet);
}

PendingFile::PendingFile(int folderFd, const std::string& name, mode_t mode, Form form) : folderFd_(folderFd)
{
    if (seams.UnnamedFiles && form == Form::Unnamed) {
        fd_.Reset(::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
        if (fd_.IsOpen())
            return;
    }
    // No O_TMPFILE here (or it failed for a reason the named file will
    // report too).
    fd_.Reset(CreateNamed(folderFd, name, mode, tempName_));
}

PendingFile::~PendingFile()
{
    // The name goes first; the descriptor closes after.
    if (!tempName_.empty())
        ::unlinkat(folderFd_, tempName_.c_str(), 0);
}

bool PendingFile::PublishAs(const std::string& name)
{
    if (const int error = Flush(fd_.Get()))
        ThrowErrno(error);
    if (tempName_.empty()) {
        // linkat never replaces an existing name. The /proc form needs no
        // privilege; AT_EMPTY_PATH serves where /proc is not mounted.
        char procPath[64];
        std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd_.Get());
        if (::linkat(AT_FDCWD, procPath, folderFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        const int error = errno;
        if (error == EEXIST)
            return false;
        if (::linkat(fd_.Get(), "", folderFd_, name.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno == EEXIST)
            return false;
        ThrowErrno(error);
    }
    const char* temp = tempName_.c_str();
    int error = EINVAL;
    if (seams.RenameNoReplace) {
        if (::renameat2(folderFd_, temp, folderFd_, name.c_str(), RENAME_NOREPLACE) == 0) {
            tempName_.clear();
            return true;
        }
        error = errno;
    }
    if (error == EEXIST)
        return false;
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        ThrowErrno(error);
    // A file system without RENAME_NOREPLACE: a hard link does not replace
    // either; the hidden name is dropped after it.
    error = EPERM;
    if (seams.HardLinks) {
        if (::linkat(folderFd_, temp, folderFd_, name.c_str(), 0) == 0) {
            ::unlinkat(folderFd_, temp, 0);
            tempName_.clear();
            return true;
        }
        error = errno;
    }
    if (error == EEXIST)
        return false;
    if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS && error != EMLINK)
        ThrowErrno(error);
    // Neither (FAT through FUSE): the name is reserved by an exclusive
    // create, which fails when it exists, and the hidden file is renamed
    // over the reservation, which is ours.
    const int reserved = ::openat(folderFd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (reserved < 0) {
        if (errno == EEXIST)
            return false;
        ThrowErrno(errno);
    }
    ::close(reserved);
    if (::renameat(folderFd_, temp, folderFd_, name.c_str()) != 0) {
        error = errno;
        ::unlinkat(folderFd_, name.c_str(), 0);
        ThrowErrno(error);
    }
    tempName_.clear();
    return true;
}

void PendingFile::ReplaceAs(const std::string& name)
{
    if (tempName_.empty())
        ThrowErrno(EINVAL);
    if (const int error = Flush(fd_.Get()))
        ThrowErrno(error);
    if (::renameat(folderFd_, tempName_.c_str(), folderFd_, name.c_str()) != 0)
        ThrowErrno(errno);
    tempName_.clear();
    // The rename itself reaches the disk with the folder.
    ::fsync(folderFd_);
}

int WriteAllBytes(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode,
                 const std::function<void(const std::string& tempPath)>& beforeRename)
{
    const std::string folder = FolderOf(path);
    const std::string name = path.substr(path.rfind('/') + 1);
    const FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.IsOpen())
        throw ReplaceFileError(errno, ReplaceFileError::Step::Create);
    std::optional<PendingFile> file;
    try {
        file.emplace(folderFd.Get(), name, mode, PendingFile::Form::Hidden);
    } catch (const std::system_error& e) {
        throw ReplaceFileError(e.code().value(), ReplaceFileError::Step::Create);
    }
    const auto fail = [](int error) { throw ReplaceFileError(error, ReplaceFileError::Step::Write); };
    if (::fchmod(file->Fd(), mode) != 0)
        fail(errno);
    if (const int error = WriteAllBytes(file->Fd(), bytes))
        fail(error);
    if (beforeRename)
        beforeRename((folder == "/" ? "" : folder) + "/" + file->TempName());
    try {
        file->ReplaceAs(name);
    } catch (const std::system_error& e) {
        fail(e.code().value());
    }
}

void RemoveLeftoverTempFiles(int folderFd)
{
    const FolderLock lock(folderFd, LOCK_EX);
    // A descriptor of its own for the listing: closedir closes it.
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        ::close(listFd);
        return;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsPendingFileName(entry->d_name))
            continue;
        const FileDescriptor file(
            ::openat(folderFd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        if (!file.IsOpen())
            continue;
        const int fd = file.Get();
        struct stat opened {};
        struct stat named {};
        // Unchanged for the age: a writer still going changes its file with
        // every write (the modification time is the source's, so the change
        // time tells). It also holds the lock; and the name must still be the
        // file that was looked at.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            now.tv_sec - opened.st_ctim.tv_sec >= seams.LeftoverAge.count() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev)
            ::unlinkat(folderFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

void SetPendingFileSeams(const PendingFileSeams& newSeams)
{
    seams = newSeams;
}
