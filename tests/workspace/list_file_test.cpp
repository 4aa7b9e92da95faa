// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_file.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "../common/case_name.h"
#include "../common/non_regular_files.h"
#include "../common/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Wraps entries in a list state; key 1 stands for the name column ascending, and a negative key
// for the same column descending (-2 writes "sort number descending").
PictureListState StateOf(std::vector<PictureEntry> items, int sortKey = 1)
{
    PictureListState state;
    state.Items = std::move(items);
    state.SortKey = sortKey;
    return state;
}

// Turns each entry into "number:path", so comparisons check the numbers, the paths and their order
// together.
std::vector<std::string> PathsOf(const PictureListState& state)
{
    std::vector<std::string> paths;
    for (const PictureEntry& item : state.Items) {
        paths.push_back(item.Number + ":" + item.Path);
    }
    return paths;
}

// Sets an environment variable for one scope (unset with no value).
class EnvScope {
public:
    // Sets or unsets an environment variable for one scope and puts the former value back when the
    // scope ends.
    EnvScope(const char* name, std::optional<std::string> value) : name_(name)
    {
        // getenv gives null for an unset variable, so saved_ stays empty and the destructor unsets
        // it again.
        if (const char* old = ::getenv(name)) {
            saved_ = old;
        }
        Set(value);
    }
    ~EnvScope() { Set(saved_); }

private:
    // An empty optional unsets the variable; otherwise setenv overwrites any value.
    void Set(const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // Only the pointer is held, so the name must outlive the scope; the string literals passed
    // here do.
    const char* name_;
    std::optional<std::string> saved_;
};

// A header line, a sort line, then one "number<tab>path" line per picture; a tab inside a path is
// written as backslash and "t", so it cannot be mistaken for the separator.
TEST(ListFile, TheTextIsAHeaderASortLineAndOnePictureALine)
{
    // Key -2: the number column, descending.
    const PictureListState state = StateOf({{0, "/photos/a.jpg", "1"}, {0, "/photos/tab\there.jpg", "3"}}, -2);
    EXPECT_EQ(FormatListFile(state),
              "sortiva-list 1\nsort number descending\n1\t/photos/a.jpg\n3\t/photos/tab\\there.jpg\n");
    // Even an empty list gets the header and the sort line.
    EXPECT_EQ(FormatListFile(StateOf({})), "sortiva-list 1\nsort name ascending\n");
}

// Backslashes, tabs, newlines, carriage returns, Latin-1 and UTF-8 bytes must all survive a write
// and a read; "\\n not a newline" holds a real backslash followed by n and must not come back as a
// line break.
TEST(ListFile, PathsOfAnyBytesComeBackAsTheyWere)
{
    const std::vector<PictureEntry> items = {
        {0, "/p/back\\slash.jpg", "2"},
        {0, "/p/tab\t.jpg", "6"},
        {0, "/p/new\nline.jpg", "4"},
        {0, "/p/\\n not a newline", "1"},
        {0, "/p/latin1 \xE9t\xE9.jpg", "5"},
        {0, "/p/end\\", "3"},
        {0, "/p/cr\r.jpg", "1"},
        {0, "/p/utf-8 \xC3\xA9.jpg", "2"},
    };
    // All four sort keys go through the round trip.
    for (int key : {1, -1, 2, -2}) {
        const PictureListState read = ParseListFile(FormatListFile(StateOf(items, key)));
        // PathsOf ignores the sort key, so one expectation serves all four keys.
        EXPECT_EQ(PathsOf(read), PathsOf(StateOf(items))) << key;
        EXPECT_EQ(read.SortKey, key);
        EXPECT_TRUE(read.Strip.empty());
    }
    // The next click on the column the list stands sorted by turns it round.
    EXPECT_TRUE(ParseListFile("sortiva-list 1\nsort number ascending\n").ColumnDescending[1]);
    EXPECT_FALSE(ParseListFile("sortiva-list 1\nsort number descending\n").ColumnDescending[1]);
    // A script may leave the sort line out.
    EXPECT_EQ(PathsOf(ParseListFile("sortiva-list 1\n2\t/a.jpg\n")), std::vector<std::string>{"2:/a.jpg"});
}

// One text that must be refused, and a part of the reason the error has to give.
struct DamagedCase {
    const char* Description;
    std::string Text;
    // Matched as a substring of what(), so the message may carry more around it.
    const char* Why;  // a part of the reason
};

class DamagedListFile : public ::testing::TestWithParam<DamagedCase> {};

// Parsing must throw ListFileError; if it returns, the text was read as a list and the case fails.
TEST_P(DamagedListFile, IsRefusedWithItsReason)
{
    try {
        ParseListFile(GetParam().Text);
        FAIL() << "read as a list";
    } catch (const ListFileError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().Why), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DamagedListFile,
    ::testing::Values(DamagedCase{"empty", "", "empty"}, DamagedCase{"another file", "hello\n", "not a Sortiva list"},
                      DamagedCase{"a newer version", "sortiva-list 2\n1\t/a\n", "newer version"},
                      DamagedCase{"an unknown version", "sortiva-list x\n", "unknown version"},
                      DamagedCase{"cut short", "sortiva-list 1\n1\t/a.jpg\n1\t/b.j", "line 3: the file ends inside"},
                      DamagedCase{"a number out of range", "sortiva-list 1\n7\t/a.jpg\n", "line 2"},
                      DamagedCase{"no tab", "sortiva-list 1\n1 /a.jpg\n", "line 2"},
                      DamagedCase{"an empty path", "sortiva-list 1\n1\t\n", "line 2"},
                      DamagedCase{"an empty line", "sortiva-list 1\n\n", "line 2"},
                      DamagedCase{"an unknown escape", "sortiva-list 1\n1\t/a\\x.jpg\n", "unknown escape"},
                      DamagedCase{"a lone backslash", "sortiva-list 1\n1\t/a\\\n", "lone backslash"},
                      DamagedCase{"a raw tab in the path", "sortiva-list 1\n1\t/a\t.jpg\n", "control byte"},
                      DamagedCase{"a NUL in the path", std::string("sortiva-list 1\n1\t/a\0.jpg\n", 25),
                                  "control byte"},
                      DamagedCase{"an unknown sort", "sortiva-list 1\nsort size ascending\n", "unknown sort"},
                      DamagedCase{"a sort line later", "sortiva-list 1\n1\t/a\nsort name ascending\n", "line 3"}),
    [](const auto& info) { return CaseName(info.param.Description); });

// A list file that does not exist, or cannot exist because a file stands where its folder should
// be, is read as an empty list with no problem to report.
TEST(RestoreListFile, LeavesOutGonePicturesAndReadsNoFileAsAnEmptyList)
{
    const TempFolder folder("sortiva-listfile");
    const std::string list = (folder.Path() / "state/list").string();
    const std::string blocker = folder.Write("file", "x");
    // The second path lies under a regular file, so opening it fails with "not a directory" rather
    // than "not found", and that too counts as no file.
    for (const std::string& nothing : {list, blocker + "/list"}) {
        const RestoredList none = RestoreListFile(nothing);
        EXPECT_TRUE(none.State.Items.empty());
        EXPECT_EQ(none.Problem.English(), "") << nothing;
    }

    const std::string a = folder.Write("a.jpg", "a");
    const std::string b = folder.Write("new\nline.jpg", "b");
    const std::string gone1 = (folder.Path() / "gone.jpg").string();
    // A path inside a regular file: it cannot exist, so it is counted as gone.
    const std::string gone2 = (folder.Path() / "a.jpg/inside.jpg").string();
    // PrepareListFolder makes the "state" folder and answers with an empty string when it
    // succeeds.
    ASSERT_EQ(PrepareListFolder(list), "");
    // Pictures that are gone move to Missing, in list order with their numbers; those still there
    // stay with the sort key, and the file itself is left in place.
    WriteListFile(list, StateOf({{0, a, "2"}, {0, gone1, "1"}, {0, b, "6"}, {0, gone2, "3"}}, -2));
    const RestoredList restored = RestoreListFile(list);
    EXPECT_EQ(restored.Problem.English(), "");
    EXPECT_EQ(PathsOf(restored.State), (std::vector<std::string>{"2:" + a, "6:" + b}));
    EXPECT_EQ(PathsOf(StateOf(restored.Missing)), (std::vector<std::string>{"1:" + gone1, "3:" + gone2}));
    EXPECT_EQ(restored.State.SortKey, -2);
    EXPECT_TRUE(fs::exists(list));
}

// A list that cannot be read is renamed to "<list>.bad" with its bytes unchanged, the run starts
// with an empty list, and the problem is reported.
TEST(RestoreListFile, KeepsAnUnreadableFileAsideAndStartsEmpty)
{
    const TempFolder folder("sortiva-listfile");
    const std::string picture = folder.Write("a.jpg", "a");
    const std::string list = (folder.Path() / "list").string();
    for (const std::string& text :
         {std::string("sortiva-list 2\n1\t") + picture + "\n", std::string("sortiva-list 1\n1\t") + picture}) {
        WriteAll(list, text);
        const RestoredList restored = RestoreListFile(list);
        EXPECT_TRUE(restored.State.Items.empty());
        EXPECT_NE(restored.Problem.English(), "");
        EXPECT_EQ(restored.KeptAs, list + ".bad");
        EXPECT_FALSE(fs::exists(list));
        EXPECT_EQ(ReadAll(list + ".bad"), text);
    }
    // A folder where the file should be cannot be read either.
    fs::remove(list + ".bad");
    // A folder where the list should be is moved aside the same way.
    fs::create_directory(list);
    const RestoredList folderRead = RestoreListFile(list);
    EXPECT_NE(folderRead.Problem.English(), "");
    EXPECT_TRUE(fs::is_directory(list + ".bad"));
}

// Only a regular file of at most 64 MiB is read as a list: a named pipe
// would hang the start, a device or a huge file flood the memory, a socket
// cannot be read. Refused before a byte is read: the pipe keeps its bytes.
TEST(ReadListFile, ReadsOnlyRegularFilesOfBoundedSize)
{
    // NonRegularFiles gives a named pipe, a device and a socket in the folder.
    const TempFolder folder("sortiva-listfile");
    const NonRegularFiles special(folder.Path().string());
    const std::string huge = (folder.Path() / "huge").string();
    WriteAll(huge, std::string(kListFileHeader) + "\n");
    // One byte over the limit, made by resizing, so the file holds only its header yet is refused
    // for its size.
    fs::resize_file(huge, kMaxListFileBytes + 1);  // sparse: no disk taken
    const std::string atLimit = (folder.Path() / "at-limit").string();
    // A small regular file with one picture line, read to show the checks let ordinary lists
    // through.
    WriteAll(atLimit, std::string(kListFileHeader) + "\n1\t/a.jpg\n");
    for (const auto& [path, why] :
         {std::pair{special.Pipe, "not a regular file"}, std::pair{special.Device, "not a regular file"},
          std::pair{special.Socket, "not a regular file"}, std::pair{std::string("/dev/zero"), "not a regular file"},
          std::pair{huge, "larger than 64 MiB"}}) {
        SCOPED_TRACE(path);
        try {
            ReadListFile(path);
            ADD_FAILURE() << "read";
        } catch (const ListFileError& e) {
            // The reason must match exactly, not only in part.
            EXPECT_STREQ(e.what(), why);
        }
    }
    // The pipe still holds the bytes put into it, so the refusal came from the file's type, not
    // from reading it.
    EXPECT_TRUE(special.PipeStillHolds());
    EXPECT_EQ(ReadListFile(atLimit).Items.size(), 1u);
}

// The new list is written to a temporary file in the list's own folder and renamed over the old
// one only once complete; the hook runs with the temporary path between the two steps.
TEST(WriteListFile, ThePathHoldsTheFormerListUntilTheNewOneIsComplete)
{
    const TempFolder folder("sortiva-listfile");
    const std::string list = (folder.Path() / "list").string();
    const PictureListState first = StateOf({{0, "/a.jpg", "1"}});
    const PictureListState second = StateOf({{0, "/a.jpg", "4"}, {0, "/b.jpg", "2"}});
    WriteListFile(list, first);
    const std::string former = ReadAll(list);

    // Stopped between writing and renaming: the former list stays whole, and
    // the complete new one sat beside it in the same folder.
    std::string seen;
    EXPECT_THROW(WriteListFile(list, second,
                               [&](const std::string& temp) {
                                   EXPECT_EQ(fs::path(temp).parent_path(), folder.Path());
                                   seen = ReadAll(temp);
                                   // Throwing from the hook stands for the program being killed
                                   // before the rename.
                                   throw std::runtime_error("killed");
                               }),
                 std::runtime_error);
    EXPECT_EQ(seen, FormatListFile(second));
    EXPECT_EQ(ReadAll(list), former);
    // Only the list is left in the folder: the temporary file does not stay behind after the
    // failure.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);

    WriteListFile(list, second);
    EXPECT_EQ(ReadAll(list), FormatListFile(second));
    struct stat info {};
    ASSERT_EQ(::stat(list.c_str(), &info), 0);
    // The finished list can be read and written by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The list's folder is made with mode 0700, parents included, and a folder that cannot be made is
// named in the returned reason.
TEST(ListFolder, IsMadePrivateAndAFolderThatCannotBeMadeIsNamed)
{
    const TempFolder folder("sortiva-listfile");
    const std::string list = (folder.Path() / "state/sortiva/list").string();
    EXPECT_EQ(PrepareListFolder(list), "");
    struct stat info {};
    ASSERT_EQ(::stat((folder.Path() / "state/sortiva").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A file where a folder should be stops root as well as anyone else.
    const std::string blocker = folder.Write("file", "x");
    const std::string why = PrepareListFolder(blocker + "/sortiva/list");
    // The reason starts with the folder that could not be made, then ": " and the system's
    // message.
    EXPECT_NE(why.find(blocker + "/sortiva: "), std::string::npos) << why;
}

// The keeper writes the list after every change; Flush waits for that write; the keeper's
// destructor writes the last change; a failing path is reported through the callback once only,
// however many writes fail.
TEST(ListFileKeeper, WritesAfterEveryChangeAndReportsTheFirstFailureOnce)
{
    const TempFolder folder("sortiva-listfile");
    const std::string list = (folder.Path() / "list").string();
    PictureList pictures;
    std::vector<std::string> failures;
    {
        ListFileKeeper keeper(pictures, list, [&](const std::string& why) { failures.push_back(why); });
        pictures.Open({"/b.jpg", "/a.jpg"}, true);
        keeper.Flush();
        EXPECT_EQ(ReadAll(list), "sortiva-list 1\nsort name ascending\n1\t/a.jpg\n1\t/b.jpg\n");
        // Index 1 is "/b.jpg", since the list was opened sorted by name.
        pictures.SetNumber({1}, "5");
        keeper.Flush();
        EXPECT_EQ(PathsOf(ReadListFile(list)), (std::vector<std::string>{"1:/a.jpg", "5:/b.jpg"}));
        // The last change is written when the keeper goes.
        pictures.Undo();
    }
    EXPECT_EQ(PathsOf(ReadListFile(list)), (std::vector<std::string>{"1:/a.jpg", "1:/b.jpg"}));
    // The keeper is gone, so clearing the list no longer reaches the file, which still holds both
    // pictures.
    pictures.ClearAll();  // no keeper any more
    EXPECT_EQ(ReadListFile(list).Items.size(), 2u);
    EXPECT_TRUE(failures.empty());

    const std::string blocker = folder.Write("file", "x");
    // The path lies under a regular file, so every write fails; the Undo and the Redo each cause
    // one failed write, and only the first is reported.
    ListFileKeeper failing(pictures, blocker + "/list", [&](const std::string& why) { failures.push_back(why); });
    pictures.Undo();
    failing.Flush();
    pictures.Redo();
    failing.Flush();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(blocker + ": "), std::string::npos) << failures[0];
}

// A burst of changes costs the changing thread no write: every write runs on
// the keeper's thread, the burst is written at most twice (the first change
// at once, the rest when the pause is over or the keeper goes), and the last
// state is what the file holds in the end.
TEST(ListFileKeeper, ABurstIsWrittenOffTheChangingThreadAndEndsWithTheLastState)
{
    const TempFolder folder("sortiva-listfile");
    const std::string list = (folder.Path() / "list").string();
    std::mutex mutex;
    std::vector<std::thread::id> writers;
    const auto writer = [&](const std::string& path, const std::string& text) {
        {
            const std::lock_guard lock(mutex);
            writers.push_back(std::this_thread::get_id());
        }
        WriteListTextToDisk(path, text);
    };
    PictureList pictures;
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i) {
        paths.push_back("/card/" + std::to_string(100 + i) + ".jpg");
    }
    pictures.Open(paths, false);
    {
        // A pause no test outlasts: only the first write and the last are made.
        ListFileKeeper keeper(pictures, list, {}, writer, std::chrono::hours(1));
        for (int i = 0; i < 1000; ++i) {
            // Cycles through the 20 pictures and the numbers 1 to 6.
            pictures.SetNumber({static_cast<std::size_t>(i % 20)}, std::string(1, static_cast<char>('1' + i % 6)));
        }
    }
    // The keeper's destructor wrote the final state before the scope closed.
    EXPECT_EQ(ReadAll(list), FormatListFile(pictures.State()));
    const std::lock_guard lock(mutex);
    EXPECT_GE(writers.size(), 1u);
    EXPECT_LE(writers.size(), 2u);
    for (const std::thread::id& id : writers) {
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

// With a scheduler the changing thread copies the list once per interval:
// the changes after a copy wait for one scheduled call, which takes them all.
TEST(ListFileKeeper, WithASchedulerChangesInABurstAreCopiedOnce)
{
    const TempFolder folder("sortiva-listfile");
    const std::string list = (folder.Path() / "list").string();
    PictureList pictures;
    pictures.Open({"/a.jpg", "/b.jpg"}, false);
    std::vector<std::function<void()>> scheduled;
    ListFileKeeper keeper(pictures, list, {}, WriteListTextToDisk, std::chrono::hours(1));
    keeper.SetScheduler([&](std::chrono::milliseconds delay, std::function<void()> call) {
        EXPECT_GT(delay.count(), 0);
        scheduled.push_back(std::move(call));
    });
    pictures.SetNumber({0}, "2");  // copied at once: the first change
    for (int i = 0; i < 100; ++i) {
        pictures.SetNumber({1}, std::string(1, static_cast<char>('1' + i % 6)));
    }
    // A hundred changes after the first still schedule a single call.
    ASSERT_EQ(scheduled.size(), 1u);
    scheduled[0]();
    // Flush makes sure the copy taken by the scheduled call is on disk before the file is read.
    keeper.Flush();
    EXPECT_EQ(ReadAll(list), FormatListFile(pictures.State()));
    // Flush takes a change that still waits for its call.
    pictures.SetNumber({0}, "6");
    // The earlier call has run, so this change schedules a fresh one.
    ASSERT_EQ(scheduled.size(), 2u);
    // Flush writes the change without waiting for its scheduled call.
    keeper.Flush();
    EXPECT_EQ(ReadAll(list), FormatListFile(pictures.State()));
    // The call comes after Flush took the change and finds nothing left to copy.
    scheduled[1]();  // late: nothing left to copy
}

// Kept pictures (not there at start) go back where the list's order puts
// them, whatever the visible list does, until forgotten.
TEST(ListFileKeeper, KeptPicturesStayInTheFileUntilForgotten)
{
    const TempFolder folder("sortiva-listfile");
    const std::string list = (folder.Path() / "list").string();
    PictureList pictures;
    PictureListState start = StateOf({{0, "/card/b.jpg", "1"}, {0, "/disk/z.jpg", "1"}});
    pictures.Reset(start);
    ListFileKeeper keeper(pictures, list, {});
    keeper.SetKept({{0, "/card/a.jpg", "3"}, {0, "/card/c.jpg", "5"}});
    pictures.SetNumber({1}, "2");
    keeper.Flush();
    EXPECT_EQ(PathsOf(ReadListFile(list)),
              (std::vector<std::string>{"3:/card/a.jpg", "1:/card/b.jpg", "5:/card/c.jpg", "2:/disk/z.jpg"}));
    // Column 1 is the number column: the file follows, numbers 1, 2, 3 and 5 in turn.
    pictures.SortByColumn(1);
    keeper.Flush();
    EXPECT_EQ(PathsOf(ReadListFile(list)),
              (std::vector<std::string>{"1:/card/b.jpg", "2:/disk/z.jpg", "3:/card/a.jpg", "5:/card/c.jpg"}));
    keeper.ForgetKept();
    keeper.Flush();
    EXPECT_EQ(PathsOf(ReadListFile(list)), (std::vector<std::string>{"1:/card/b.jpg", "2:/disk/z.jpg"}));
}

// Held pictures go into the file at their sorted place; each path is written once, and a path the
// list already holds keeps the list's number (b keeps 2, not the held 1).
TEST(ListFileKeeper, HeldPicturesAreWrittenAtOnceUntilTheListTakesThem)
{
    const TempFolder folder("sortiva-listfile");
    const std::string list = (folder.Path() / "list").string();
    PictureList pictures;
    pictures.Reset(StateOf({{0, "/card/b.jpg", "1"}}));
    ListFileKeeper keeper(pictures, list, {}, WriteListTextToDisk, std::chrono::hours(1));
    pictures.SetNumber({0}, "2");
    keeper.Flush();
    // Held twice and listed already: each path once, the listed one first.
    keeper.SetHeld({{0, "/card/c.jpg", "1"}, {0, "/card/a.jpg", "1"}, {0, "/card/c.jpg", "1"}, {0, "/card/b.jpg", "1"}});
    keeper.Flush();
    EXPECT_EQ(PathsOf(ReadListFile(list)),
              (std::vector<std::string>{"1:/card/a.jpg", "2:/card/b.jpg", "1:/card/c.jpg"}));
    // The list now holds a and c itself, so dropping the held ones changes nothing in the file.
    pictures.Open({"/card/a.jpg", "/card/c.jpg"}, false);
    keeper.SetHeld({});
    keeper.Flush();
    EXPECT_EQ(PathsOf(ReadListFile(list)),
              (std::vector<std::string>{"1:/card/a.jpg", "2:/card/b.jpg", "1:/card/c.jpg"}));
    // No longer held: cleared from the list, they are gone from the file.
    pictures.ClearAll();
    keeper.Flush();
    EXPECT_TRUE(ReadListFile(list).Items.empty());
}

// A visible list with its sort key, the kept pictures merged into it, and the "number:path" result
// expected.
struct KeptCase {
    const char* Description;
    std::vector<PictureEntry> Listed;
    int SortKey;
    std::vector<PictureEntry> Kept;
    std::vector<std::string> Expected;
};

class KeptPictures : public ::testing::TestWithParam<KeptCase> {};

// WithKeptPictures returns the entries to write; StateOf only wraps them again for PathsOf.
TEST_P(KeptPictures, GoWhereTheListsOrderPutsThem)
{
    const KeptCase& c = GetParam();
    EXPECT_EQ(PathsOf(StateOf(WithKeptPictures(StateOf(c.Listed, c.SortKey), c.Kept))), c.Expected);
}

// By name the kept ones fall in alphabetically; by number a kept 2 goes after the listed 2; when
// the listed numbers have changed since the sort (5, 2, 4), a kept 3 goes before the first entry
// above it, here the 5 at the front; a path already listed is written once, with the listed
// number.
INSTANTIATE_TEST_SUITE_P(
    ListFileKeeper, KeptPictures,
    ::testing::Values(
        KeptCase{"an empty list by name", {}, 1, {{0, "/b", "2"}, {0, "/a", "4"}}, {"4:/a", "2:/b"}},
        KeptCase{"by name, each in its place",
                 {{0, "/b", "1"}, {0, "/d", "1"}},
                 1,
                 {{0, "/e", "6"}, {0, "/a", "2"}, {0, "/c", "3"}},
                 {"2:/a", "1:/b", "3:/c", "1:/d", "6:/e"}},
        KeptCase{
            "by name descending", {{0, "/d", "1"}, {0, "/b", "1"}}, -1, {{0, "/c", "3"}}, {"1:/d", "3:/c", "1:/b"}},
        KeptCase{"by number, after the equal ones",
                 {{0, "/x", "1"}, {0, "/y", "2"}, {0, "/z", "4"}},
                 2,
                 {{0, "/a", "2"}},
                 {"1:/x", "2:/y", "2:/a", "4:/z"}},
        KeptCase{"numbered after the sort: before the first that comes after",
                 {{0, "/x", "5"}, {0, "/y", "2"}, {0, "/z", "4"}},
                 2,
                 {{0, "/a", "3"}},
                 {"3:/a", "5:/x", "2:/y", "4:/z"}},
        KeptCase{"listed again: the listed one stands for it",
                 {{0, "/a", "1"}},
                 1,
                 {{0, "/a", "6"}, {0, "/b", "2"}},
                 {"1:/a", "2:/b"}}),
    [](const auto& info) { return CaseName(info.param.Description); });

// An absolute XDG_STATE_HOME gets "sortiva/list" below it; when it is unset or relative, the path
// is "$HOME/.local/state/sortiva/list"; each EnvScope puts the variable back afterwards.
TEST(DefaultListFilePath, FollowsXdgStateHomeThenHome)
{
    const EnvScope home("HOME", "/home/someone");
    {
        const EnvScope state("XDG_STATE_HOME", "/var/state");
        EXPECT_EQ(DefaultListFilePath(), "/var/state/sortiva/list");
    }
    {
        const EnvScope state("XDG_STATE_HOME", std::nullopt);
        EXPECT_EQ(DefaultListFilePath(), "/home/someone/.local/state/sortiva/list");
    }
    {
        // Relative paths are to be ignored.
        const EnvScope state("XDG_STATE_HOME", "relative/state");
        EXPECT_EQ(DefaultListFilePath(), "/home/someone/.local/state/sortiva/list");
    }
}

}  // namespace
