#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../thumbnail/exiftool_reference.h"

namespace {

namespace fs = std::filesystem;

const std::string Corpus = SORTIVA_CORPUS_DIR;

struct Outcome {
    int ExitCode = -1;
    std::string Errors;
};

class ThumbnailCommand : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "sortiva-cli-thumb-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override { fs::remove_all(Dir); }

    // Runs sortiva-cli thumbnail with the given arguments, each quoted.
    Outcome Run(const std::vector<std::string>& args)
    {
        std::string command = std::string("'") + SORTIVA_CLI + "' thumbnail";
        for (const std::string& a : args)
            command += " '" + a + "'";
        const fs::path errors = Dir / "stderr.txt";
        command += " 2>'" + errors.string() + "'";
        const int status = std::system(command.c_str());
        Outcome outcome;
        outcome.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const std::vector<uint8_t> text = ReadWholeFile(errors);
        outcome.Errors.assign(text.begin(), text.end());
        return outcome;
    }

    fs::path Dir;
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
        const Outcome outcome = Run({Corpus + "/" + name, out.string()});
        const auto it = reference.find(name);
        const bool onlyExiftool =
            std::find(OnlyExiftoolFindsAThumbnail.begin(), OnlyExiftoolFindsAThumbnail.end(), name) !=
            OnlyExiftoolFindsAThumbnail.end();
        if (it == reference.end() || onlyExiftool) {
            EXPECT_TRUE(it != reference.end() || !onlyExiftool) << name;
            EXPECT_EQ(outcome.ExitCode, 1) << name;
            EXPECT_NE(outcome.Errors.find("has no EXIF thumbnail"), std::string::npos) << name;
            EXPECT_FALSE(fs::exists(out)) << name;
            continue;
        }
        ASSERT_EQ(outcome.ExitCode, 0) << name << ": " << outcome.Errors;
        EXPECT_TRUE(ReadWholeFile(out) == it->second.Bytes) << name;
        ++compared;
    }
    EXPECT_GE(compared, 20);
}

TEST_F(ThumbnailCommand, ReportsBadArgumentsAndFilesThatCannotBeUsed)
{
    const Outcome noOut = Run({Corpus + "/Canon_40D.jpg"});
    EXPECT_EQ(noOut.ExitCode, 2);
    EXPECT_NE(noOut.Errors.find("thumbnail FILE OUT"), std::string::npos);

    const std::string missing = (Dir / "missing.jpg").string();
    const Outcome notThere = Run({missing, (Dir / "a.jpg").string()});
    EXPECT_EQ(notThere.ExitCode, 1);
    EXPECT_NE(notThere.Errors.find("Cannot open file \"" + missing + "\". No such file or directory"),
              std::string::npos)
        << notThere.Errors;

    const std::string unwritable = (Dir / "no-folder" / "t.jpg").string();
    const Outcome cannotWrite = Run({Corpus + "/Canon_40D.jpg", unwritable});
    EXPECT_EQ(cannotWrite.ExitCode, 1);
    EXPECT_NE(cannotWrite.Errors.find("Cannot create file \"" + unwritable + "\""), std::string::npos)
        << cannotWrite.Errors;
}

} // namespace
