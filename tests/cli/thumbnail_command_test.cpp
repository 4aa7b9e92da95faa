#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../thumbnail/exiftool_reference.h"
#include "cli_run.h"

namespace {

namespace fs = std::filesystem;

const std::string Corpus = SORTIVA_CORPUS_DIR;

class ThumbnailCommand : public testing::Test {
protected:
    // Runs sortiva-cli thumbnail with the given arguments.
    CliResult Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "thumbnail");
        return RunCli(args, Dir);
    }

    TempFolder Folder{"sortiva-cli-thumb"};
    const fs::path& Dir = Folder.Path();
};

// The bytes written equal exiftool's ThumbnailImage for every corpus file
// where both find one; where exiftool finds none, the command exits 1 and
// writes nothing.
TEST_F(ThumbnailCommand, WritesTheSameBytesAsExiftoolForTheCorpus)
{
    const auto reference = ExiftoolThumbnails(Corpus);
    ASSERT_GE(reference.size(), 20u) << "exiftool (libimage-exiftool-perl) must be installed";
    int compared = 0;
    for (const std::string& name : CorpusFiles(Corpus)) {
        const fs::path out = Dir / (name + ".thumb");
        const CliResult outcome = Run({Corpus + "/" + name, out.string()});
        const auto it = reference.find(name);
        const bool onlyExiftool =
            std::find(OnlyExiftoolFindsAThumbnail.begin(), OnlyExiftoolFindsAThumbnail.end(), name) !=
            OnlyExiftoolFindsAThumbnail.end();
        if (it == reference.end() || onlyExiftool) {
            EXPECT_TRUE(it != reference.end() || !onlyExiftool) << name;
            EXPECT_EQ(outcome.Exit, 1) << name;
            EXPECT_NE(outcome.Err.find("has no EXIF thumbnail"), std::string::npos) << name;
            EXPECT_FALSE(fs::exists(out)) << name;
            continue;
        }
        ASSERT_EQ(outcome.Exit, 0) << name << ": " << outcome.Err;
        EXPECT_TRUE(ReadWholeFile(out) == it->second.Bytes) << name;
        ++compared;
    }
    EXPECT_GE(compared, 20);
}

TEST_F(ThumbnailCommand, ReportsBadArgumentsAndFilesThatCannotBeUsed)
{
    const CliResult noOut = Run({Corpus + "/Canon_40D.jpg"});
    EXPECT_EQ(noOut.Exit, 2);
    EXPECT_NE(noOut.Err.find("thumbnail FILE OUT"), std::string::npos);

    const std::string missing = (Dir / "missing.jpg").string();
    const CliResult notThere = Run({missing, (Dir / "a.jpg").string()});
    EXPECT_EQ(notThere.Exit, 1);
    EXPECT_NE(notThere.Err.find("Cannot open file \"" + missing + "\". No such file or directory"),
              std::string::npos)
        << notThere.Err;

    const std::string unwritable = (Dir / "no-folder" / "t.jpg").string();
    const CliResult cannotWrite = Run({Corpus + "/Canon_40D.jpg", unwritable});
    EXPECT_EQ(cannotWrite.Exit, 1);
    EXPECT_NE(cannotWrite.Err.find("Cannot create file \"" + unwritable + "\""), std::string::npos)
        << cannotWrite.Err;
}

} // namespace
