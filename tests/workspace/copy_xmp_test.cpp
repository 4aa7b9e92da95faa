// SPDX-License-Identifier: GPL-3.0-or-later
// The numbers written into the copies' XMP sidecars, read back by exiftool.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/darktable_sidecar.h"
#include "../common/exiftool.h"
#include "../common/temp_folder.h"
#include "../common/test_paths.h"
#include "copy_journal.h"
#include "copy_run.h"

namespace {

namespace fs = std::filesystem;

// Hands the run the same controls each time it reads them, so a test sets Controls before Run and
// nothing changes under a running copy.
struct FixedHooks : CopyRunHooks {
    CopyControls Controls;
    CopyControls ReadControls() override { return Controls; }
};

class CopyWithXmp : public testing::Test {
protected:
    // Card and target exist before any test runs, and sidecars are on unless a test turns them
    // off.
    CopyWithXmp()
    {
        fs::create_directories(card_);
        fs::create_directories(target_);
        hooks_.Controls.WriteXmp = true;
    }

    // A picture of the card (a real camera JPEG), with other files beside it.
    std::string Card(const std::string& picture, const std::vector<std::pair<std::string, std::string>>& others = {})
    {
        // The other files are written first, then the picture is copied over any earlier one of
        // that name, so Card can be called twice for the same picture.
        for (const auto& [name, bytes] : others)
            WriteAll(card_ / name, bytes);
        // A real camera JPEG from the test corpus, so the sidecar tools have genuine metadata to
        // read.
        fs::copy_file(fs::path(CorpusDir()) / "Canon_40D.jpg", card_ / picture, fs::copy_options::overwrite_existing);
        return (card_ / picture).string();
    }
    CopyRunResult Run(const std::vector<CopyItem>& items, unsigned jobs = 1)
    {
        // Every run writes into the same target, so a second Run meets the copies and records the
        // first left behind.
        return RunNumberedCopy(items, target_.string(), hooks_, jobs);
    }
    std::vector<std::string> Listing(const std::string& number) const
    {
        std::vector<std::string> names;
        // directory_iterator throws if the numbered folder is missing, so a listing of a folder
        // that was never made fails the test instead of looking empty.
        for (const auto& entry : fs::directory_iterator(target_ / number))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Target(const std::string& number, const std::string& name) const
    {
        return (target_ / number / name).string();
    }

    TempFolder folder_{"sortiva-copy-xmp"};
    fs::path card_ = folder_.Path() / "card";
    fs::path target_ = folder_.Path() / "target";
    FixedHooks hooks_;
};

// With 1 as the best number, 1 gives Rating 5, 3 gives 3 and 6 gives -1; with 6 as the best, 6
// gives 5, 3 gives 2 and 1 gives -1; labels come from the mapping's "number=colour" entries.
TEST_F(CopyWithXmp, NumbersOneThreeAndSixGiveSidecarsAsTheMappingSays)
{
    hooks_.Controls.Mapping.ParseLabel("1=Green");
    hooks_.Controls.Mapping.ParseLabel("6=Red");
    const std::vector<CopyItem> items = {{Card("a.jpg"), "1"}, {Card("b.jpg"), "3"}, {Card("c.jpg"), "6"}};

    // Two jobs, so the sidecars are made by more than one worker.
    const CopyRunResult result = Run(items, 2);

    EXPECT_TRUE(result.Notes.empty()) << CopyFinishText(result);
    // The card has no sidecars, so all three are made and none copied.
    EXPECT_EQ(result.SidecarsMade, 3u);
    EXPECT_EQ(result.SidecarsCopied, 0u);
    EXPECT_EQ(Listing("1"), (std::vector<std::string>{"a.jpg", "a.xmp"}));
    EXPECT_EQ(XmpRatingAndLabel(Target("1", "a.xmp")), "Rating=5 Label=Green");
    EXPECT_EQ(XmpRatingAndLabel(Target("3", "b.xmp")), "Rating=3");
    EXPECT_EQ(XmpRatingAndLabel(Target("6", "c.xmp")), "Rating=-1 Label=Red");
    // The pictures themselves are copied as they are.
    EXPECT_EQ(ReadAll(Target("1", "a.jpg")), ReadAll(card_ / "a.jpg"));

    // Again: everything in place, nothing added, nothing noted.
    const CopyRunResult again = Run(items);
    EXPECT_TRUE(again.Notes.empty()) << CopyFinishText(again);
    EXPECT_EQ(Listing("1"), (std::vector<std::string>{"a.jpg", "a.xmp"}));

    // The other way round, into a fresh target: 6 is the best.
    fs::remove_all(target_);
    fs::create_directories(target_);
    hooks_.Controls.Mapping.SetBestNumber(RatingMapping::Best::Six);
    EXPECT_TRUE(Run(items).Notes.empty());
    EXPECT_EQ(XmpRatingAndLabel(Target("1", "a.xmp")), "Rating=-1 Label=Green");
    EXPECT_EQ(XmpRatingAndLabel(Target("3", "b.xmp")), "Rating=2");
    EXPECT_EQ(XmpRatingAndLabel(Target("6", "c.xmp")), "Rating=5 Label=Red");
}

// A number outside 1 to 6 still gets its numbered folder and its copy, but no sidecar; with
// sidecars off even number 1 gets none.
TEST_F(CopyWithXmp, IsOffUnlessAskedAndNumbersOutsideTheScaleWriteNothing)
{
    hooks_.Controls.WriteXmp = false;
    EXPECT_TRUE(Run({{Card("a.jpg"), "1"}}).Notes.empty());
    EXPECT_EQ(Listing("1"), std::vector<std::string>{"a.jpg"});
    hooks_.Controls.WriteXmp = true;
    EXPECT_TRUE(Run({{Card("b.jpg"), "7"}}).Notes.empty());
    EXPECT_EQ(Listing("7"), std::vector<std::string>{"b.jpg"});
}

TEST_F(CopyWithXmp, ADarktableSidecarGetsTheNumberAndKeepsEverythingElse)
{
    // The sidecar is named after the whole picture name, extension included ("DSC_0001.JPG.xmp").
    const std::string picture = Card("DSC_0001.JPG", {{"DSC_0001.JPG.xmp", kDarktableSidecar}});
    // Every line of the sidecar except the rating and label, taken before the run, to show the
    // merge changes nothing else.
    const std::vector<std::string> before = XmpLinesBesidesMark((card_ / "DSC_0001.JPG.xmp").string());

    const CopyRunResult result = Run({{picture, "2"}});

    EXPECT_TRUE(result.Notes.empty()) << CopyFinishText(result);
    // The existing sidecar is copied and merged, so none is made beside it.
    EXPECT_EQ(result.SidecarsCopied, 1u);
    EXPECT_EQ(result.SidecarsMade, 0u);
    // Into the sidecar it had; no second one.
    EXPECT_EQ(Listing("2"), (std::vector<std::string>{"DSC_0001.JPG", "DSC_0001.JPG.xmp"}));
    const std::string copy = Target("2", "DSC_0001.JPG.xmp");
    // Number 2 under the default mapping gives Rating 4.
    EXPECT_EQ(XmpRatingAndLabel(copy), "Rating=4 Label=Purple");
    EXPECT_EQ(XmpLinesBesidesMark(copy), before);
    // The original is untouched.
    EXPECT_EQ(ReadAll(card_ / "DSC_0001.JPG.xmp"), kDarktableSidecar);

    // Once more: known from the journal, the same bytes, nothing noted.
    const std::string written = ReadAll(copy);
    // The repeated run finds the copy in its record and leaves the merged sidecar byte for byte as
    // it was.
    EXPECT_TRUE(Run({{picture, "2"}}).Notes.empty());
    EXPECT_EQ(ReadAll(copy), written);
    // Under another mark the journal's word does not hold: merged anew.
    hooks_.Controls.Mapping.ParseLabel("2=Yellow");
    fs::remove_all(target_ / "2");
    EXPECT_TRUE(Run({{picture, "2"}}).Notes.empty());
    EXPECT_EQ(XmpRatingAndLabel(copy), "Rating=4 Label=Yellow");
}

TEST_F(CopyWithXmp, ASidecarThatIsNotXmlIsCopiedAsItIsWithANote)
{
    // Plain text with control bytes: no RDF in it, so the merge cannot take place.
    const std::string broken = "darktable crashed while writing this\n\x01\x02";
    const std::string picture = Card("DSC_0002.JPG", {{"DSC_0002.xmp", broken}});

    const CopyRunResult result = Run({{picture, "1"}});

    // One note, naming the card's sidecar, says the number could not be written; the copy still
    // goes ahead and the run does not count as failed.
    ASSERT_EQ(result.Notes.size(), 1u) << CopyFinishText(result);
    EXPECT_EQ(result.Notes[0].Path, (card_ / "DSC_0002.xmp").string());
    EXPECT_EQ(result.Notes[0].Text, "the number was not written into this sidecar, which is not XMP (it holds no RDF, "
                                    "so no XMP); it was copied as it is");
    EXPECT_FALSE(result.Failed());
    EXPECT_EQ(Listing("1"), (std::vector<std::string>{"DSC_0002.JPG", "DSC_0002.xmp"}));
    // The unreadable sidecar reaches the target unchanged, under its own name.
    EXPECT_EQ(ReadAll(Target("1", "DSC_0002.xmp")), broken);
}

TEST_F(CopyWithXmp, ARawAndJpegPairGetsOneSidecarNamedAfterTheShot)
{
    // The target already holds a different DSC_0003.JPG, so the whole shot moves to "DSC_0003
    // (2)": the JPEG, its raw file and the one sidecar made for both, named after the shot without
    // an extension.
    const std::string picture = Card("DSC_0003.JPG", {{"DSC_0003.NEF", "RAW bytes"}});
    fs::create_directories(target_ / "1");
    WriteAll(target_ / "1" / "DSC_0003.JPG", "another picture of that name");

    const CopyRunResult result = Run({{picture, "1"}});

    ASSERT_EQ(result.Notes.size(), 1u) << CopyFinishText(result);
    EXPECT_EQ(Listing("1"),
              (std::vector<std::string>{"DSC_0003 (2).JPG", "DSC_0003 (2).NEF", "DSC_0003 (2).xmp", "DSC_0003.JPG"}));
    // The one note is about the name clash; the new sidecar holds number 1's rating.
    EXPECT_EQ(XmpRatingAndLabel(Target("1", "DSC_0003 (2).xmp")), "Rating=5");
}

// The raw file's own sidecar travels with it and takes the number (5 gives Rating 1); no second
// sidecar is made for the JPEG.
TEST_F(CopyWithXmp, TheRawFilesOwnSidecarTravelsAndTakesTheNumber)
{
    const std::string picture =
        Card("DSC_0004.JPG", {{"DSC_0004.NEF", "RAW bytes"}, {"DSC_0004.NEF.xmp", kDarktableSidecar}});

    const CopyRunResult result = Run({{picture, "5"}});

    EXPECT_TRUE(result.Notes.empty()) << CopyFinishText(result);
    EXPECT_EQ(Listing("5"), (std::vector<std::string>{"DSC_0004.JPG", "DSC_0004.NEF", "DSC_0004.NEF.xmp"}));
    EXPECT_EQ(XmpRatingAndLabel(Target("5", "DSC_0004.NEF.xmp")), "Rating=1 Label=Purple");
}

}  // namespace

namespace {

// When the raw file is an item of its own, it keeps its sidecar in its own numbered folder, and
// the JPEG gets a freshly made "DSC_0005.xmp" in its folder.
TEST_F(CopyWithXmp, ARawFileListedItselfKeepsItsOwnSidecar)
{
    const std::string picture = Card("DSC_0005.JPG", {{"DSC_0005.NEF", "RAW bytes"}, {"DSC_0005.NEF.xmp", ""}});
    const std::string raw = (card_ / "DSC_0005.NEF").string();

    // The JPEG goes under 2 and the raw file under 5, so the pair is split across two folders.
    const CopyRunResult result = Run({{picture, "2"}, {raw, "5"}});

    EXPECT_TRUE(result.Notes.empty()) << CopyFinishText(result);
    EXPECT_EQ(Listing("2"), (std::vector<std::string>{"DSC_0005.JPG", "DSC_0005.xmp"}));
    EXPECT_EQ(Listing("5"), (std::vector<std::string>{"DSC_0005.NEF", "DSC_0005.NEF.xmp"}));
    // An empty sidecar takes the number alone.
    EXPECT_EQ(XmpRatingAndLabel(Target("5", "DSC_0005.NEF.xmp")), "Rating=1");
}

}  // namespace
