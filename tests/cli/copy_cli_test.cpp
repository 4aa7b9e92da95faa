// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/exiftool.h"
#include "../common/test_paths.h"
#include "cli_run.h"

namespace {

namespace fs = std::filesystem;

// The corpus folder is only read by these tests: pictures are copied from it or read into new
// files, and no target lies inside it.
const fs::path kCorpus = CorpusDir();

// Each test gets two temporary folders. root_ holds written pictures, extra targets and the
// capture files. target_ sits in a separate folder because the CLI refuses a target inside the
// folder the pictures come from, and pictures written with folder_.Write live in root_.
class CopyCli : public testing::Test {
protected:
    void SetUp() override
    {
        // SetUp makes target_ fresh and empty for each test, so a failed run can be checked with
        // fs::is_empty(target_).
        target_ = targets_.Path() / "target";
        fs::create_directory(target_);
    }

    // Runs sortiva-cli copy with the arguments.
    CliResult Copy(std::vector<std::string> args)
    {
        // The subcommand goes first, so each test passes only copy's options and NUMBER:FILE
        // items.
        args.insert(args.begin(), "copy");
        // The out and err capture files land in root_, so root_ is never empty after a run;
        // emptiness checks therefore use target_.
        return RunCli(args, root_);
    }

    // root_ is bound to folder_'s path, so it must be declared after folder_. Members initialize
    // in declaration order, and swapping them would bind root_ to an unbuilt object.
    TempFolder folder_{"sortiva-copycli"};
    const fs::path& root_ = folder_.Path();
    // The target beside the folder the test's pictures are written to.
    TempFolder targets_{"sortiva-copycli-targets"};
    fs::path target_;
};

// Each item NUMBER:FILE is copied into target/NUMBER/NAME. Progress goes to standard error as
// "[i/n] source -> destination" and the summary goes to standard output. DSCN0010 at 640 x 480
// scales by exactly 0.1 to 64x48.
TEST_F(CopyCli, CopiesRecompressesAndScalesLikeTheWindow)
{
    const fs::path a = kCorpus / "DSCN0010.jpg";  // 640 x 480
    const fs::path b = kCorpus / "Canon_40D.jpg";
    // The target is given with a trailing slash, yet the expected destinations have a single
    // slash, so the printed path is built without doubling it.
    const CliResult r = Copy({"--target", target_.string() + "/", "--compress", "--height", "64", "--width", "48",
                              "2:" + a.string(), "5:" + b.string()});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Out, "Copy finish\n");
    EXPECT_EQ(r.Err, "[1/2] " + a.string() + " -> " + target_.string() + "/2/DSCN0010.jpg\n" + "[2/2] " + b.string() +
                         " -> " + target_.string() + "/5/Canon_40D.jpg\n");
    // exiftool reads the scaled copies independently.
    const std::string command = "exiftool -T -ImageSize -EncodingProcess '" +
                                (target_ / "2" / "DSCN0010.jpg").string() + "' '" +
                                (target_ / "5" / "Canon_40D.jpg").string() + "' > '" + (root_ / "sizes").string() + "'";
    // exiftool must run and exit 0; ASSERT stops here rather than comparing a missing sizes file.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Fitted into 64 x 48: the 100 x 68 picture keeps its proportions
    // (68 x 64 / 100 = 43.52, rounded).
    EXPECT_EQ(ReadAll(root_ / "sizes"), "64x48\tBaseline DCT, Huffman coding\n64x44\tBaseline DCT, Huffman coding\n");

    // --stretch: the exact field sizes.
    fs::create_directory(root_ / "stretched");
    // The Canon picture's 100 x 68 proportions would give 64x44, so the 64x48 result shows that
    // --stretch ignores them.
    const CliResult stretched = Copy({"--target", (root_ / "stretched").string(), "--compress", "--height", "64",
                                      "--width", "48", "--stretch", "5:" + b.string()});
    EXPECT_EQ(stretched.Exit, 0) << stretched.Err;
    const std::string again = "exiftool -T -ImageSize '" + (root_ / "stretched" / "5" / "Canon_40D.jpg").string() +
                              "' > '" + (root_ / "sizes").string() + "'";
    ASSERT_EQ(std::system(again.c_str()), 0);
    EXPECT_EQ(ReadAll(root_ / "sizes"), "64x48\n");
    // --stretch without --compress is a usage error (exit 2), like the sizes-without-compress case
    // further down.
    EXPECT_EQ(Copy({"--target", target_.string(), "--stretch", "5:" + b.string()}).Exit, 2);
}

