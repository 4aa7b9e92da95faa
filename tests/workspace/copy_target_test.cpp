// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/temp_folder.h"
#include "copy_target.h"

namespace {

namespace fs = std::filesystem;

// SourceFolderHolding answers with the folder of one of the items when the target is that folder
// or lies anywhere below it, spelled the way the items spell it, and with nullopt otherwise; the
// target spelling may differ (a trailing slash, "..", a symbolic link) and the answer still comes
// back in the items' form.
TEST(SourceFolderHolding, FindsTheSourceFolderTheTargetIsOrLiesIn)
{
    TempFolder folder{"sortiva-target"};
    const fs::path root = folder.Path();
    fs::create_directories(root / "card" / "DCIM" / "100" / "deep");
    fs::create_directories(root / "other");
    // The link points at the pictures' folder, so "link/deep" lies in it only once links are
    // followed; the expected answer is the real folder, not the link.
    fs::create_directory_symlink(root / "card" / "DCIM" / "100", root / "link");
    const std::vector<CopyItem> items = {{(root / "other" / "x.jpg").string(), "1"},
                                         {(root / "card" / "DCIM" / "100" / "a.jpg").string(), "2"},
                                         {(root / "card" / "DCIM" / "100" / "b.jpg").string(), "3"}};
    const std::string source = (root / "card" / "DCIM" / "100").string();
    EXPECT_EQ(SourceFolderHolding(items, source), source);
    EXPECT_EQ(SourceFolderHolding(items, source + "/"), source);
    EXPECT_EQ(SourceFolderHolding(items, source + "/deep"), source);
    // "100/../100" names the same folder, and the answer is the plain path without the "..".
    EXPECT_EQ(SourceFolderHolding(items, (root / "card" / "DCIM" / "100" / ".." / "100").string()), source);
    EXPECT_EQ(SourceFolderHolding(items, (root / "link" / "deep").string()), source);
    // Every item's folder is a candidate, not only the one most items share: the lone picture in
    // "other" makes that folder a source too.
    EXPECT_EQ(SourceFolderHolding(items, (root / "other").string()), (root / "other").string());
    // Above the pictures, beside them, or not there at all: no source.
    EXPECT_EQ(SourceFolderHolding(items, (root / "card" / "DCIM").string()), std::nullopt);
    EXPECT_EQ(SourceFolderHolding(items, root.string()), std::nullopt);
    EXPECT_EQ(SourceFolderHolding(items, (root / "missing").string()), std::nullopt);
    // With no items there is no source folder at all, even for a target that exists.
    EXPECT_EQ(SourceFolderHolding({}, source), std::nullopt);
}

// One line-up of a user-dirs file and the Pictures folder expected from it.
struct UserDirsCase {
    const char* Description;
    std::string UserDirs;
    // The first four characters, "HOME", are swapped for the temporary home at run time.
    std::string Expected;  // "HOME/..." below the test's home
};

class PicturesFolderCases : public testing::TestWithParam<UserDirsCase> {};

// The cases are written before the temporary home exists, so "ABS" stands for its absolute "abs"
// folder and "HOME" for the home itself; both are filled in here before the call.
TEST_P(PicturesFolderCases, ReadsXdgPicturesDir)
{
    TempFolder folder{"sortiva-home"};
    const fs::path home = folder.Path();
    fs::create_directories(home / "Bilder");
    fs::create_directories(home / "abs");
    const UserDirsCase& c = GetParam();
    std::string userDirs = c.UserDirs;
    // Replaces every "ABS", three characters each, until none is left.
    for (std::size_t at; (at = userDirs.find("ABS")) != std::string::npos;)
        userDirs.replace(at, 3, (home / "abs").string());
    std::string expected = c.Expected;
    // For example "HOME/Bilder" becomes "<home>/Bilder"; a bare "HOME" becomes the home itself.
    expected.replace(0, 4, home.string());
    EXPECT_EQ(PicturesFolderFrom(userDirs, home.string()), expected);
}

// Only an existing folder, given as "$HOME/..." or as an absolute path, is taken; a folder that is
// not there, a commented line, a relative value or an empty file fall back to the home; "$HOME/"
// keeps its slash.
INSTANTIATE_TEST_SUITE_P(
    Cases, PicturesFolderCases,
    testing::Values(
        UserDirsCase{"underHome", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                  "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "HOME/Bilder"},
        UserDirsCase{"absolute", "  XDG_PICTURES_DIR=\"ABS\"\n", "HOME/abs"},
        UserDirsCase{"missingFolder", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "HOME"},
        UserDirsCase{"commentedOut", "#XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "HOME"},
        UserDirsCase{"relativeIgnored", "XDG_PICTURES_DIR=\"Bilder\"\n", "HOME"},
        UserDirsCase{"homeItself", "XDG_PICTURES_DIR=\"$HOME/\"\n", "HOME/"},
        UserDirsCase{"noFile", "", "HOME"}),
    [](const auto& info) { return std::string(info.param.Description); });

}  // namespace
