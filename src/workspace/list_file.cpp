// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_bytes.h"
#include "list_order.h"
#include "pending_file.h"

namespace {

constexpr std::string_view kHeaderStem = "sortiva-list ";
constexpr std::string_view kSortStem = "sort ";
// Indexed by column: 0 is the name column, 1 the number column, matching ColumnSortKey's column
// argument.
constexpr const char* kColumnWords[2] = {"name", "number"};

std::string SystemText(int error)
{
    return std::error_code(error, std::system_category()).message();
}

// The inverse of Unescape: "a\tb" is written as a, backslash, t, b, so a path never holds the tab
// that ends the number or the newline that ends its line.
std::string Escape(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

[[noreturn]] void Bad(std::size_t line, const UserText& why)
{
    throw ListFileError(UserText(SORTIVA_TEXT("ListFile", "line %1: %2"), {std::to_string(line), why}));
}

// Only the three escapes Escape writes are read back; anything else after a backslash fails the
// whole file rather than being guessed at.
std::string Unescape(std::string_view text, std::size_t line)
{
    std::string path;
    path.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A raw tab cannot come from Escape; a raw newline cannot reach here, since the text was
        // split at newlines.
        if (c == '\0' || c == '\t') {
            Bad(line, UserText(SORTIVA_TEXT("ListFile", "the path holds a control byte")));
        }
        if (c != '\\') {
            path += c;
            continue;
        }
        if (++i == text.size()) {
            Bad(line, UserText(SORTIVA_TEXT("ListFile", "the path ends in a lone backslash")));
        }
        switch (text[i]) {
        case '\\': path += '\\'; break;
        case 't': path += '\t'; break;
        case 'n': path += '\n'; break;
        default: Bad(line, UserText(SORTIVA_TEXT("ListFile", "unknown escape \\%1"), {std::string(1, text[i])}));
        }
    }
    return path;
}

// The version of a header line "sortiva-list N"; throws for anything else.
void CheckHeader(std::string_view line)
{
    if (line.substr(0, kHeaderStem.size()) != kHeaderStem) {
        throw ListFileError(UserText(SORTIVA_TEXT("ListFile", "not a Sortiva list")));
    }
    const std::string_view version = line.substr(kHeaderStem.size());
    if (version == "1") {
        return;
    }
    // "sortiva-list 2" and "sortiva-list 01" count as newer; "sortiva-list " and "sortiva-list 1a"
    // as unknown.
    const bool number = !version.empty() && version.find_first_not_of("0123456789") == std::string_view::npos;
    throw ListFileError(number
                            ? UserText(SORTIVA_TEXT("ListFile", "written by a newer version (%1)"), {std::string(line)})
                            : UserText(SORTIVA_TEXT("ListFile", "unknown version line \"%1\""), {std::string(line)}));
}

// "sort name ascending" and the like into the state's sort key and directions.
void ReadSortLine(std::string_view line, PictureListState& state)
{
    const std::string_view rest = line.substr(kSortStem.size());
    // Each column word is tried in turn; "sort number descending" misses "name " and matches
    // "number ", giving SortKey -2.
    for (int column = 0; column < 2; ++column) {
        const std::string word = std::string(kColumnWords[column]) + " ";
        if (rest.substr(0, word.size()) != word) {
            continue;
        }
        const std::string_view direction = rest.substr(word.size());
        if (direction != "ascending" && direction != "descending") {
            // A known column with an unknown direction is an error, not a try of the other column.
            break;
        }
        const bool descending = direction == "descending";
        state.SortKey = ColumnSortKey(column, descending);
        // The next click on the column the list stands sorted by turns it
        // round; "name ascending" is also the order of every Open, so there
        // the next click sorts ascending as at start.
        state.ColumnDescending[column] = !descending && column != 0;
        return;
    }
    Bad(2, UserText(SORTIVA_TEXT("ListFile", "unknown sort \"%1\""), {std::string(rest)}));
}

// The text of a list file: only a regular file (a named pipe or a device in
// its place cannot hang or flood the reader), and at most kMaxListFileBytes.
std::string ReadListText(const std::string& path)
{
    std::string text;
    const WholeFileRead read = ReadWholeFile(path, text, kMaxListFileBytes);
    switch (read.What) {
    case WholeFileRead::Refusal::None: break;
    case WholeFileRead::Refusal::CannotOpen:
    case WholeFileRead::Refusal::CannotRead: throw std::system_error(read.Error, std::system_category());
    case WholeFileRead::Refusal::NotRegular:
        throw ListFileError(UserText(SORTIVA_TEXT("ListFile", "not a regular file")));
    case WholeFileRead::Refusal::TooLarge:
        throw ListFileError(
            UserText(SORTIVA_TEXT("ListFile", "larger than %1 MiB"), {std::to_string(kMaxListFileBytes >> 20)}));
    }
    return text;
}

bool Exists(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return true;
    }
    const int error = errno;
    // A folder that cannot be searched may still hold the picture: only a
    // path that names nothing counts as gone.
    return error != ENOENT && error != ENOTDIR;
}

