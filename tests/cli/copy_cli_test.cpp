#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const fs::path Corpus = SORTIVA_CORPUS_DIR;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Result {
    int Exit = -1;
    std::string Out, Err;
};

class CopyCli : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "sortiva-copycli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Root = pattern;
        Target = Root / "target";
        fs::create_directory(Target);
    }
    void TearDown() override { fs::remove_all(Root); }

    // Runs sortiva-cli copy with the arguments (quoted for the shell here,
    // all of them test-made paths).
    Result Copy(const std::vector<std::string>& args)
    {
        std::string command = std::string("'") + SORTIVA_CLI + "' copy";
        for (const std::string& a : args)
            command += " '" + a + "'";
        command += " >'" + (Root / "out").string() + "' 2>'" + (Root / "err").string() + "'";
        const int status = std::system(command.c_str());
        Result r;
        r.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.Out = ReadAll(Root / "out");
        r.Err = ReadAll(Root / "err");
        return r;
    }

    fs::path Root, Target;
};

TEST_F(CopyCli, CopiesRecompressesAndScalesLikeTheWindow)
{
    const fs::path a = Corpus / "DSCN0010.jpg";   // 640 x 480
    const fs::path b = Corpus / "Canon_40D.jpg";
    const Result r = Copy({"--target", Target.string() + "/", "--compress", "--height", "64", "--width", "48",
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
    const Result r = Copy({"--target", Target.string(), "1:" + missing, "1:" + a.string()});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(r.Out, "Copy finish\n" + missing + ": cannot open: No such file or directory\n");
    EXPECT_EQ(ReadAll(Target / "1" / "Nikon_D70.jpg"), ReadAll(a));
}

TEST_F(CopyCli, RunsThatCannotStartOrGoOnFail)
{
    const fs::path a = Corpus / "Nikon_D70.jpg";
    Result r = Copy({"--target", Target.string(), "--compress", "--height", "-5", "--width", "4", "1:" + a.string()});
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
        const Result r = Copy(args);
        EXPECT_EQ(r.Exit, 2) << args.back();
        EXPECT_NE(r.Err.find("usage:"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_empty(Target));
}

} // namespace
