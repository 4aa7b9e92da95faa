// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "file_read.h"

// A new file in a folder that gets its name only when it is complete and on
// the disk, and never takes the name of a file that is already there. Every
// step is relative to the folder's descriptor, so a folder renamed or swapped
// for a link meanwhile is never written through its old path.
//
// Where the file system allows it the file has no name at all until then
// (O_TMPFILE, named with linkat), so a crash or a kill leaves nothing behind.
// Elsewhere (FAT file systems of memory cards) it is a hidden file
// ".NAME.sortiva-XXXXXX.tmp" beside its destination, locked from before its
// name can be seen until its writer closes it, and removed when the object
// goes unpublished; one left by a killed writer is removed by
// RemoveLeftoverTempFiles.
class PendingFile {
public:
    // Without a name where the file system allows, or always the hidden name.
    enum class Form { Unnamed, Hidden };

    // Creates the file in the folder open as folderFd (which must stay open
    // while this object lives) for a destination named name, with the
    // permission bits mode (less the umask). A long name is shortened in the
    // hidden name so that it stays within 255 bytes.
    // Throws std::system_error when no file can be created there.
    PendingFile(int folderFd, const std::string& name, mode_t mode, Form form = Form::Unnamed);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Open for reading and writing.
    int Fd() const { return fd_.Get(); }
    // The hidden name inside the folder, or empty for a file without a name.
    const std::string& TempName() const { return tempName_; }

    // Flushes the file's bytes to the disk (fdatasync), then gives it the
    // name name inside the folder. Returns false, changing nothing, when name
    // exists (whatever it is). Throws std::system_error for any other
    // failure, a failed flush included. After success the object no longer
    // owns a name.
    //
    // Without RENAME_NOREPLACE and hard links (FAT and exFAT through FUSE)
    // the name is first reserved as an empty file created exclusively, then
    // the hidden file is renamed over that reservation; a failure removes
    // both.
    bool PublishAs(const std::string& name);

    // Flushes the file's bytes to the disk, then renames it over name inside
    // the folder, replacing what is there, and flushes the folder so that the
    // rename is on the disk too. Only for Form::Hidden. Throws
    // std::system_error; the file then keeps its hidden name.
    void ReplaceAs(const std::string& name);

private:
    int folderFd_;
    std::string tempName_;
    FileDescriptor fd_;
};

// Writes all of bytes to fd, going on after interrupted writes; 0, or the
// system's error code (EIO when the system writes nothing).
int WriteAllBytes(int fd, std::string_view bytes);

// The folder that holds path: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path);

// Why a file could not be replaced: its temporary file could not be made
// (Step::Create) or written, flushed and renamed (Step::Write).
class ReplaceFileError : public std::system_error {
public:
    enum class Step { Create, Write };
    ReplaceFileError(int error, Step step) : std::system_error(error, std::system_category()), FailedStep(step) {}
    Step FailedStep;
};

// Replaces the contents of the file at path so that a crash, a full disk or
// a failed write leaves either the former file or the complete new one,
// never a part: bytes go to a PendingFile of the hidden form beside path,
// which gets exactly the permission bits mode and is renamed over path.
// beforeRename, when set, sees the pending file's path once it is complete.
// The pending file is removed on every way out but the rename. Throws
// ReplaceFileError.
void ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode,
                 const std::function<void(const std::string& tempPath)>& beforeRename = {});

// The hidden name of a pending file for a destination named name: "." NAME
// ".sortiva-" six letters or digits ".tmp", NAME shortened (at a character's
// start) so that the whole stays within 255 bytes. letters are the six.
std::string PendingFileName(const std::string& name, const std::string& letters);

// Whether name has exactly the form PendingFileName gives.
bool IsPendingFileName(const std::string& name);

// Removes from the folder open as folderFd the hidden files that a killed run
// left there: names of exactly PendingFile's form, regular files (never
// followed through a link) that no writer holds locked and that have not
// changed for LeftoverAge. The folder is locked while the sweep looks, so a
// writer's file is never seen before its writer holds its lock. Files of runs
// still going are left alone; errors are ignored (a leftover that cannot be
// removed stays).
void RemoveLeftoverTempFiles(int folderFd);

// How long a hidden file must have been left unchanged before a sweep takes
// it for a killed run's: longer than any copy of one picture takes, since a
// writer that is alive refreshes the change time with every write.
inline constexpr std::chrono::seconds kLeftoverAge{10 * 60};

// For tests: the file system as one without some of what PendingFile uses,
// and a look at each flush.
struct PendingFileSeams {
    bool UnnamedFiles = true;     // O_TMPFILE
    bool RenameNoReplace = true;  // renameat2 with RENAME_NOREPLACE
    bool HardLinks = true;        // linkat
    // Called in place of fdatasync(2) when set: 0, or the error to fail with.
    std::function<int(int fd)> Flush{};
    std::chrono::seconds LeftoverAge = kLeftoverAge;
};
// Sets the seams for every PendingFile made afterwards; not for use while a
// run is going.
void SetPendingFileSeams(const PendingFileSeams& seams);
