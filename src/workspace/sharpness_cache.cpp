// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharpness_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "file_bytes.h"
#include "pending_file.h"
#include "sharpness.h"

namespace {

// The file: a first line naming the format and the measure, then one line
// per entry, oldest use first:
//   SIZE SECONDS NANOSECONDS SCORE PATHLENGTH:PATH
// The path is its bytes as they stand (any byte but NUL), its length in
// front, so no name needs quoting.
std::string Header()
{
    // The measure version is part of the header, so a file written for another measure fails the
    // prefix test in ReadEntries and gives no entries.
    return "sortiva sharpness 1 measure " + std::to_string(kSharpnessMeasureVersion) + "\n";
}

// A cache file larger than this is not read.
constexpr uint64_t kMaxCacheFileBytes = 256ull << 20;

// Parses one number at at with from_chars, which takes no leading spaces or plus sign; at moves
// past it only on success. For example, "12 3" with at 0 gives 12 and at 2.
template <typename T>
bool Number(std::string_view text, std::size_t& at, T& value)
{
    const char* begin = text.data() + at;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error != std::errc() || end == begin)
        return false;
    at = static_cast<std::size_t>(end - text.data());
    return true;
}

bool Char(std::string_view text, std::size_t& at, char c)
{
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

// Makes folder and its parents, each private to the user when new.
void MakeFolders(const std::string& folder)
{
    // Stops at the empty, root or current folder. A folder that stat finds is taken as present, so
    // only missing ones are made, parents first through the recursion. EEXIST is accepted because
    // the folder may appear between stat and mkdir.
    if (folder.empty() || folder == "/" || folder == ".")
        return;
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0)
        return;
    MakeFolders(FolderOf(folder));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::system_error(errno, std::generic_category(), folder);
}

}  // namespace

std::optional<FileIdentity> FileIdentityOf(const std::string& path)
{
    struct stat info {};
    // stat follows links, so a link to a regular file gives that file's identity; anything that is
    // not a regular file gives none.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileIdentity{path, static_cast<uint64_t>(info.st_size), static_cast<int64_t>(info.st_mtim.tv_sec),
                        static_cast<int64_t>(info.st_mtim.tv_nsec)};
}

std::string DefaultSharpnessCacheFile()
{
    // Only absolute values are used; a relative XDG_CACHE_HOME falls through to HOME.
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/sortiva/sharpness";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.cache/sortiva/sharpness";
    // An empty name keeps the cache in memory only (see the constructor).
    return {};
}

SharpnessCache::Entries SharpnessCache::ReadEntries(const std::string& file, uint64_t& used)
{
    Entries entries;
    std::vector<uint8_t> bytes;
    try {
        // A failed read gives an empty cache instead of an error.
        bytes = ReadFileBytes(file, kMaxCacheFileBytes);
    } catch (const FileReadError&) {
        return entries;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string header = Header();
    if (text.substr(0, header.size()) != header)
        return entries;
    std::size_t at = header.size();
    while (at < text.size()) {
        Entry e;
        std::size_t length = 0;
        // Any malformed field stops the read and keeps the entries parsed so far. A zero length,
        // or one beyond the remaining text, is refused before substr. For example, "10 5 7 0.25
        // 3:a/b\n" gives Size 10, 5 s, 7 ns, score 0.25 and path "a/b".
        if (!Number(text, at, e.Size) || !Char(text, at, ' ') || !Number(text, at, e.ModifiedSeconds) ||
            !Char(text, at, ' ') || !Number(text, at, e.ModifiedNanoseconds) || !Char(text, at, ' ') ||
            !Number(text, at, e.Score) || !Char(text, at, ' ') || !Number(text, at, length) || !Char(text, at, ':') ||
            length == 0 || length > text.size() - at)
            break;
        std::string path(text.substr(at, length));
        at += length;
        if (!Char(text, at, '\n') || path.find('\0') != std::string::npos)
            break;
        // Used counts up in file order, so the first line is the oldest; a repeated path keeps its
        // later line. used ends at the number of lines read.
        e.Used = ++used;
        entries[std::move(path)] = e;
    }
    return entries;
}

SharpnessCache::SharpnessCache(std::string file) : file_(std::move(file))
{
    if (!file_.empty())
        entries_ = ReadEntries(file_, used_);
}

std::optional<double> SharpnessCache::Find(const FileIdentity& file) const
{
    std::lock_guard lock(mutex_);
    // The path is looked up first, then the full identity is compared. A changed file finds
    // nothing, but its entry stays until Put replaces it.
    const auto found = entries_.find(file.Path);
    if (found == entries_.end())
        return std::nullopt;
    const Entry& e = found->second;
    if (e.Size != file.Size || e.ModifiedSeconds != file.ModifiedSeconds ||
        e.ModifiedNanoseconds != file.ModifiedNanoseconds)
        return std::nullopt;
    // A score found is one in use: it stays when the cache is cut.
    found->second.Used = ++used_;
    return e.Score;
}

void SharpnessCache::Put(const FileIdentity& file, double score)
{
    // An empty path or one with NUL is not kept, since ReadEntries refuses zero lengths and NUL
    // bytes and would stop reading at such a line.
    if (file.Path.empty() || file.Path.find('\0') != std::string::npos)
        return;
    std::lock_guard lock(mutex_);
    entries_[file.Path] = {file.Size, file.ModifiedSeconds, file.ModifiedNanoseconds, score, ++used_};
    changed_ = true;
}

std::size_t SharpnessCache::Size() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

bool SharpnessCache::Changed() const
{
    std::lock_guard lock(mutex_);
    return changed_;
}

void SharpnessCache::Save()
{
    std::lock_guard lock(mutex_);
    if (!changed_ || file_.empty())
        return;
    // What another program wrote meanwhile stays, older than every entry here.
    uint64_t theirs = 0;
    // theirs becomes the count of entries now on disk. Adding it to each Used of this cache orders
    // these after all of theirs: with 3 entries on disk, an own Used of 1 becomes 4.
    Entries merged = ReadEntries(file_, theirs);
    for (const auto& [path, e] : entries_) {
        Entry mine = e;
        mine.Used += theirs;
        merged[path] = mine;
    }
    // The pointers point into merged's nodes, which stay put because merged is not changed after
    // this.
    std::vector<std::pair<const std::string*, const Entry*>> order;
    order.reserve(merged.size());
    for (const auto& [path, e] : merged)
        order.emplace_back(&path, &e);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second->Used < b.second->Used; });
    // Only the newest entries are written: with 200,005 merged entries, the 5 least recently used
    // are skipped.
    const std::size_t skip = order.size() > kMaxSharpnessCacheEntries ? order.size() - kMaxSharpnessCacheEntries : 0;

    std::string text = Header();
    // to_chars gets one byte less than the buffer so the terminating NUL always fits.
    char number[64];
    for (std::size_t i = skip; i < order.size(); ++i) {
        const Entry& e = *order[i].second;
        const std::string& path = *order[i].first;
        // The shortest text that reads back to the same score, with a
        // decimal point whatever the locale.
        *std::to_chars(number, number + sizeof number - 1, e.Score).ptr = '\0';
        text += std::to_string(e.Size) + ' ' + std::to_string(e.ModifiedSeconds) + ' ' +
                std::to_string(e.ModifiedNanoseconds) + ' ' + number + ' ' + std::to_string(path.size()) + ':' + path +
                '\n';
    }
    MakeFolders(FolderOf(file_));
    ReplaceFile(file_, text, 0600);
    // changed_ is cleared only after a successful write; a throw from MakeFolders or ReplaceFile
    // leaves it set, so a later Save tries again.
    changed_ = false;
}
