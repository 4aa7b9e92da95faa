// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "picture_list.h"
#include "user_text.h"

// The remembered list: a text file that a person and a script can read.
//
//   sortiva-list 1
//   sort name ascending
//   1<TAB>/photos/card/img_0001.jpg
//   3<TAB>/photos/card/img_0002.jpg
//
// The first line names the format and its version. The second tells the
// order the pictures stand in ("name" or "number", "ascending" or
// "descending"). Then one picture a line, in list order: its number 1 to 6, a
// tab, its path as the file system's bytes with backslash, tab and newline
// written \\, \t and \n. Every line ends with a newline, so a file cut short
// never reads as a shorter list.

inline constexpr std::string_view kListFileHeader = "sortiva-list 1";

// A list file that cannot be read as one; what() says why (and on which line).
class ListFileError : public UserTextError {
public:
    using UserTextError::UserTextError;
};

// The file's text for the list's state (the strip is not kept).
std::string FormatListFile(const PictureListState& state);

// The state that a file's text holds: items with their paths and numbers (keys
// not given), the sort key and the sort directions that follow from it; the
// strip empty. Throws ListFileError for a text that is not such a file, or
// one of a newer version.
PictureListState ParseListFile(std::string_view text);

// $XDG_STATE_HOME/sortiva/list, or ~/.local/state/sortiva/list where that
// variable is unset or not an absolute path; empty where no home folder is
// known either.
std::string DefaultListFilePath();

// Makes the folder of the list file (each missing folder private to the
// user) and checks that files can be made in it. Returns an empty text, or
// why the list cannot be kept there, naming the folder.
std::string PrepareListFolder(const std::string& listPath);

// Writes the list's text to a new file beside path, flushes it to the disk
// and renames it over path, so path holds the former list or the new one,
// whatever happens in between. beforeRename, when given, is called with the
// temporary file's path once it is complete. Throws std::system_error; the
// temporary file is then removed.
void WriteListFile(const std::string& path, const PictureListState& state,
                   const std::function<void(const std::string& tempPath)>& beforeRename = {});

// What was read back at start.
struct RestoredList {
    PictureListState State;
    // Pictures of the file whose files are not there now (a card that is not
    // plugged in), left out of State and kept, in the file's order, for the
    // keeper to write back (ListFileKeeper::SetKept).
    std::vector<PictureEntry> Missing;
    // Why the file could not be read; empty when it was read or there was none.
    UserText Problem;
    // Where the unreadable file was put aside (path + ".bad"); empty when it
    // could not be moved.
    std::string KeptAs;
};

// Reads the list file at path. No file gives an empty list. A file that
// cannot be read or is not a list of this version is renamed to path +
// ".bad" and gives an empty list with the reason. Never throws for the file.
RestoredList RestoreListFile(const std::string& path);

// The largest list file read: a million pictures of long paths.
inline constexpr std::size_t kMaxListFileBytes = std::size_t{64} << 20;

// Reads the pictures of a list file for a copy (no check for missing files).
// Only a regular file of at most kMaxListFileBytes is read; anything else
// throws ListFileError ("not a regular file", "larger than 64 MiB").
// Throws ListFileError, or std::system_error when it cannot be read.
PictureListState ReadListFile(const std::string& path);

// The items of state with the kept pictures put back in their place: each
// before the first item that the list's sort (state.SortKey) puts after it,
// in the order they were kept. A kept picture whose path is listed again (or
// kept twice) is left out: the listed (or first) one stands for it.
std::vector<PictureEntry> WithKeptPictures(const PictureListState& state, const std::vector<PictureEntry>& kept);

// Writes a list's text to path so that it is on the disk when the call
// returns (WriteListFile's way). The keeper calls it on its own thread.
using ListTextWriter = std::function<void(const std::string& path, const std::string& text)>;
// The writer the program uses: a temporary file, fsync, a rename.
void WriteListTextToDisk(const std::string& path, const std::string& text);

// Keeps a list's file up to date without holding up the thread that changes
// the list: after every change that thread hands a copy of the list to the
// keeper's own thread, which writes it (nothing is written when the text is
// what was written last). Changes in quick succession are written once: a
// write follows the one before after kInterval at the earliest, with the
// latest state. Flush() and the destructor wait until the latest state is
// written. The first failure is passed to onFailure (on the keeper's
// thread) with the folder and the reason; later changes are written again,
// silently.
class ListFileKeeper {
public:
    static constexpr std::chrono::milliseconds kInterval{250};

    ListFileKeeper(PictureList& list, std::string path, std::function<void(const std::string& why)> onFailure,
                   ListTextWriter writer = WriteListTextToDisk, std::chrono::milliseconds interval = kInterval);
    // Writes what is still to be written, then ends the thread.
    ~ListFileKeeper();
    ListFileKeeper(const ListFileKeeper&) = delete;
    ListFileKeeper& operator=(const ListFileKeeper&) = delete;

    // Takes text as what the file holds now (as read at start).
    void SetWritten(std::string text);
    // Counts a failure as reported already (one found at start): later
    // failures are not passed on.
    void SetReported();
    // Pictures of the file that are not shown (RestoredList::Missing): every
    // write puts them back in their place, whatever the list does, until
    // ForgetKept.
    void SetKept(std::vector<PictureEntry> kept);
    std::size_t KeptCount() const { return kept_ ? kept_->size() : 0; }
    // "Clear all": the kept pictures go as well, and the file says so.
    void ForgetKept();
    // Pictures given to the list while it cannot take them (handed over
    // during a copy): written at once with the list, placed as the kept
    // ones are, so that the file holds them whatever ends the session; until
    // they are handed over again (an empty set once the list took them).
    void SetHeld(std::vector<PictureEntry> held);
    // Runs a call on the list's thread after a delay (a timer of its event
    // loop).
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> call)>;
    // With a scheduler, a change within kInterval of the last copy taken
    // costs the list's thread nothing: one copy of the list is taken when
    // the interval is over. Without one, every change is copied at once.
    void SetScheduler(Scheduler later) { later_ = std::move(later); }
    // Hands the list's state to the keeper's thread, as after a change.
    void Write();
    // Returns once everything handed over is written (or has failed).
    void Flush();

private:
    struct Snapshot {
        PictureListState State;
        std::shared_ptr<const std::vector<PictureEntry>> Kept;
        std::shared_ptr<const std::vector<PictureEntry>> Held;
    };
    void Run();
    // Copies the list's state for the keeper's thread.
    void TakeSnapshot();

    PictureList& list_;
    const std::string path_;
    const std::function<void(const std::string&)> onFailure_;
    const ListTextWriter writer_;
    const std::chrono::milliseconds interval_;
    std::shared_ptr<const std::vector<PictureEntry>> kept_;
    std::shared_ptr<const std::vector<PictureEntry>> held_;
    int handle_ = 0;
    Scheduler later_;
    // On the list's thread: a change not yet copied waits for the scheduler.
    bool copyDue_ = false;
    std::chrono::steady_clock::time_point lastCopy_{};
    // Gone with the keeper: a scheduled copy that comes later does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    // Shared with the keeper's thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Snapshot> pending_;
    uint64_t handed_ = 0;    // snapshots handed over
    uint64_t finished_ = 0;  // of those, the ones written or given up
    bool hurry_ = false;     // a Flush waits: no pause before the next write
    bool ending_ = false;
    std::string written_;
    bool failed_ = false;
    std::thread thread_;
};