// Makes folder and its missing parents, each readable only by the user.
void MakeFolders(const std::string& folder)
{
    struct stat info {};
    // An empty text or an existing path ends the climb; stat succeeding does not mean a folder.
    if (folder.empty() || ::stat(folder.c_str(), &info) == 0) {
        return;
    }
    const std::string parent = FolderOf(folder);
    // FolderOf returns "/" for "/" and "." for ".", so this stops the recursion at a root that
    // stat could not see.
    if (parent != folder) {
        MakeFolders(parent);
    }
    // EEXIST is let through so a folder made meanwhile by another process is no failure.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw std::system_error(errno, std::system_category());
    }
}

void WriteListText(const std::string& path, std::string_view text,
                   const std::function<void(const std::string& tempPath)>& beforeRename)
{
    // Readable and writable by the user only.
    ReplaceFile(path, text, 0600, beforeRename);
}

}  // namespace

std::string FormatListFile(const PictureListState& state)
{
    std::string text(kListFileHeader);
    text += '\n';
    const int key = state.SortKey;
    // Keys 2 and -2 name the number column; every other key, 0 included, is written as a name
    // sort, with "descending" only for a negative key.
    const int column = (key == -2 || key == 2) ? 1 : 0;
    text += std::string(kSortStem) + kColumnWords[column] + (key < 0 ? " descending\n" : " ascending\n");
    for (const PictureEntry& item : state.Items) {
        text += item.Number;
        text += '\t';
        text += Escape(item.Path);
        text += '\n';
    }
    return text;
}

PictureListState ParseListFile(std::string_view text)
{
    PictureListState state;
    std::size_t line = 0;
    // Each line must end in a newline; a final line without one fails the whole file even when it
    // would read as a picture.
    while (!text.empty()) {
        ++line;
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            Bad(line, UserText(SORTIVA_TEXT("ListFile", "the file ends inside a line (cut short?)")));
        }
        const std::string_view content = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (line == 1) {
            CheckHeader(content);
        } else if (line == 2 && content.substr(0, kSortStem.size()) == kSortStem) {
            ReadSortLine(content, state);
        } else if (content.size() < 3 || content[0] < '1' || content[0] > '6' || content[1] != '\t') {
            Bad(line, UserText(SORTIVA_TEXT("ListFile", "not a number 1 to 6, a tab and a path")));
        } else {
            // The number is kept as its one digit, as text.
            state.Items.push_back({0, Unescape(content.substr(2), line), std::string(1, content[0])});
        }
    }
    // Only an empty text gets here with no line; "sortiva-list 1\n" alone is a valid empty list.
    if (line == 0) {
        throw ListFileError(UserText(SORTIVA_TEXT("ListFile", "the file is empty")));
    }
    return state;
}

