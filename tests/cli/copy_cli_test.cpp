#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path Corpus = SORTIVA_CORPUS_DIR;

class CopyCli : public testing::Test {
protected:
    void SetUp() override
    {
        Target = Root / "target";
        fs::create_directory(Target);
    }

    // Runs sortiva-cli copy with the arguments.
    CliResult Copy(std::vector<std::string> args)
    {
        args.insert(args.begin(), "copy");
        return RunCli(args, Root);
    }

    TempFolder Folder{"sortiva-copycli"};
    const fs::path& Root = Folder.Path();
    fs::path Target;
};

TEST_F(CopyCli, CopiesRecompressesAndScalesLikeTheWindow)
{
    const fs::path a = Corpus / "DSCN0010.jpg";   // 640 x 480
    const fs::path b = Corpus / "Canon_40D.jpg";
    const CliResult r = Copy({"--target", Target.string() + "/", "--compress", "--height", "64", "--width", "48",
                              "2:" + a.string(), "5:" + b.string()});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Out, "Copy finish\n");
    EXPECT_EQ(r.Err, "[1/2] " + a.string() + " -> " + Target.string() + "/2/DSCN0010.jpg\n" +
                         "[2/2] " + b.string() + " -> " + Target.string() + "/5/Canon_40D.jpg\n");
    // exiftool reads the scaled copies independently.
    const std::string command = "exiftool -T -ImageSize -EncodingProcess '" +
                                (Target / "2" / "DSCN0010.jpg").string() + "' '" +
                                (Target / "5" / "Canon_40D.jpg").string() + "' > '" + (Root / "sizes").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadAll(Root / "sizes"),
              "64x48\tBaseline DCT, Huffman coding\n64x48\tBaseline DCT, Huffman coding\n");
}

TEST_F(CopyCli, PlainCopyAndFailureLines)
{
    const fs::path a = Corpus / "Nikon_D70.jpg";
    const std::string missing = (Root / "missing.jpg").string();
    const CliResult r = Copy({"--target", Target.string(), "1:" + missing, "1:" + a.string()});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(r.Out, "Copy finish\n" + missing + ": cannot open: No such file or directory\n");
    EXPECT_EQ(ReadAll(Target / "1" / "Nikon_D70.jpg"), ReadAll(a));
}

TEST_F(CopyCli, RunsThatCannotStartOrGoOnFail)
{
    const fs::path a = Corpus / "Nikon_D70.jpg";
    CliResult r = Copy({"--target", Target.string(), "--compress", "--height", "-5", "--width", "4", "1:" + a.string()});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_NE(r.Err.find("must not be negative"), std::string::npos) << r.Err;
    EXPECT_TRUE(fs::is_empty(Target));

    std::ofstream(Target / "3") << "a file, not a folder";
    r = Copy({"--target", Target.string(), "3:" + a.string()});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_NE(r.Err.find("sortiva-cli copy: File exists\n"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
}

TEST_F(CopyCli, BadArgumentsGiveTheUsage)
{
    const std::string file = (Corpus / "Nikon_D70.jpg").string();
    const std::vector<std::vector<std::string>> cases{
        {"1:" + file},                                                          // no target
        {"--target", Target.string(), "7:" + file},                             // number out of range
        {"--target", Target.string(), "1" + file},                              // no colon
        {"--target", Target.string(), "1:"},                                    // no file
        {"--target", Target.string(), "--height", "64", "--width", "48", "1:" + file},  // sizes without --compress
        {"--target", Target.string(), "--compress", "--height", "6x4", "1:" + file},    // not a number
        {"--target"},
    };
    for (const auto& args : cases) {
        const CliResult r = Copy(args);
        EXPECT_EQ(r.Exit, 2) << args.back();
        EXPECT_NE(r.Err.find("usage:"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_empty(Target));
}

} // namespace
