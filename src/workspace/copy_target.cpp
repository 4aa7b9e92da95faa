// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy_target.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include <sys/stat.h>

#include "file_bytes.h"

namespace {

using FileId = std::pair<dev_t, ino_t>;

// Gives the device and inode of path only when it names a folder; stat follows links, so a link to
// a folder gives the folder's own pair, and anything that is not a folder, or cannot be reached,
// gives none.
std::optional<FileId> IdOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// The text before the last slash: "/media/card/DCIM/a.jpg" gives "/media/card/DCIM", "/a.jpg"
// gives "/" and "a.jpg" gives ".".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

}  // namespace

std::optional<std::string> SourceFolderHolding(const std::vector<CopyItem>& items, const std::string& target)
{
    // Keyed by device and inode; emplace keeps the first spelling met, so two paths naming one
    // folder report the first item's.
    std::map<FileId, std::string> sources;
    std::set<std::string> seen;  // a card's thousands of pictures share a few folders
    for (const CopyItem& item : items) {
        const std::string folder = FolderOf(item.Path);
        // A folder already met, found or not, is not stat'ed again.
        if (!seen.insert(folder).second)
            continue;
        if (const std::optional<FileId> id = IdOf(folder))
            sources.emplace(*id, folder);
    }
    if (sources.empty())
        return std::nullopt;
    std::error_code error;
    // canonical needs the target to exist; a missing target, or one that cannot be resolved, gives
    // none.
    std::filesystem::path at = std::filesystem::canonical(target, error);
    if (error)
        return std::nullopt;
    // From the target up to the root, each folder as it is on the disk.
    for (;;) {
        // Example: target /media/card/DCIM/sorted and items in /media/card/DCIM; the target itself
        // does not match, its parent does, and "/media/card/DCIM" is returned.
        if (const std::optional<FileId> id = IdOf(at.string())) {
            const auto found = sources.find(*id);
            if (found != sources.end())
                return found->second;
        }
        // Only the root has no relative part; it is checked before the walk stops.
        if (!at.has_relative_path())
            return std::nullopt;
        at = at.parent_path();
    }
}

UserText TargetInsideSourceText(const std::string& target, const std::string& folder)
{
    return UserText(SORTIVA_TEXT("CopyTarget", "the target %1 is inside the folder the pictures come from (%2)"),
                    {target, folder});
}

std::string PicturesFolderFrom(const std::string& userDirs, const std::string& home)
{
    std::istringstream lines(userDirs);
    std::string line;
    std::string found;
    const std::string key = "XDG_PICTURES_DIR=\"";
    while (std::getline(lines, line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        const std::size_t end = line.rfind('"');
        // The key ends in the opening quote, so the closing quote must lie after it;
        // XDG_PICTURES_DIR="" or a line with no closing quote is skipped.
        if (end <= start + key.size() - 1)
            continue;
        std::string value = line.substr(start + key.size(), end - start - key.size());
        // "$HOME" counts only as the whole value or before a slash: "$HOME/Pictures" becomes home
        // + "/Pictures", while "$HOMEX" falls through and is skipped for not starting with '/'.
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
            value = home + value.substr(5);
        else if (value.empty() || value[0] != '/')
            continue;
        // Every valid line overwrites the one before, so the last such line wins.
        found = value;
    }
    std::error_code error;
    // A named folder that does not exist, or cannot be checked, gives home instead.
    if (!found.empty() && std::filesystem::is_directory(found, error))
        return found;
    return home;
}

std::string PicturesFolder()
{
    const char* home = std::getenv("HOME");
    const std::string homeFolder = home != nullptr ? home : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored; with HOME unset too, this reads
    // "/.config/user-dirs.dirs".
    const std::string configFolder =
        config != nullptr && config[0] == '/' ? std::string(config) : homeFolder + "/.config";
    std::string text;
    try {
        // At most 64 KiB of the file are asked for.
        const std::vector<uint8_t> bytes = ReadFileBytes(configFolder + "/user-dirs.dirs", 1 << 16);
        text.assign(bytes.begin(), bytes.end());
    } catch (const std::exception&) {
        // No such file (or an unreadable one): the home folder.
    }
    return PicturesFolderFrom(text, homeFolder);
}
