// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/test_paths.h"
#include "../thumbnail/thumbnail_expected.h"
#include "cli_run.h"

namespace {

namespace fs = std::filesystem;

const std::string kCorpus = CorpusDir();

class ThumbnailCommand : public testing::Test {
protected:
    // Runs sortiva-cli thumbnail with the given arguments.
    CliResult Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "thumbnail");
        return RunCli(args, dir_);
    }

    TempFolder folder_{"sortiva-cli-thumb"};
    const fs::path& dir_ = folder_.Path();
};

// The bytes written equal exiftool's ThumbnailImage for every corpus file
// where both find one; where exiftool finds none, the command exits 1 and
// writes nothing.
TEST_F(ThumbnailCommand, WritesTheSameBytesAsExiftoolForTheCorpus)
{
    const auto reference = ExpectedThumbnails();
    ASSERT_GE(reference.size(), 20u) << "thumbnail_expected.tsv missing or cut";
    int compared = 0;
    for (const std::string& name : CorpusFiles(kCorpus)) {
        const fs::path out = dir_ / (name + ".thumb");
        const CliResult outcome = Run({kCorpus + "/" + name, out.string()});
        const auto it = reference.find(name);
        const bool onlyExiftool = OnlyExiftoolFinds(name);
        if (it == reference.end() || onlyExiftool) {
            EXPECT_TRUE(it != reference.end() || !onlyExiftool) << name;
            EXPECT_EQ(outcome.Exit, 1) << name;
            EXPECT_NE(outcome.Err.find("has no EXIF thumbnail"), std::string::npos) << name;
            EXPECT_FALSE(fs::exists(out)) << name;
            continue;
        }
        ASSERT_EQ(outcome.Exit, 0) << name << ": " << outcome.Err;
        const std::vector<uint8_t> written = ReadWholeFile(out);
        EXPECT_EQ(written.size(), it->second.Length) << name;
        EXPECT_EQ(Crc32(written), it->second.Crc) << name;
        ++compared;
    }
    EXPECT_GE(compared, 20);
}

TEST_F(ThumbnailCommand, ReportsBadArgumentsAndFilesThatCannotBeUsed)
{
    const CliResult noOut = Run({kCorpus + "/Canon_40D.jpg"});
    EXPECT_EQ(noOut.Exit, 2);
    EXPECT_NE(noOut.Err.find("thumbnail FILE OUT"), std::string::npos);

    const std::string missing = (dir_ / "missing.jpg").string();
    const CliResult notThere = Run({missing, (dir_ / "a.jpg").string()});
    EXPECT_EQ(notThere.Exit, 1);
    EXPECT_NE(notThere.Err.find("Cannot open file \"" + missing + "\". No such file or directory"), std::string::npos)
        << notThere.Err;

    const std::string unwritable = (dir_ / "no-folder" / "t.jpg").string();
    const CliResult cannotWrite = Run({kCorpus + "/Canon_40D.jpg", unwritable});
    EXPECT_EQ(cannotWrite.Exit, 1);
    EXPECT_NE(cannotWrite.Err.find("Cannot create file \"" + unwritable + "\""), std::string::npos) << cannotWrite.Err;
}

// OUT that is the input, under its own name, a hard link or a symbolic link,
// is refused: the photograph stays as it was.
TEST_F(ThumbnailCommand, NeverWritesOverTheInput)
{
    const fs::path photo = dir_ / "x.jpg";
    fs::copy_file(kCorpus + "/Canon_40D.jpg", photo);
    const std::string original = ReadAll(photo);
    fs::create_hard_link(photo, dir_ / "hard.jpg");
    fs::create_symlink(photo, dir_ / "soft.jpg");
    for (const char* out : {"x.jpg", "hard.jpg", "soft.jpg"}) {
        SCOPED_TRACE(out);
        const CliResult r = Run({photo.string(), (dir_ / out).string()});
        EXPECT_EQ(r.Exit, 1);
        EXPECT_NE(r.Err.find("is the input file"), std::string::npos) << r.Err;
        EXPECT_EQ(ReadAll(photo), original);
    }
}

// OUT is replaced whole or not at all: an existing file gets the thumbnail
// and keeps its permissions, a symbolic link keeps pointing at the file that
// gets it, and a write that fails (a file size limit standing for a full
// disk) leaves the former OUT, or none, and no temporary file.
TEST_F(ThumbnailCommand, ReplacesOutWholeOrNotAtAll)
{
    const std::string photo = kCorpus + "/DSCN0010.jpg";
    const fs::path reference = dir_ / "reference.jpg";
    ASSERT_EQ(Run({photo, reference.string()}).Exit, 0);
    const std::string thumbnail = ReadAll(reference);
    ASSERT_GT(thumbnail.size(), 2048u);

    const fs::path existing = dir_ / "existing.jpg";
    WriteAll(existing, "former content");
    ::chmod(existing.c_str(), 0640);
    const fs::path link = dir_ / "link.jpg";
    fs::create_symlink(existing, link);
    EXPECT_EQ(Run({photo, link.string()}).Exit, 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(existing), thumbnail);
    EXPECT_EQ(fs::status(existing).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    WriteAll(existing, "former content");
    const fs::path fresh = dir_ / "fresh.jpg";
    for (const fs::path& out : {existing, fresh}) {
        SCOPED_TRACE(out.string());
        // Ignored signals stay ignored across exec, so the write past the
        // limit fails with EFBIG instead of killing the command.
        const std::string command = "trap '' XFSZ; ulimit -f 2; exec '" + CliProgram() + "' thumbnail '" + photo +
                                    "' '" + out.string() + "' 2>/dev/null";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    }
    EXPECT_EQ(ReadAll(existing), "former content");
    EXPECT_FALSE(fs::exists(fresh));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"err", "existing.jpg", "link.jpg", "out", "reference.jpg"}));
}

}  // namespace
