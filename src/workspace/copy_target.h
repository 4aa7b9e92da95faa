// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "copy_run.h"
#include "user_text.h"

// The folder the items come from that the target is, or lies inside, as the
// item's path names it; none when the target is elsewhere or does not
// exist. Folders are compared as the file system finds them (device and
// inode of the target and of each folder above it), so a link or another
// spelling of the path does not hide the card.
std::optional<std::string> SourceFolderHolding(const std::vector<CopyItem>& items, const std::string& target);

// "the target TARGET is inside the folder the pictures come from (FOLDER)".
UserText TargetInsideSourceText(const std::string& target, const std::string& folder);

// The user's pictures folder: XDG_PICTURES_DIR of userDirs (the text of
// user-dirs.dirs: lines XDG_PICTURES_DIR="$HOME/Pictures" or an absolute
// path in quotes) when it names a folder that exists, otherwise home.
std::string PicturesFolderFrom(const std::string& userDirs, const std::string& home);

// The same from $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs)
// and $HOME; empty when HOME is not set either.
std::string PicturesFolder();
