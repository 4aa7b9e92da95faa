// SPDX-License-Identifier: GPL-3.0-or-later
#include "companions.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// Sorted, upper case: looked up by binary search.
constexpr std::array<std::string_view, 29> kRawExtensions = {
    "3FR", "ARI", "ARW", "BAY", "CR2", "CR3", "CRW", "DCR", "DNG", "ERF", "FFF", "IIQ", "K25", "KDC", "MEF",
    "MOS", "MRW", "NEF", "NRW", "ORF", "PEF", "RAF", "RAW", "RW2", "RWL", "SR2", "SRF", "SRW", "X3F"};
// Keeps the binary search in IsRawExtension correct: an extension added out of order stops the
// build.
static_assert(std::is_sorted(kRawExtensions.begin(), kRawExtensions.end()));

// Only ASCII letters change, whatever the locale, and other bytes stay as they are.
std::string AsciiUpper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

bool IsSidecarExtension(std::string_view extension)
{
    // "xmp", "XMP" and "Xmp" all match.
    return AsciiUpper(extension) == "XMP";
}

// The extension after the last dot; empty when the name has none (or only
// a leading dot).
std::string_view ExtensionOf(std::string_view name)
{
    // A stem shorter than the name means a dot follows it. "DSC_0001.JPG.xmp" gives "xmp", while
    // ".bashrc" and "a." give an empty extension.
    const std::string_view stem = NameStem(name);
    return stem.size() < name.size() ? name.substr(stem.size() + 1) : std::string_view();
}

void SortByName(std::vector<Companion>& companions)
{
    // Plain byte comparison, so upper-case names sort before lower-case ones.
    std::sort(companions.begin(), companions.end(),
              [](const Companion& a, const Companion& b) { return a.Name < b.Name; });
}

}  // namespace

bool IsRawExtension(std::string_view extension)
{
    return std::binary_search(kRawExtensions.begin(), kRawExtensions.end(), AsciiUpper(extension));
}

std::string_view NameStem(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    // A dot at position 0 marks a hidden name, not an extension, so ".xmp" is its own stem.
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string CompanionDestination(const std::string& pictureName, const Companion& companion,
                                 const std::string& pictureDestination)
{
    // base is where the companion's own suffix starts, which needs the companion's name to begin
    // with the picture's stem (or with its whole name). For picture "DSC_0001.JPG", companion
    // "DSC_0001.NEF.xmp" has base 8; with destination "DSC_0001 (2).JPG" it becomes "DSC_0001 (2)"
    // + ".NEF.xmp".
    const std::size_t base = companion.AfterWholeName ? pictureName.size() : NameStem(pictureName).size();
    const std::string_view destinationBase =
        companion.AfterWholeName ? std::string_view(pictureDestination) : NameStem(pictureDestination);
    return std::string(destinationBase) + companion.Name.substr(base);
}

void FolderCompanions::Add(const std::string& name)
{
    const std::string_view extension = ExtensionOf(name);
    if (extension.empty())
        return;
    Companion companion{name, CompanionKind::Raw, false};
    if (IsSidecarExtension(extension))
        companion.Kind = CompanionKind::Sidecar;
    else if (!IsRawExtension(extension))
        return;
    // Keyed by stem, so "DSC_0001.NEF.xmp" files under "DSC_0001.NEF", the full name of its RAW
    // file; this is how Of finds the sidecars of RAW files.
    byBase_[std::string(NameStem(name))].push_back(std::move(companion));
}

FolderCompanions FolderCompanions::Read(const std::string& folder)
{
    FolderCompanions result;
    // closedir runs on every return; an empty folder name lists the current directory.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
    if (!dir)
        return result;
    // fstatat below works relative to this descriptor, so the name never has to be joined to the
    // folder.
    const int fd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        const std::string_view extension = ExtensionOf(name);
        // The name check comes first, so stat is called only for candidates.
        if (extension.empty() || !(IsRawExtension(extension) || IsSidecarExtension(extension)))
            continue;
        if (entry->d_type != DT_REG) {
            // A link, or a file system that does not say: only what leads
            // to a regular file is copied.
            struct stat st {};
            // Directories, devices and other types are skipped. Links and entries of unknown type
            // are checked with stat, which follows links (flag 0).
            if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
                continue;
            if (::fstatat(fd, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))
                continue;
        }
        result.Add(name);
    }
    // Each group's order then does not depend on the order readdir returns.
    for (auto& [base, companions] : result.byBase_)
        SortByName(companions);
    return result;
}

FolderCompanions FolderCompanions::FromNames(const std::vector<std::string>& names)
{
    FolderCompanions result;
    for (const std::string& name : names)
        result.Add(name);
    for (auto& [base, companions] : result.byBase_)
        SortByName(companions);
    return result;
}

std::vector<Companion> FolderCompanions::Of(const std::string& pictureName) const
{
    std::vector<Companion> found;
    const std::string stem(NameStem(pictureName));
    // A RAW picture is in its own stem group, hence the name check.
    if (const auto at = byBase_.find(stem); at != byBase_.end())
        for (const Companion& companion : at->second)
            if (companion.Name != pictureName)
                found.push_back(companion);
    // NAME.NEF.xmp: the sidecar of a RAW file that goes with the picture
    // (darktable's, beside the RAW file it develops) goes with it too.
    const std::size_t companionsByStem = found.size();
    for (std::size_t i = 0; i < companionsByStem; ++i)
        if (found[i].Kind == CompanionKind::Raw)
            if (const auto at = byBase_.find(found[i].Name); at != byBase_.end())
                for (const Companion& companion : at->second)
                    if (companion.Kind == CompanionKind::Sidecar)
                        found.push_back({companion.Name, companion.Kind, false});
    // NAME.JPG.xmp: a sidecar of this very file.
    if (stem.size() < pictureName.size())
        if (const auto at = byBase_.find(pictureName); at != byBase_.end())
            for (const Companion& companion : at->second)
                if (companion.Kind == CompanionKind::Sidecar)
                    found.push_back({companion.Name, companion.Kind, true});
    // The three sources are merged into one name order.
    SortByName(found);
    return found;
}

bool FolderCompanions::HasRaw(const std::string& pictureName) const
{
    const auto at = byBase_.find(std::string(NameStem(pictureName)));
    return at != byBase_.end() && std::any_of(at->second.begin(), at->second.end(), [&](const Companion& c) {
               // Excluding the picture itself means a RAW file alone in its group has no RAW
               // companion.
               return c.Kind == CompanionKind::Raw && c.Name != pictureName;
           });
}

bool CompanionIndex::HasRaw(const std::string& path)
{
    // Asked for every picture the strip shows after each change of the
    // list: the path is split without making a path object.
    const std::size_t slash = path.rfind('/');
    // "/a.jpg" gives the folder "/", "dir/a.jpg" gives "dir", and "a.jpg" gives "", which Read
    // lists as the current directory.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
    auto at = folders_.find(folder);
    if (at == folders_.end()) {
        // A folder is read on its first question only, and one that cannot be read stays cached as
        // empty until Forget. listings_ counts every read and is not reset by Forget.
        at = folders_.emplace(folder, FolderCompanions::Read(folder)).first;
        ++listings_;
    }
    return at->second.HasRaw(slash == std::string::npos ? path : path.substr(slash + 1));
}
