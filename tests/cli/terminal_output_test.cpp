// What sortiva-cli prints of hostile names and texts, and how info and report
// take inputs that are no readable files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_run.h"

namespace {

namespace fs = std::filesystem;

const std::string Corpus = SORTIVA_CORPUS_DIR;

class CliOutput : public testing::Test {
protected:
    TempFolder Folder{"sortiva-cli-output"};
    const fs::path& Dir = Folder.Path();
};

bool HasControlBytes(const std::string& text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F)
            return true;
    }
    return false;
}

// A file name holding escape sequences reaches the terminal as \xNN text,
// on standard output and on standard error alike.
TEST_F(CliOutput, ControlBytesOfFileNamesArePrintedAsHexEscapes)
{
    const fs::path hostile = Dir / "red\x1b[31m\x07.jpg";
    fs::copy_file(Corpus + "/Nikon_D70.jpg", hostile);
    const std::string shown = (Dir / "red\\x1b[31m\\x07.jpg").string();

    const CliResult report = RunCli({"report", hostile.string()}, Dir);
    EXPECT_EQ(report.Exit, 0);
    EXPECT_EQ(report.Out.rfind("Filename: " + shown + "\n", 0), 0u) << report.Out.substr(0, 200);
    EXPECT_NE(report.Out.find("File Name: red\\x1b[31m\\x07.jpg\n"), std::string::npos);
    EXPECT_FALSE(HasControlBytes(report.Out));

    const std::string missing = (Dir / "gone\x1b]0;title\x07.jpg").string();
    for (const char* command : {"info", "report"}) {
        SCOPED_TRACE(command);
        const CliResult r = RunCli({command, missing}, Dir);
        EXPECT_EQ(r.Exit, 1);
        EXPECT_NE(r.Err.find("cannot read " + (Dir / "gone\\x1b]0;title\\x07.jpg").string() + "\n"), std::string::npos)
            << r.Err;
        EXPECT_FALSE(HasControlBytes(r.Out + r.Err));
    }

    // copy: the progress lines, and a missing file in the closing lines.
    fs::create_directory(Dir / "target");
    const CliResult copy =
        RunCli({"copy", "--target", (Dir / "target").string(), "1:" + hostile.string(), "2:" + missing}, Dir);
    EXPECT_EQ(copy.Exit, 1);
    EXPECT_TRUE(fs::exists(Dir / "target" / "1" / hostile.filename()));
    EXPECT_NE(copy.Err.find(shown + " -> "), std::string::npos) << copy.Err;
    EXPECT_NE(copy.Out.find("gone\\x1b]0;title\\x07.jpg: cannot open"), std::string::npos) << copy.Out;
    EXPECT_FALSE(HasControlBytes(copy.Out + copy.Err));
}

// A comment text with an escape sequence, a bell, a tab, a bare LF and a DEL:
// every one of them is escaped; the lines of the report stay its own.
TEST_F(CliOutput, ControlBytesOfMetadataTextsArePrintedAsHexEscapes)
{
    std::string bytes = ReadAll(Corpus + "/Nikon_D70.jpg");
    const std::string comment = "comment in GIMP 2.4.5";
    const std::string hostile = "\x1b[2J\x1b]0;pwn\x07\tline\nx\x7f!";
    ASSERT_EQ(hostile.size(), comment.size());
    const std::size_t at = bytes.find(comment);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, comment.size(), hostile);
    const fs::path file = Dir / "comment.jpg";
    WriteAll(file, bytes);

    const CliResult r = RunCli({"report", file.string()}, Dir);
    EXPECT_EQ(r.Exit, 0);
    EXPECT_NE(r.Out.find("\n Comment Segment Available\n\\x1b[2J\\x1b]0;pwn\\x07\\x09line\\x0ax\\x7f!\n"),
              std::string::npos)
        << r.Out;
    EXPECT_FALSE(HasControlBytes(r.Out));
}

// A folder, a named pipe and an endless device are no pictures: info and
// report both say so and fail, and go on with the next file.
TEST_F(CliOutput, InfoAndReportFailAlikeForInputsThatAreNoFiles)
{
    const fs::path pipe = Dir / "pipe.jpg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string picture = Corpus + "/Canon_40D.jpg";
    for (const std::string& input : {Dir.string(), pipe.string(), std::string("/dev/zero")}) {
        for (const char* command : {"info", "report"}) {
            SCOPED_TRACE(std::string(command) + " " + input);
            const CliResult r = RunCli({command, input, picture}, Dir);
            EXPECT_EQ(r.Exit, 1);
            EXPECT_NE(r.Err.find("cannot read " + input + "\n"), std::string::npos) << r.Err;
            EXPECT_NE(r.Out.find("Canon"), std::string::npos);
        }
    }
}

}  // namespace