// A target that is the card's folder or lies inside it is refused before
// anything is written, also when a link leads there.
TEST_F(CopyCli, ATargetInsideTheSourceFolderIsRefused)
{
    const fs::path card = root_ / "card";
    fs::create_directories(card / "DCIM" / "sub");
    fs::copy_file(kCorpus / "DSCN0010.jpg", card / "DCIM" / "a.jpg");
    // The link lives outside the card, but it resolves into card/DCIM/sub, so the check must
    // follow it.
    fs::create_directory_symlink(card / "DCIM" / "sub", root_ / "link");
    // The three targets are the source folder itself, a folder nested in it, and a link into it.
    // The message names the target as given but the source as card/DCIM.
    for (const fs::path& inside : {card / "DCIM", card / "DCIM" / "sub", root_ / "link"}) {
        SCOPED_TRACE(inside.string());
        const CliResult r = Copy({"--target", inside.string(), "--compress", "1:" + (card / "DCIM" / "a.jpg").string()});
        EXPECT_EQ(r.Exit, 1);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, "sortiva-cli copy: the target " + inside.string() +
                             " is inside the folder the pictures come from (" + (card / "DCIM").string() + ")\n");
        // Nothing may be made before the refusal: no number folder and no .sortiva-copied file, in
        // either the source or its subfolder.
        EXPECT_FALSE(fs::exists(card / "DCIM" / "1"));
        EXPECT_FALSE(fs::exists(card / "DCIM" / "sub" / "1"));
        EXPECT_FALSE(fs::exists(card / "DCIM" / "sub" / ".sortiva-copied"));
        EXPECT_FALSE(fs::exists(card / "DCIM" / ".sortiva-copied"));
    }
    // The folder above the pictures' is no source: copies go there.
    EXPECT_EQ(Copy({"--target", card.string(), "1:" + (card / "DCIM" / "a.jpg").string()}).Exit, 0);
    // Without --compress this is a plain copy, placed under the number folder 1 of card.
    EXPECT_TRUE(fs::exists(card / "1" / "a.jpg"));
}

// Copying a JPEG also copies a same-named NEF from its folder into the same number folder, and
// standard output counts such files. --no-companions turns this off.
TEST_F(CopyCli, TheRawFileBesideAPictureGoesWithItUnlessSwitchedOff)
{
    // The corpus holds a NEF beside a JPEG of the same name.
    const fs::path picture = kCorpus / "et-Nikon.jpg";
    const CliResult r = Copy({"--target", target_.string(), "3:" + picture.string()});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Out, "Copy finish\n1 RAW file copied with their pictures\n");
    // The companion is compared byte for byte with the corpus NEF.
    EXPECT_EQ(ReadAll(target_ / "3" / "et-Nikon.nef"), ReadAll(kCorpus / "et-Nikon.nef"));

    // A separate target keeps the first run's NEF from answering the second run's checks.
    fs::create_directory(target_ / "alone");
    const CliResult alone =
        Copy({"--target", (target_ / "alone").string(), "--no-companions", "3:" + picture.string()});
    // With no companion copied, the RAW count line is not printed at all.
    EXPECT_EQ(alone.Out, "Copy finish\n");
    EXPECT_TRUE(fs::exists(target_ / "alone" / "3" / "et-Nikon.jpg"));
    EXPECT_FALSE(fs::exists(target_ / "alone" / "3" / "et-Nikon.nef"));
}