std::string DefaultListFilePath()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return std::string(state) + "/sortiva/list";
    }
    std::string home;
    // A HOME that is not absolute is passed over for the password database's home folder.
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] == '/') {
        home = env;
    } else if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
        home = user->pw_dir;
    }
    return home.empty() ? std::string() : home + "/.local/state/sortiva/list";
}

std::string PrepareListFolder(const std::string& listPath)
{
    const std::string folder = FolderOf(listPath);
    try {
        MakeFolders(folder);
    } catch (const std::system_error& e) {
        return folder + ": " + e.code().message();
    }
    // The folder may exist yet refuse new files; W_OK and X_OK are what creating and renaming a
    // file in it need.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return folder + ": " + SystemText(errno);
    }
    return {};
}

void WriteListFile(const std::string& path, const PictureListState& state,
                   const std::function<void(const std::string& tempPath)>& beforeRename)
{
    WriteListText(path, FormatListFile(state), beforeRename);
}

PictureListState ReadListFile(const std::string& path)
{
    return ParseListFile(ReadListText(path));
}

RestoredList RestoreListFile(const std::string& path)
{
    RestoredList restored;
    try {
        // Any exception escaping the loop below is caught here, so a half-sorted result is never
        // returned.
        PictureListState read = ReadListFile(path);
        for (PictureEntry& item : read.Items) {
            (Exists(item.Path) ? restored.State.Items : restored.Missing).push_back(std::move(item));
        }
        // Only the sort is copied; the items went to State or Missing one by one above.
        restored.State.SortKey = read.SortKey;
        restored.State.ColumnDescending[0] = read.ColumnDescending[0];
        restored.State.ColumnDescending[1] = read.ColumnDescending[1];
        return restored;
    } catch (const ListFileError& e) {
        restored.Problem = e.Text();
    } catch (const std::system_error& e) {
        // No file, or no folder for one: nothing was kept.
        if (e.code() == std::errc::no_such_file_or_directory || e.code() == std::errc::not_a_directory) {
            return restored;
        }
        restored.Problem = e.code().message();
    }
    // Only a file that failed to read or parse gets here; the rename keeps it from failing again
    // at the next start, and a failed rename leaves KeptAs empty.
    const std::string aside = path + ".bad";
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        restored.KeptAs = aside;
    }
    return restored;
}

std::vector<PictureEntry> WithKeptPictures(const PictureListState& state, const std::vector<PictureEntry>& kept)
{
    std::vector<PictureEntry> items = state.Items;
    // With no kept pictures, duplicate paths among the listed items stay as they are.
    if (kept.empty()) {
        return items;
    }
    std::unordered_set<std::string> listed;
    for (const PictureEntry& item : items) {
        listed.insert(item.Path);
    }
    const int key = state.SortKey;
    // True when a sorts strictly after b; the path is the caption and the number the one sub-item,
    // so key 1 or -1 compares paths and 2 or -2 numbers. Key 0 compares two empty texts, so
    // nothing is after anything and every kept picture goes to the end.
    const auto after = [key](const PictureEntry& a, const PictureEntry& b) {
        return CompareByColumn({&a.Path, {&a.Number, 1}}, {&b.Path, {&b.Number, 1}}, key) > 0;
    };
    // Numbering after a sort by number leaves the items out of that order;
    // then each kept picture's place is searched for from the start.
    bool sorted = true;
    // One pass over the neighbours: the binary search below is only valid on a list already in the
    // sort's order.
    for (std::size_t i = 1; sorted && i < items.size(); ++i) {
        sorted = !after(items[i - 1], items[i]);
    }
    for (const PictureEntry& picture : kept) {
        if (!listed.insert(picture.Path).second) {
            continue;
        }
        const auto isAfter = [&](const PictureEntry& item) { return after(item, picture); };
        // Both give the first item sorting after the picture: items names a and c and kept b puts
        // b between them; a picture sorting after all of them goes to the end.
        const auto place = sorted ? std::partition_point(items.begin(), items.end(), std::not_fn(isAfter))
                                  : std::find_if(items.begin(), items.end(), isAfter);
        // Each inserted picture joins items, so later kept pictures are placed against it too and
        // keep their kept order among equals.
        items.insert(place, picture);
    }
    return items;
}

