// SPDX-License-Identifier: GPL-3.0-or-later
// sortiva-cli info and report, run as a user would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "../common/test_paths.h"

namespace {

// Output and exit status of one run; Status stays -1 when popen fails or the child did not exit
// normally, for example when a signal killed it.
struct CliRun {
    std::string Out;
    int Status = -1;
};

// Runs sortiva-cli with the arguments (single-quoted, without quotes inside),
// standard error dropped.
CliRun Cli(const std::string& args)
{
    CliRun r;
    // Only the program path is quoted here, so each argument in args must come already quoted
    // where it needs it, as Corpus does; dropping standard error leaves Out holding standard
    // output alone.
    const std::string command = std::string("'") + CliProgram() + "' " + args + " 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    std::size_t n;
    // Reads in 4096-byte chunks until fread returns 0 at end of output, so output of any length is
    // collected whole.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.Out.append(buf, n);
    // pclose waits for the child and returns its wait status, which must be decoded before it can
    // be compared with an exit code.
    const int status = pclose(p);
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string Corpus(const std::string& name)
{
    // Quoted so corpus paths with spaces stay one shell word.
    return std::string("'") + CorpusDir() + "/" + name + "'";
}

}  // namespace

TEST(CliInfo, PrintsEachInfoTextWithABlankLineBetween)
{
    const CliRun r = Cli("info " + Corpus("Canon_PowerShot_S40.jpg") + " " + Corpus("PaintTool_sample.jpg"));
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out.find('\r'), std::string::npos);
    // rfind with start 0 matches only at position 0, so this checks that the output begins with
    // the first file's block.
    EXPECT_EQ(r.Out.rfind("Camara Settings\nMake / Model : Canon / Canon PowerShot S40\n", 0), 0u);
    const std::size_t second = r.Out.find("\n\nCamara Settings\nMake / Model :  / \n");
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(r.Out.find("Comression  : SuperFine\nColor Space: : sRGB\n\n"), std::string::npos);
    // 16 is the length of "Color Space: : \n", so the output ends on the second file's last line
    // with no blank line after it.
    EXPECT_EQ(r.Out.substr(r.Out.size() - 16), "Color Space: : \n");
}

TEST(CliInfo, AMissingFileShowsEmptyValuesAndFailsTheRun)
{
    const CliRun r = Cli("info /nonexistent/a.jpg");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out.rfind("Camara Settings\nMake / Model :  / \nDate Time Original  : \n", 0), 0u);
    // Without a file argument the run fails with 2, apart from the 1 for a file that cannot be
    // read.
    EXPECT_EQ(Cli("info").Status, 2);
}

TEST(CliReport, PrintsEveryAdditionOnItsOwnLines)
{
    // Left unquoted because it is compared with the printed Filename line, not passed to the
    // shell.
    const std::string path = CorpusDir() + "/Nikon_D70.jpg";
    const CliRun r = Cli("report " + Corpus("Nikon_D70.jpg"));
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out.rfind("Filename: " + path +
                              "\n \n-- EXIF-Data -------------- \nErrStr = <none>\n"
                              "Intel Byte Order\n\n",
                          0),
              0u);
    EXPECT_EQ(r.Out.find('\r'), std::string::npos);
    EXPECT_NE(r.Out.find("\n Comment Segment Available\ncomment in GIMP 2.4.5\n"), std::string::npos);
    EXPECT_NE(r.Out.find("\n -- Thumbnail Data ---- \nThumbnail Start = 472\n"), std::string::npos);
    EXPECT_NE(Cli("report " + Corpus("Canon_PowerShot_S40.jpg")).Out.find("\n -- Maker Specific Data ---- \n"),
              std::string::npos);
    EXPECT_NE(r.Out.find("\n -- EXIF Summary -(long)---- \nFile Name: Nikon_D70.jpg\nFile Size: "), std::string::npos);
}

TEST(CliReport, GivesWhatTheWindowShowsForFilesWithoutExif)
{
    const CliRun missing = Cli("report /nonexistent/b.jpg " + Corpus("README.md"));
    EXPECT_EQ(missing.Status, 1);
    // The whole output is matched: each file gets its header and ErrStr line and nothing more,
    // empty for the missing file and "Not an EXIF file" for the text file.
    EXPECT_EQ(missing.Out, "Filename: /nonexistent/b.jpg\n \n-- EXIF-Data -------------- \nErrStr = \n"
                           "Filename: " +
                               CorpusDir() +
                               "/README.md\n \n"
                               "-- EXIF-Data -------------- \nErrStr = Not an EXIF file\n");
    EXPECT_EQ(Cli("report").Status, 2);
}

// A folder or a device is no file to read, whatever the reader makes of it;
// the files after it are still read.
TEST(CliReaders, FailTheRunForWhatIsNoRegularFile)
{
    for (const char* command : {"info ", "report "}) {
        SCOPED_TRACE(command);
        // Inputs in order: the corpus folder, a device, then a real picture.
        const CliRun r = Cli(command + std::string("'") + CorpusDir() + "' /dev/null " + Corpus("Nikon_D70.jpg"));
        EXPECT_EQ(r.Status, 1);
        EXPECT_NE(r.Out.find("D70"), std::string::npos);  // the model, read after the failures
    }
}
