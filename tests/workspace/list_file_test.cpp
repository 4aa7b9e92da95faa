// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_file.h"

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "../common/case_name.h"
#include "../common/temp_folder.h"

namespace {

namespace fs = std::filesystem;

PictureListState StateOf(std::vector<PictureEntry> items, int sortKey = 1)
{
    PictureListState state;
    state.Items = std::move(items);
    state.SortKey = sortKey;
    return state;
}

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
    EnvScope(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = ::getenv(name)) {
            saved_ = old;
        }
        Set(value);
    }
    ~EnvScope() { Set(saved_); }

private:
    void Set(const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(ListFile, TheTextIsAHeaderASortLineAndOnePictureALine)
{
    const PictureListState state = StateOf({{0, "/photos/a.jpg", "1"}, {0, "/photos/tab\there.jpg", "3"}}, -2);
    EXPECT_EQ(FormatListFile(state),
              "sortiva-list 1\nsort number descending\n1\t/photos/a.jpg\n3\t/photos/tab\\there.jpg\n");
    EXPECT_EQ(FormatListFile(StateOf({})), "sortiva-list 1\nsort name ascending\n");
}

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
    for (int key : {1, -1, 2, -2}) {
        const PictureListState read = ParseListFile(FormatListFile(StateOf(items, key)));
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

struct DamagedCase {
    const char* Description;
    std::string Text;
    const char* Why;  // a part of the reason
};

class DamagedListFile : public ::testing::TestWithParam<DamagedCase> {};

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

TEST(RestoreListFile, LeavesOutGonePicturesAndReadsNoFileAsAnEmptyList)
{
    const TempFolder folder("sortiva-listfile");
    const std::string list = (folder.Path() / "state/list").string();
    const std::string blocker = folder.Write("file", "x");
    for (const std::string& nothing : {list, blocker + "/list"}) {
        const RestoredList none = RestoreListFile(nothing);
        EXPECT_TRUE(none.State.Items.empty());
        EXPECT_EQ(none.Problem, "") << nothing;
    }

    const std::string a = folder.Write("a.jpg", "a");
    const std::string b = folder.Write("new\nline.jpg", "b");
    const std::string gone1 = (folder.Path() / "gone.jpg").string();
    const std::string gone2 = (folder.Path() / "a.jpg/inside.jpg").string();
    ASSERT_EQ(PrepareListFolder(list), "");
    WriteListFile(list, StateOf({{0, a, "2"}, {0, gone1, "1"}, {0, b, "6"}, {0, gone2, "3"}}, -2));
    const RestoredList restored = RestoreListFile(list);
    EXPECT_EQ(restored.Problem, "");
    EXPECT_EQ(restored.Gone, 2u);
    EXPECT_EQ(PathsOf(restored.State), (std::vector<std::string>{"2:" + a, "6:" + b}));
    EXPECT_EQ(restored.State.SortKey, -2);
    EXPECT_TRUE(fs::exists(list));
}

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
        EXPECT_NE(restored.Problem, "");
        EXPECT_EQ(restored.KeptAs, list + ".bad");
        EXPECT_FALSE(fs::exists(list));
        EXPECT_EQ(ReadAll(list + ".bad"), text);
    }
    // A folder where the file should be cannot be read either.
    fs::remove(list + ".bad");
    fs::create_directory(list);
    const RestoredList folderRead = RestoreListFile(list);
    EXPECT_NE(folderRead.Problem, "");
    EXPECT_TRUE(fs::is_directory(list + ".bad"));
}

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
                                   throw std::runtime_error("killed");
                               }),
                 std::runtime_error);
    EXPECT_EQ(seen, FormatListFile(second));
    EXPECT_EQ(ReadAll(list), former);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);

    WriteListFile(list, second);
    EXPECT_EQ(ReadAll(list), FormatListFile(second));
    struct stat info {};
    ASSERT_EQ(::stat(list.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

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
    EXPECT_NE(why.find(blocker + "/sortiva: "), std::string::npos) << why;
}

TEST(ListFileKeeper, WritesAfterEveryChangeAndReportsTheFirstFailureOnce)
{
    const TempFolder folder("sortiva-listfile");
    const std::string list = (folder.Path() / "list").string();
    PictureList pictures;
    std::vector<std::string> failures;
    {
        ListFileKeeper keeper(pictures, list, [&](const std::string& why) { failures.push_back(why); });
        pictures.Open({"/b.jpg", "/a.jpg"}, true);
        EXPECT_EQ(ReadAll(list), "sortiva-list 1\nsort name ascending\n1\t/a.jpg\n1\t/b.jpg\n");
        pictures.SetNumber({1}, "5");
        EXPECT_EQ(PathsOf(ReadListFile(list)), (std::vector<std::string>{"1:/a.jpg", "5:/b.jpg"}));
        pictures.Undo();
        EXPECT_EQ(PathsOf(ReadListFile(list)), (std::vector<std::string>{"1:/a.jpg", "1:/b.jpg"}));
    }
    pictures.ClearAll();  // no keeper any more
    EXPECT_EQ(ReadListFile(list).Items.size(), 2u);
    EXPECT_TRUE(failures.empty());

    const std::string blocker = folder.Write("file", "x");
    ListFileKeeper failing(pictures, blocker + "/list", [&](const std::string& why) { failures.push_back(why); });
    pictures.Undo();
    pictures.Redo();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(blocker + ": "), std::string::npos) << failures[0];
}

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
