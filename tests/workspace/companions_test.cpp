// SPDX-License-Identifier: GPL-3.0-or-later
#include "companions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/temp_folder.h"

namespace {

// One row of the table: the folder's names, the picture being looked up, and the companion names
// Of is expected to return, in its order.
struct CompanionCase {
    const char* Description;
    std::string Picture;
    std::vector<std::string> Folder;
    std::vector<std::string> Expected;
};

// Each expected list is in byte order, not folder order, so upper case comes before lower case
// ("Dng" < "NEF" < "cr3" < "xmp"). The stem must match with its case, and a sidecar of a RAW file
// is taken only when that RAW file is itself a companion.
const CompanionCase kCompanionCases[] = {
    {"RAW and sidecar by the stem, any letter case of the extension",
     "DSC_0001.JPG",
     {"DSC_0001.JPG", "DSC_0001.NEF", "DSC_0001.xmp", "DSC_0001.cr3", "DSC_0001.Dng"},
     {"DSC_0001.Dng", "DSC_0001.NEF", "DSC_0001.cr3", "DSC_0001.xmp"}},
    {"the picture's own sidecar NAME.JPG.xmp",
     "DSC_0001.JPG",
     {"DSC_0001.JPG.xmp", "DSC_0001.JPG.XMP"},
     {"DSC_0001.JPG.XMP", "DSC_0001.JPG.xmp"}},
    {"names that only begin alike, other extensions, RAW after the whole name",
     "DSC_0001.JPG",
     {"DSC_00011.NEF", "DSC_0001.txt", "DSC_0001.JPG.NEF", "dsc_0001.NEF", "DSC_0001 (2).NEF", "DSC_0001.", ".NEF"},
     {}},
    {"a RAW picture: its sidecars and other RAW files, never itself",
     "DSC_0001.NEF",
     {"DSC_0001.NEF", "DSC_0001.NEF.xmp", "DSC_0001.xmp", "DSC_0001.DNG"},
     {"DSC_0001.DNG", "DSC_0001.NEF.xmp", "DSC_0001.xmp"}},
    {"the sidecar of the RAW file that goes with the picture, not of one that does not",
     "DSC_0001.JPG",
     {"DSC_0001.NEF", "DSC_0001.NEF.xmp", "DSC_0001.NEF.XMP", "DSC_0001.DNG.xmp", "DSC_0001.JPG.NEF.xmp"},
     {"DSC_0001.NEF", "DSC_0001.NEF.XMP", "DSC_0001.NEF.xmp"}},
    {"a picture without an extension", "scan", {"scan.NEF", "scan.xmp"}, {"scan.NEF", "scan.xmp"}},
};

// An empty fixture that exists only so the table can drive one test per row.
class CompanionNames : public testing::TestWithParam<CompanionCase> {};

TEST_P(CompanionNames, AreTheSameStemWithARawOrSidecarExtension)
{
    std::vector<std::string> found;
    for (const Companion& c : FolderCompanions::FromNames(GetParam().Folder).Of(GetParam().Picture))
        found.push_back(c.Name);
    EXPECT_EQ(found, GetParam().Expected);
}

// Rows are named by their index ("case0" and so on), because the descriptions contain spaces.
INSTANTIATE_TEST_SUITE_P(Table, CompanionNames, testing::ValuesIn(kCompanionCases),
                         [](const testing::TestParamInfo<CompanionCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

// Each companion keeps whatever follows the picture's stem, and the new stem replaces the old one,
// so "IMG_1.JPG.xmp" becomes "IMG_1 (2).JPG.xmp".
TEST(CompanionDestination, FollowsThePicturesNewName)
{
    const FolderCompanions folder =
        FolderCompanions::FromNames({"IMG_1.CR2", "IMG_1.CR2.xmp", "IMG_1.JPG.xmp", "IMG_1.Xmp"});
    std::vector<std::string> names;
    for (const Companion& c : folder.Of("IMG_1.JPG"))
        names.push_back(CompanionDestination("IMG_1.JPG", c, "IMG_1 (2).JPG"));
    EXPECT_EQ(names,
              (std::vector<std::string>{"IMG_1 (2).CR2", "IMG_1 (2).CR2.xmp", "IMG_1 (2).JPG.xmp", "IMG_1 (2).Xmp"}));
    EXPECT_TRUE(folder.HasRaw("IMG_1.JPG"));
    EXPECT_FALSE(folder.HasRaw("IMG_2.JPG"));
    // A sidecar alone is a companion but not a RAW file.
    EXPECT_FALSE(FolderCompanions::FromNames({"IMG_1.xmp"}).HasRaw("IMG_1.JPG"));
}

// Works on real folders. Listings are cached per folder until Forget clears them.
TEST(CompanionIndex, ListsEachFolderOnceAndOnlyRegularFiles)
{
    TempFolder folder{"sortiva-companions"};
    folder.Write("a/DSC_1.JPG", "picture");
    folder.Write("a/DSC_1.NEF", "raw");
    folder.Write("a/DSC_2.JPG", "picture");
    // A directory with a RAW extension is not counted.
    std::filesystem::create_directory(folder.Path() / "a" / "DSC_2.NEF");
    folder.Write("b/DSC_3.JPG", "picture");
    // A link to a regular file counts as a RAW file, as the check on b below expects.
    std::filesystem::create_symlink(folder.Path() / "a" / "DSC_1.NEF", folder.Path() / "b" / "DSC_3.ARW");
    const std::string a = (folder.Path() / "a").string();
    const std::string b = (folder.Path() / "b").string();

    CompanionIndex index;
    EXPECT_TRUE(index.HasRaw(a + "/DSC_1.JPG"));
    EXPECT_FALSE(index.HasRaw(a + "/DSC_2.JPG"));
    EXPECT_TRUE(index.HasRaw(b + "/DSC_3.JPG"));
    EXPECT_FALSE(index.HasRaw(folder.Path().string() + "/missing/DSC_1.JPG"));
    // Three listings: a only once for its two lookups, then b, then the missing folder, whose
    // failed listing still counts.
    EXPECT_EQ(index.FoldersListed(), 3u);
    // After Forget, the next lookup in a lists the folder again.
    index.Forget();
    EXPECT_TRUE(index.HasRaw(a + "/DSC_1.JPG"));
    EXPECT_EQ(index.FoldersListed(), 4u);
}

}  // namespace
