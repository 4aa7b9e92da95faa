// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing a file's contents so that a crash, a full disk or a failed write
// leaves either the former file or the complete new one, never a part.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <system_error>

// The folder that holds path: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path);

// Writes all of bytes to fd, going on after interrupted writes; 0, or the
// system's error code.
int WriteAllBytes(int fd, std::string_view bytes);

// Why a file could not be replaced: its temporary file could not be made
// (Step::Create) or written, synced and renamed (Step::Write).
class ReplaceFileError : public std::system_error {
public:
    enum class Step { Create, Write };
    ReplaceFileError(int error, Step step) : std::system_error(error, std::system_category()), FailedStep(step) {}
    Step FailedStep;
};

// Writes bytes to a temporary file made from tempPattern (a path in path's
// folder ending in "XXXXXX"), gives it mode, syncs it and renames it over
// path, then syncs the folder. The temporary file is removed on every way
// out but the rename. beforeRename, when set, sees the temporary file's path
// once it is complete. Throws ReplaceFileError.
void ReplaceFile(const std::string& path, std::string tempPattern, std::string_view bytes, mode_t mode,
                 const std::function<void(const std::string& tempPath)>& beforeRename = {});
