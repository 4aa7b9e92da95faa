// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

// The sharpness scores of pictures already measured, kept in a file of the
// user's cache folder, so that a card opened again is not measured again.
// An entry is found only for the same file as measured: the same path
// (bytes), size and modification time to the nanosecond.

// Which file a path names now: its size and modification time.
struct FileIdentity {
    std::string Path;
    uint64_t Size = 0;
    int64_t ModifiedSeconds = 0;
    int64_t ModifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file at path (links followed); none when
// there is none.
std::optional<FileIdentity> FileIdentityOf(const std::string& path);

// "$XDG_CACHE_HOME/sortiva/sharpness", or "$HOME/.cache/sortiva/sharpness"
// when XDG_CACHE_HOME is unset, empty or not absolute; empty when neither
// can be made.
std::string DefaultSharpnessCacheFile();

// Most entries a cache file keeps: the ones put or found longest ago go
// first. About 60 bytes and the path each.
inline constexpr std::size_t kMaxSharpnessCacheEntries = 200'000;

// The scores in memory, read from file when made and written back by Save.
// Safe to use from several threads.
class SharpnessCache {
public:
    // Reads file; a file that is missing, unreadable, of another measure
    // (kSharpnessMeasureVersion) or damaged gives an empty cache or the
    // entries before the damage. An empty name keeps the cache in memory only.
    explicit SharpnessCache(std::string file);

    const std::string& File() const { return file_; }

    // The score kept for exactly this file, if any.
    std::optional<double> Find(const FileIdentity& file) const;
    // Keeps a score; an entry of the same path with another identity goes.
    void Put(const FileIdentity& file, double score);
    std::size_t Size() const;
    // Whether Put was called since the file was read or last saved.
    bool Changed() const;

    // Writes the entries to the file when anything changed: merged with
    // the entries another program wrote there meanwhile (this cache's win),
    // at most kMaxSharpnessCacheEntries, through a temporary file renamed
    // over it, so the file is whole at any moment. The folder is made
    // (private to the user) when missing. Throws std::system_error
    // (ReplaceFileError for the write) with the system's reason.
    void Save();

private:
    struct Entry {
        uint64_t Size = 0;
        int64_t ModifiedSeconds = 0;
        int64_t ModifiedNanoseconds = 0;
        double Score = 0;
        uint64_t Used = 0;  // larger: put or read later
    };
    using Entries = std::unordered_map<std::string, Entry>;
    static Entries ReadEntries(const std::string& file, uint64_t& used);

    std::string file_;
    mutable std::mutex mutex_;
    mutable Entries entries_;  // Find marks what it finds as used
    mutable uint64_t used_ = 0;
    bool changed_ = false;
};