TEST_F(CopyCli, NumbersGoIntoSidecarsAsTheOptionsMapThemUnlessSwitchedOff)
{
    const fs::path a = kCorpus / "Canon_40D.jpg";
    const fs::path b = kCorpus / "Nikon_D70.jpg";
    CliResult r = Copy({"--target", target_.string(), "1:" + a.string(), "6:" + b.string()});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Out, "Copy finish\n");
    EXPECT_EQ(XmpRatingAndLabel((target_ / "1" / "Canon_40D.xmp").string()), "Rating=5");
    EXPECT_EQ(XmpRatingAndLabel((target_ / "6" / "Nikon_D70.xmp").string()), "Rating=-1");

    const fs::path other = root_ / "other";
    fs::create_directory(other);
    // --best 6 swaps that mapping. A label name is accepted in any case ("green") and written as
    // "Green".
    r = Copy({"--target", other.string(), "--best", "6", "--label", "1=green", "--label", "6=Red", "1:" + a.string(),
              "6:" + b.string()});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(XmpRatingAndLabel((other / "1" / "Canon_40D.xmp").string()), "Rating=-1 Label=Green");
    EXPECT_EQ(XmpRatingAndLabel((other / "6" / "Nikon_D70.xmp").string()), "Rating=5 Label=Red");

    const fs::path none = root_ / "none";
    fs::create_directory(none);
    // --no-xmp still copies the picture but writes no sidecar.
    r = Copy({"--target", none.string(), "--no-xmp", "1:" + a.string()});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_FALSE(fs::exists(none / "1" / "Canon_40D.xmp"));
    EXPECT_TRUE(fs::exists(none / "1" / "Canon_40D.jpg"));
}

TEST_F(CopyCli, PlainCopyAndFailureLines)
{
    const fs::path a = kCorpus / "Nikon_D70.jpg";
    const std::string missing = (root_ / "missing.jpg").string();
    // The missing item comes first, so the passing check on a.jpg shows that one failure does not
    // stop later items.
    const CliResult r = Copy({"--target", target_.string(), "1:" + missing, "1:" + a.string()});
    EXPECT_EQ(r.Exit, 1);
    // Per-file failures go to standard output after "Copy finish" and carry the system error text;
    // they turn the exit code to 1.
    EXPECT_EQ(r.Out, "Copy finish\n" + missing + ": cannot open: No such file or directory\n");
    EXPECT_EQ(ReadAll(target_ / "1" / "Nikon_D70.jpg"), ReadAll(a));
}

TEST_F(CopyCli, RunsThatCannotStartOrGoOnFail)
{
    const fs::path a = kCorpus / "Nikon_D70.jpg";
    // A negative size is checked after parsing and gives exit 1, unlike the unparsable "6x4" in
    // BadArgumentsGiveTheUsage, which gives exit 2.
    CliResult r =
        Copy({"--target", target_.string(), "--compress", "--height", "-5", "--width", "4", "1:" + a.string()});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_NE(r.Err.find("must not be negative"), std::string::npos) << r.Err;
    EXPECT_TRUE(fs::is_empty(target_));

    // A regular file named 3 blocks the number folder. Its creation fails with "File exists" and
    // no "Copy finish" is printed.
    std::ofstream(target_ / "3") << "a file, not a folder";
    r = Copy({"--target", target_.string(), "3:" + a.string()});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_NE(r.Err.find("sortiva-cli copy: Cannot create folder \"" + (target_ / "3").string() + "\": File exists\n"),
              std::string::npos)
        << r.Err;
    EXPECT_EQ(r.Out, "");

    // A target folder that is not there is named, and nothing is made.
    const fs::path absent = root_ / "absent";
    // A missing target folder is reported, not created.
    r = Copy({"--target", absent.string(), "1:" + a.string()});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(r.Err, "sortiva-cli copy: The target folder \"" + absent.string() + "\" does not exist\n");
    EXPECT_FALSE(fs::exists(absent));
}

TEST_F(CopyCli, ANameClashIsListedButIsNoFailure)
{
    const fs::path a = kCorpus / "Nikon_D70.jpg";
    fs::create_directory(target_ / "1");
    // The planted bytes differ from the source, so the copy takes the next free name "Nikon_D70
    // (2).jpg". The run still exits 0 and lists the rename on standard output.
    std::ofstream(target_ / "1" / "Nikon_D70.jpg") << "another picture";
    const CliResult r = Copy({"--target", target_.string(), "1:" + a.string()});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Out, "Copy finish\n" + a.string() +
                         ": copied as Nikon_D70 (2).jpg (a different picture of that name was there)\n");
    EXPECT_EQ(ReadAll(target_ / "1" / "Nikon_D70 (2).jpg"), ReadAll(a));
}

