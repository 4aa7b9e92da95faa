// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "user_text.h"

// A name given to the program that added no picture, with the reason.
struct RejectedName {
    std::string Name;
    UserText Reason;
};

// What names given on the command line or dropped on the windows come to.
struct PictureNames {
    // The files to add as Open adds chosen files, in the order given (a
    // folder's files in byte order of their names).
    std::vector<std::string> Files;
    // The names that added nothing, in the order given.
    std::vector<RejectedName> Rejected;
};

// Turns names (paths as the file system's bytes, relative ones taken from the
// current folder) into files for the picture list. A file (anything that is,
// or links to, a regular file) is taken as it is; a folder adds the regular
// files directly inside it whose names end in ".jpg" or ".jpeg" in any letter
// case, not those of its subfolders. Paths come out absolute, with "." parts
// and doubled slashes dropped; ".." is kept, as it may cross a link.
// Rejected: a name that is neither a file nor a folder, a folder without such
// files, and a folder that cannot be read (with the system's reason).
PictureNames ExpandPictureNames(const std::vector<std::string>& names);

// One line per rejected name, "NAME: REASON" (the reason's English), for the
// box that lists them; past maxLines names the last line says how many more
// there are, so the box fits on the screen. moreLine makes that line; by
// default "... and N more".
inline constexpr std::size_t kMaxRejectedLines = 20;
std::string RejectedNamesText(const std::vector<RejectedName>& rejected, std::size_t maxLines = kMaxRejectedLines,
                              const std::function<std::string(std::size_t)>& moreLine = {});