void WriteListTextToDisk(const std::string& path, const std::string& text)
{
    WriteListText(path, text, {});
}

ListFileKeeper::ListFileKeeper(PictureList& list, std::string path, std::function<void(const std::string&)> onFailure,
                               ListTextWriter writer, std::chrono::milliseconds interval)
    : list_(list), path_(std::move(path)), onFailure_(std::move(onFailure)), writer_(std::move(writer)),
      interval_(interval), thread_([this] { Run(); })
{
    // Subscribe runs Write for each change on the list's thread; the keeper's thread already runs,
    // but waits until a snapshot is handed over.
    handle_ = list_.Subscribe([this](const PictureListChange&) { Write(); });
}

ListFileKeeper::~ListFileKeeper()
{
    // Unsubscribing first stops changes from starting new copies while the keeper ends.
    list_.Unsubscribe(handle_);
    // A copy still waiting for the scheduler is taken now; the scheduled call will find alive_
    // gone once the keeper is destroyed.
    if (copyDue_) {
        TakeSnapshot();
    }
    {
        // With ending_ set, Run writes a pending snapshot without its pause, then returns once
        // none is left.
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ListFileKeeper::SetWritten(std::string text)
{
    const std::lock_guard lock(mutex_);
    written_ = std::move(text);
}

void ListFileKeeper::SetReported()
{
    const std::lock_guard lock(mutex_);
    failed_ = true;
}

void ListFileKeeper::SetKept(std::vector<PictureEntry> kept)
{
    // Not written until the next snapshot; the file shows them only after the next change, Write
    // or Flush.
    kept_ = std::make_shared<const std::vector<PictureEntry>>(std::move(kept));
}

void ListFileKeeper::ForgetKept()
{
    // Nothing to drop means nothing new to write.
    if (KeptCount() == 0) {
        return;
    }
    kept_.reset();
    Write();
}

void ListFileKeeper::SetHeld(std::vector<PictureEntry> held)
{
    // Handing an empty set when none is held changes nothing and costs no copy.
    if (held.empty() && !held_) {
        return;
    }
    held_ = held.empty() ? nullptr : std::make_shared<const std::vector<PictureEntry>>(std::move(held));
    // At once, not after the interval: the session may end any moment.
    TakeSnapshot();
}

void ListFileKeeper::Write()
{
    // Without a scheduler every change is copied on the spot.
    if (!later_) {
        TakeSnapshot();
        return;
    }
    // copyDue_ is only set while a scheduled call is pending.
    if (copyDue_) {
        return;  // the copy to come takes this change as well
    }
    const auto now = std::chrono::steady_clock::now();
    // Example: interval 250 ms and the last copy 300 ms ago: copied now.
    if (now >= lastCopy_ + interval_) {
        TakeSnapshot();
        return;
    }
    copyDue_ = true;
    // Example: last copy 100.4 ms ago with a 250 ms interval leaves 149.6 ms, rounded up to 150 so
    // the timer never fires before the interval is over.
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(lastCopy_ + interval_ - now);
    later_(delay, [this, alive = std::weak_ptr<bool>(alive_)] {
        // The keeper may be gone, or an earlier TakeSnapshot (Flush, SetHeld) may have taken the
        // change already and cleared copyDue_.
        if (alive.lock() && copyDue_) {
            TakeSnapshot();
        }
    });
}

void ListFileKeeper::TakeSnapshot()
{
    // Clearing this turns any scheduled call into nothing.
    copyDue_ = false;
    lastCopy_ = std::chrono::steady_clock::now();
    // A copy of the items (not the strip, which is not kept): what the
    // window's thread pays for a change.
    Snapshot snapshot;
    const PictureListState& state = list_.State();
    snapshot.State.Items = state.Items;
    // Only SortKey is needed: FormatListFile reads no sort directions.
    snapshot.State.SortKey = state.SortKey;
    snapshot.Kept = kept_;
    snapshot.Held = held_;
    {
        const std::lock_guard lock(mutex_);
        // A snapshot the keeper's thread has not taken yet is replaced: only the latest state gets
        // written.
        pending_ = std::move(snapshot);
        // Counts every snapshot, replaced ones too, so Flush can wait for the number handed by its
        // own time.
        ++handed_;
    }
    wake_.notify_all();
}

void ListFileKeeper::Flush()
{
    if (copyDue_) {
        TakeSnapshot();
    }
    std::unique_lock lock(mutex_);
    // Makes Run skip its pause, so Flush does not wait out the interval.
    hurry_ = true;
    wake_.notify_all();
    const uint64_t awaited = handed_;
    // finished_ is set to the count at the time of taking, so writing the latest snapshot also
    // finishes the ones it replaced; with nothing handed over, both are 0 and this returns at
    // once.
    wake_.wait(lock, [&] { return finished_ >= awaited; });
    hurry_ = false;
}

void ListFileKeeper::Run()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    // The first change is written at once; later ones wait for the interval.
    Clock::time_point next = Clock::now();
    for (;;) {
        // Woken both by a new snapshot and by the destructor.
        wake_.wait(lock, [&] { return pending_.has_value() || ending_; });
        // Only ending with nothing left to write ends the thread.
        if (!pending_) {
            return;
        }
        // After the pause the loop starts over: the snapshot may have been replaced meanwhile, and
        // the newest is the one written.
        if (!hurry_ && !ending_ && Clock::now() < next) {
            wake_.wait_until(lock, next, [&] { return hurry_ || ending_; });
            continue;
        }
        Snapshot snapshot = std::move(*pending_);
        pending_.reset();
        // handed_ is read with the snapshot under one lock, so it counts exactly the snapshots
        // this write covers.
        const uint64_t taken = handed_;
        const std::string written = written_;
        // Merging, formatting and writing run without the lock, so the list's thread is not held
        // up meanwhile.
        lock.unlock();

        std::vector<PictureEntry> kept;
        if (snapshot.Kept) {
            kept = *snapshot.Kept;
        }
        if (snapshot.Held) {
            kept.insert(kept.end(), snapshot.Held->begin(), snapshot.Held->end());
        }
        // Kept pictures are placed before held ones, each group in its own order.
        snapshot.State.Items = WithKeptPictures(snapshot.State, kept);
        std::string text = FormatListFile(snapshot.State);
        std::string failure;
        // A text equal to the last written, or given by SetWritten, skips the disk; it still
        // counts as finished.
        if (text != written) {
            try {
                writer_(path_, text);
            } catch (const std::system_error& e) {
                failure = FolderOf(path_) + ": " + e.code().message();
            } catch (const std::exception& e) {
                failure = FolderOf(path_) + ": " + e.what();
            }
        }
        // Set after an unchanged text too, so the next write waits for the interval either way.
        next = Clock::now() + interval_;

        lock.lock();
        // After a failure written_ stays as it was, so the same text is tried again with the next
        // snapshot.
        if (failure.empty()) {
            written_ = std::move(text);
        } else if (!failed_) {
            failed_ = true;
            // onFailure runs without holding mutex_; failed_ is already set, so a failure
            // meanwhile stays silent.
            lock.unlock();
            if (onFailure_) {
                onFailure_(failure);
            }
            lock.lock();
        }
        // Flush callers wake and compare this with the count they await.
        finished_ = taken;
        wake_.notify_all();
    }
}