TEST_F(CopyCli, BadArgumentsGiveTheUsage)
{
    const std::string file = (kCorpus / "Nikon_D70.jpg").string();
    // Numbers run from 1 to 6, --best accepts only 1 or 6, and labels come from a fixed set that
    // holds Red and Green but not Pink.
    const std::vector<std::vector<std::string>> cases{
        {"1:" + file},                                                                   // no target
        {"--target", target_.string(), "7:" + file},                                     // number out of range
        {"--target", target_.string(), "1" + file},                                      // no colon
        {"--target", target_.string(), "1:"},                                            // no file
        {"--target", target_.string(), "--height", "64", "--width", "48", "1:" + file},  // sizes without --compress
        {"--target", target_.string(), "--compress", "--height", "6x4", "1:" + file},    // not a number
        {"--target"},
        {"--target", target_.string(), "--list", "--compress", "1:" + file},  // a list and files
        {"--target", target_.string(), "--best", "3", "1:" + file},           // the best is 1 or 6
        {"--target", target_.string(), "--label", "7=Red", "1:" + file},      // no such number
        {"--target", target_.string(), "--label", "1=Pink", "1:" + file},     // no such label
    };
    for (const auto& args : cases) {
        const CliResult r = Copy(args);
        // args.back() tells which case failed. target_ must still be empty after all of them.
        EXPECT_EQ(r.Exit, 2) << args.back();
        EXPECT_NE(r.Err.find("usage:"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_empty(target_));
}

TEST_F(CopyCli, CopiesTheListThatTheWindowsKept)
{
    // Names with a tab and a backslash, written escaped in the list.
    const std::string tabbed = folder_.Write("tab\there.jpg", ReadAll(kCorpus / "Nikon_D70.jpg"));
    const std::string slashed = folder_.Write("back\\slash.jpg", ReadAll(kCorpus / "Canon_40D.jpg"));
    // A list starts with "sortiva-list 1" and may have a sort line. Each entry is NUMBER, a tab,
    // then the escaped path.
    const std::string list = "sortiva-list 1\nsort number ascending\n2\t" + (root_ / "tab\\there.jpg").string() +
                             "\n6\t" + (root_ / "back\\\\slash.jpg").string() + "\n";
    const std::string file = folder_.Write("my list", list);
    // The list's name holds a space; RunCli's quoting keeps it one argument.
    CliResult r = Copy({"--target", target_.string(), "--list", file});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Out, "Copy finish\n");
    EXPECT_EQ(ReadAll(target_ / "2" / "tab\there.jpg"), ReadAll(tabbed));
    EXPECT_EQ(ReadAll(target_ / "6" / "back\\slash.jpg"), ReadAll(slashed));

    // Without FILE: the list kept under $XDG_STATE_HOME.
    folder_.Write("state/sortiva/list", "sortiva-list 1\n3\t" + (root_ / "tab\\there.jpg").string() + "\n");
    ::setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
    r = Copy({"--target", target_.string(), "--list"});
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(ReadAll(target_ / "3" / "tab\there.jpg"), ReadAll(tabbed));

    // A list that cannot be read copies nothing.
    fs::remove_all(target_);
    fs::create_directory(target_);
    for (const std::string& bad :
         {folder_.Write("bad", "sortiva-list 2\n1\t" + slashed + "\n"), (root_ / "no such list").string()}) {
        r = Copy({"--target", target_.string(), "--list", bad});
        EXPECT_EQ(r.Exit, 1);
        EXPECT_NE(r.Err.find(bad), std::string::npos) << r.Err;
        EXPECT_TRUE(fs::is_empty(target_));
    }
    // Nothing of the list reaches the terminal as a control byte.
    const std::string escaping = folder_.Write("esc\x1b[2J", "sortiva-list 1\n1\t/a\\\x1b.jpg\n");
    r = Copy({"--target", target_.string(), "--list", escaping});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(r.Err.find('\x1b'), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("esc\\x1b[2J"), std::string::npos) << r.Err;
}

}  // namespace
