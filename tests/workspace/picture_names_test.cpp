// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../common/temp_folder.h"
#include "picture_names.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Changes the current folder for the life of the object.
class CurrentFolder {
public:
    // The previous current folder is taken before changing, and the destructor restores it, so
    // later tests see the usual folder even when an assertion returns early.
    explicit CurrentFolder(const fs::path& folder) : before_(fs::current_path()) { fs::current_path(folder); }
    ~CurrentFolder() { fs::current_path(before_); }

private:
    fs::path before_;
};

// A folder as a card gives it: JPEGs in every letter case, other files, a
// subfolder with its own JPEG, links to files and a dangling one.
class PictureNamesTest : public ::testing::Test {
protected:
    // The card holds JPEG names in several letter cases, "d.jpe", a PNG, text, a file named just
    // "jpg", a JPEG one folder down, a folder named folder.jpg, a link to the PNG and a dangling
    // link.
    PictureNamesTest() : temp_("sortiva-names"), card_(temp_.Path() / "card")
    {
        for (const char* name : {"b.jpg", "A.JPG", "c.Jpeg", "d.jpe", "e.png", "notes.txt", "jpg", "sub/f.jpg"})
            temp_.Write(std::string("card/") + name, "x");
        fs::create_directory(card_ / "folder.jpg");
        fs::create_symlink(card_ / "e.png", card_ / "link.jpg");
        fs::create_symlink(card_ / "gone.png", card_ / "dangling.jpg");
        // An existing folder with nothing in it.
        fs::create_directory(temp_.Path() / "empty");
    }

    std::string Card(const std::string& name) const { return (card_ / name).string(); }

    TempFolder temp_;
    fs::path card_;
};

TEST_F(PictureNamesTest, AFolderAddsTheJpegFilesDirectlyInsideItInAnyLetterCase)
{
    // Only the four named JPEG files directly inside are taken, link.jpg included since it
    // resolves to a file. sub/f.jpg, the folder.jpg folder, the dangling link, "d.jpe" and "jpg"
    // are left out without being rejected.
    const PictureNames names = ExpandPictureNames({card_.string()});
    EXPECT_THAT(names.Files, ElementsAre(Card("A.JPG"), Card("b.jpg"), Card("c.Jpeg"), Card("link.jpg")));
    EXPECT_THAT(names.Rejected, IsEmpty());
}

TEST_F(PictureNamesTest, FilesAreTakenWhateverTheirNameInTheGivenOrderAndTwiceWhenGivenTwice)
{
    // A named file is taken whatever its extension; a named folder expands in place; naming a file
    // twice lists it twice.
    const PictureNames names =
        ExpandPictureNames({Card("notes.txt"), (temp_.Path() / "card" / "sub").string(), Card("b.jpg"), Card("b.jpg")});
    EXPECT_THAT(names.Files, ElementsAre(Card("notes.txt"), Card("sub/f.jpg"), Card("b.jpg"), Card("b.jpg")));
}

TEST_F(PictureNamesTest, RelativeNamesBecomeAbsoluteWithoutDotPartsButKeepTheirDoubleDots)
{
    // Relative names below resolve against the card folder.
    const CurrentFolder inside(card_);
    const PictureNames names = ExpandPictureNames({"b.jpg", ".//sub/./f.jpg", "../card/A.JPG", "sub/"});
    // "." parts and the doubled slash go, "sub/" expands like a folder, and "../card/A.JPG" keeps
    // its ".." after the card path.
    EXPECT_THAT(names.Files, ElementsAre(Card("b.jpg"), Card("sub/f.jpg"), Card("../card/A.JPG"), Card("sub/f.jpg")));
}

TEST_F(PictureNamesTest, NamesThatAddNothingAreListedWithTheirReasonInTheGivenOrder)
{
    // A named pipe exists but is neither a regular file nor a folder.
    ASSERT_EQ(::mkfifo(Card("pipe.jpg").c_str(), 0600), 0);
    const std::string empty = (temp_.Path() / "empty").string();
    const PictureNames names =
        ExpandPictureNames({Card("missing.jpg"), Card("b.jpg"), empty, Card("dangling.jpg"), Card("pipe.jpg")});
    EXPECT_THAT(names.Files, ElementsAre(Card("b.jpg")));
    // Each of the four other names is rejected, in the order given, while b.jpg is still taken.
    ASSERT_EQ(names.Rejected.size(), 4u);
    EXPECT_EQ(RejectedNamesText(names.Rejected),
              Card("missing.jpg") + ": no such file or folder\n" +  //
                  empty + ": no JPEG files directly inside this folder\n" + Card("dangling.jpg") +
                  ": no such file or folder\n" +  //
                  Card("pipe.jpg") + ": neither a file nor a folder");
}

TEST(RejectedNamesText, ALongListEndsWithHowManyMoreThereAre)
{
    // Five identical rejections, so only the line count varies.
    const std::vector<RejectedName> rejected(5, RejectedName{"x", "gone"});
    EXPECT_EQ(RejectedNamesText(rejected, 5), "x: gone\nx: gone\nx: gone\nx: gone\nx: gone");
    // The limit counts the closing line: a limit of 3 shows two entries and "... and 3 more",
    // since 5 - 2 = 3.
    EXPECT_EQ(RejectedNamesText(rejected, 3), "x: gone\nx: gone\n... and 3 more");
}

TEST_F(PictureNamesTest, AFolderThatCannotBeReadIsListedWithTheSystemsReason)
{
    // Permissions do not stop root, so the check would not hold there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    // Write and search but no read permission: the folder can be entered but not listed.
    fs::permissions(card_, fs::perms::owner_write | fs::perms::owner_exec);
    const PictureNames names = ExpandPictureNames({card_.string()});
    // Permissions are restored before any assertion, so the temporary folder can still be removed
    // if one fails.
    fs::permissions(card_, fs::perms::owner_all);
    EXPECT_THAT(names.Files, IsEmpty());
    ASSERT_EQ(names.Rejected.size(), 1u);
    EXPECT_EQ(names.Rejected[0].Reason.English(), "cannot read the folder: Permission denied");
}

}  // namespace
