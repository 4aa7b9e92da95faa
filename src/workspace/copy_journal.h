// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "user_text.h"

// The journal of the copies made into a target folder, so that a stopped or
// repeated run knows a result that is there already from the directory
// entries alone, without reading, decoding or encoding anything.
//
// It is the hidden file ".sortiva-copied" in the target folder, one line per
// file written (or found there with the very bytes it would have written):
// the recipe of the result (plain copy, recompression, scaling with its two
// sizes), the numbered folder, the source's path, size, modification time
// and change time (to the nanosecond), then the destination's name, size,
// modification and change time as they were right after it was named, and a
// checksum of the line. A result counts as there when a line matches the
// source as it is now and the recipe asked for, and the destination still
// has the size and both times of the line.
//
// Why that cannot be fooled: a line is appended only after its destination
// was flushed and named, so a run killed before that leaves no line (the
// next run does the whole work and compares bytes); a torn or damaged line
// fails its checksum. The change time (ctime) cannot be set by programs: a
// different picture put in the source's place, even with the same name,
// size and modification time, has another one, and so has a destination
// that was written over or replaced. Other settings are another recipe.
class CopyJournal {
public:
    // The journal's name in the target folder.
    static constexpr const char* kFileName = ".sortiva-copied";
    // A journal larger than this is started afresh (it is only a record).
    static constexpr std::size_t kMaxBytes = std::size_t{16} << 20;

    // Reads the journal of the target folder open as targetFd (which must
    // stay open while this object lives). Lines that do not parse or whose
    // checksum fails are dropped; a journal that cannot be read is empty.
    // A journal that is no regular file (a named pipe, a device, a link) is
    // neither read nor written: the run copies everything anew.
    explicit CopyJournal(int targetFd);

    // Why the journal is not used (a named pipe, a device or a link in its
    // place); empty when it is.
    UserText Unusable() const;

    // The name in the numbered folder (open as folderFd, named number in the
    // target) that holds the result of recipe for the source at sourcePath
    // as sourceNow describes it; nothing when none is known or the file
    // there changed since.
    std::optional<std::string> Find(int folderFd, const std::string& number, const std::string& sourcePath,
                                    const struct stat& sourceNow, const std::string& recipe) const;

    // Records that destination in the numbered folder holds the result of
    // recipe for the source as sourceStat described it when it was read.
    // Safe from several threads; never blocks on what the journal's name
    // holds (the open is non-blocking and only a regular file is written).
    // Failures are ignored: without the line the next run only does more
    // work.
    void Record(int folderFd, const std::string& number, const std::string& sourcePath, const struct stat& sourceStat,
                const std::string& recipe, const std::string& destination);

    // Size and times of a file, as a line keeps them.
    struct Stamp {
        long long Size = 0;
        long long MtimeSec = 0, MtimeNsec = 0;
        long long CtimeSec = 0, CtimeNsec = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Line {
        std::string Recipe;
        std::string Number;
        std::string Source;
        Stamp SourceStamp;
        std::string Destination;
        Stamp DestinationStamp;
    };
    // One line of the journal, with its end of line; and back (nothing for a
    // line that does not parse or fails its checksum, or whose destination
    // is no plain name of a file in its numbered folder).
    static std::string FormatLine(const Line& line);
    static std::optional<Line> ParseLine(std::string_view text);

private:
    int targetFd_;
    mutable std::mutex mutex_;
    // By numbered folder and source path, in the order recorded.
    std::map<std::pair<std::string, std::string>, std::vector<Line>> lines_;
    // The journal passed kMaxBytes: the first line recorded starts it anew.
    bool tooLarge_ = false;
    // Type bits of what holds the journal's name when it is no regular
    // file (S_IFLNK for a link); 0 while the journal is used.
    std::atomic<unsigned> notRegular_{0};
};
