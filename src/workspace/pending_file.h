// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <string>

#include "file_read.h"

// A new file in a folder that gets its name only when it is complete, and
// never takes the name of a file that is already there.
//
// Where the file system allows it the file has no name at all until then
// (O_TMPFILE, named with linkat), so a crash or a kill leaves nothing behind.
// Elsewhere (FAT file systems of memory cards) it is a hidden file
// ".NAME.sortiva-XXXXXX" beside its destination, locked while its writer
// lives and removed when the object goes unpublished; one left by a killed
// writer is removed by RemoveLeftoverTempFiles.
class PendingFile {
public:
    // Creates the file in folder (which ends with "/") for a destination
    // named name, with the permission bits mode (less the umask).
    // Throws std::system_error when no file can be created there.
    PendingFile(const std::string& folder, const std::string& name, mode_t mode);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Open for reading and writing.
    int Fd() const { return fd_.Get(); }
    // The hidden name, or empty for a file without a name.
    const std::string& TempPath() const { return tempPath_; }

    // Gives the file the name path. Returns false, changing nothing, when
    // path exists (whatever it is). Throws std::system_error for any other
    // failure. After success the object no longer owns a name.
    bool PublishAs(const std::string& path);

private:
    std::string tempPath_;
    FileDescriptor fd_;
};

// Removes from folder (ending with "/") the hidden temporary files that a
// killed run left there: names of PendingFile's pattern whose writer is gone
// (no lock held on them). Files of runs still going are left alone. Errors
// are ignored: a leftover that cannot be removed stays.
void RemoveLeftoverTempFiles(const std::string& folder);

// For tests of the hidden-file path: false makes every PendingFile a named
// one, as on file systems without O_TMPFILE. True by default.
void AllowUnnamedTempFiles(bool allow);
