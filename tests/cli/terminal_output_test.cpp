// SPDX-License-Identifier: GPL-3.0-or-later
// What sortiva-cli prints of hostile names and texts, and how info and report
// take inputs that are no readable files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../common/test_paths.h"
#include "cli_run.h"

namespace {

namespace fs = std::filesystem;

const std::string kCorpus = CorpusDir();

class CliOutput : public testing::Test {
protected:
    TempFolder folder_{"sortiva-cli-output"};
    const fs::path& dir_ = folder_.Path();
    // Copies go beside the pictures' folder, never into it.
    TempFolder targets_{"sortiva-cli-output-targets"};
    const fs::path& out_ = targets_.Path();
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
    const fs::path hostile = dir_ / "red\x1b[31m\x07.jpg";
    fs::copy_file(kCorpus + "/Nikon_D70.jpg", hostile);
    const std::string shown = (dir_ / "red\\x1b[31m\\x07.jpg").string();

    const CliResult report = RunCli({"report", hostile.string()}, dir_);
    EXPECT_EQ(report.Exit, 0);
    EXPECT_EQ(report.Out.rfind("Filename: " + shown + "\n", 0), 0u) << report.Out.substr(0, 200);
    EXPECT_NE(report.Out.find("File Name: red\\x1b[31m\\x07.jpg\n"), std::string::npos);
    EXPECT_FALSE(HasControlBytes(report.Out));

    const std::string missing = (dir_ / "gone\x1b]0;title\x07.jpg").string();
    for (const char* command : {"info", "report"}) {
        SCOPED_TRACE(command);
        const CliResult r = RunCli({command, missing}, dir_);
        EXPECT_EQ(r.Exit, 1);
        EXPECT_NE(r.Err.find("cannot read " + (dir_ / "gone\\x1b]0;title\\x07.jpg").string() + "\n"), std::string::npos)
            << r.Err;
        EXPECT_FALSE(HasControlBytes(r.Out + r.Err));
    }

    // copy: the progress lines, and a missing file in the closing lines.
    fs::create_directory(out_ / "target");
    const CliResult copy =
        RunCli({"copy", "--target", (out_ / "target").string(), "1:" + hostile.string(), "2:" + missing}, dir_);
    EXPECT_EQ(copy.Exit, 1);
    EXPECT_TRUE(fs::exists(out_ / "target" / "1" / hostile.filename()));
    EXPECT_NE(copy.Err.find(shown + " -> "), std::string::npos) << copy.Err;
    EXPECT_NE(copy.Out.find("gone\\x1b]0;title\\x07.jpg: cannot open"), std::string::npos) << copy.Out;
    EXPECT_FALSE(HasControlBytes(copy.Out + copy.Err));
}

// A comment text with an escape sequence, a bell, a tab, a bare LF and a DEL:
// every one of them is escaped; the lines of the report stay its own.
TEST_F(CliOutput, ControlBytesOfMetadataTextsArePrintedAsHexEscapes)
{
    std::string bytes = ReadAll(kCorpus + "/Nikon_D70.jpg");
    const std::string comment = "comment in GIMP 2.4.5";
    const std::string hostile = "\x1b[2J\x1b]0;pwn\x07\tline\nx\x7f!";
    ASSERT_EQ(hostile.size(), comment.size());
    const std::size_t at = bytes.find(comment);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, comment.size(), hostile);
    const fs::path file = dir_ / "comment.jpg";
    WriteAll(file, bytes);

    const CliResult r = RunCli({"report", file.string()}, dir_);
    EXPECT_EQ(r.Exit, 0);
    EXPECT_NE(r.Out.find("\n Comment Segment Available\n\\x1b[2J\\x1b]0;pwn\\x07\\x09line\\x0ax\\x7f!\n"),
              std::string::npos)
        << r.Out;
    EXPECT_FALSE(HasControlBytes(r.Out));
}

// A folder, a named pipe and an endless device are no pictures: info and
// report both say so, with what they are, and fail, and go on with the next
// file.
TEST_F(CliOutput, InfoAndReportFailAlikeForInputsThatAreNoFiles)
{
    const fs::path pipe = dir_ / "pipe.jpg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string picture = kCorpus + "/Canon_40D.jpg";
    for (const auto& [input, why] : {std::pair{dir_.string(), "Is a directory"},
                                     std::pair{pipe.string(), "It is a named pipe, not a regular file"},
                                     std::pair{std::string("/dev/zero"), "It is a device, not a regular file"}}) {
        for (const char* command : {"info", "report"}) {
            SCOPED_TRACE(std::string(command) + " " + input);
            const CliResult r = RunCli({command, input, picture}, dir_);
            EXPECT_EQ(r.Exit, 1);
            EXPECT_NE(r.Err.find("cannot read " + input + ": " + why + "\n"), std::string::npos) << r.Err;
            EXPECT_NE(r.Out.find("Canon"), std::string::npos);
        }
    }
}

}  // namespace

// C1 controls (0x80 to 0x9F; 0x9B is CSI, as ESC [ is) in a Make: written as
// \xNN in every locale. In a UTF-8 locale a character whose second byte lies
// in that range ("Û" is C3 9B) stays as it is and U+009B (C2 9B) is escaped;
// in the C locale an 8-bit terminal would read every such byte as a control.
TEST_F(CliOutput, C1ControlsArePrintedAsHexEscapesInEveryLocale)
{
    std::string bytes = ReadAll(kCorpus + "/Nikon_D70.jpg");
    const std::string make = "NIKON CORPORATION";
    const std::string hostile = "\x9b"
                                "2J\xc2\x9b"
                                "2J \xc3\x9b \x85\xe2\x82\xac x";
    ASSERT_EQ(hostile.size(), make.size());
    const std::size_t at = bytes.find(make);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, make.size(), hostile);
    const fs::path file = dir_ / "c1\xc2\x9b.jpg";
    WriteAll(file, bytes);

    const struct {
        const char* Locale;
        std::string Make, Name;
    } locales[] = {
        {"C.UTF-8", "\\x9b2J\\xc2\\x9b2J \xc3\x9b \\x85\xe2\x82\xac", "c1\\xc2\\x9b.jpg"},
        {"C", "\\x9b2J\xc2\\x9b2J \xc3\\x9b \\x85\xe2\\x82\xac", "c1\xc2\\x9b.jpg"},
    };
    for (const auto& l : locales) {
        SCOPED_TRACE(l.Locale);
        const std::string shell = std::string("LC_ALL=") + l.Locale + " ";
        const CliResult info = RunCli({"info", file.string()}, dir_, shell);
        EXPECT_EQ(info.Exit, 0);
        EXPECT_NE(info.Out.find("Make / Model : " + l.Make), std::string::npos) << info.Out;
        const CliResult missing = RunCli({"info", (dir_ / "gone\xc2\x9b.jpg").string()}, dir_, shell);
        EXPECT_NE(missing.Err.find("gone" + l.Name.substr(2)), std::string::npos) << missing.Err;
        fs::create_directory(out_ / l.Locale);
        const CliResult copy =
            RunCli({"copy", "--target", (out_ / l.Locale).string(), "1:" + file.string()}, dir_, shell);
        EXPECT_EQ(copy.Exit, 0);
        EXPECT_NE(copy.Err.find(l.Name + " -> "), std::string::npos) << copy.Err;
    }
}

// Output that cannot be written fails the run with a message: a full disk
// (/dev/full), and a closed pipe when SIGPIPE is ignored. With SIGPIPE as it
// usually is, a closed pipe ends sortiva-cli by the signal, as it ends cat.
TEST_F(CliOutput, WriteErrorsFailTheRun)
{
    const std::string picture = kCorpus + "/Canon_40D.jpg";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"report", picture}, {"info", picture}, {"info", "--json", picture}, {"--help"}}) {
        SCOPED_TRACE(args[0]);
        // The message in English whatever the machine's locale.
        std::string command = std::string("LC_ALL=C '") + CliProgram() + "'";
        for (const std::string& a : args)
            command += " '" + a + "'";
        const std::string err = (dir_ / "err").string();
        const int status = std::system((command + " >/dev/full 2>'" + err + "'").c_str());
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(ReadAll(err), "sortiva-cli: cannot write to standard output: No space left on device\n");
    }

    // Far more than a pipe holds, so the writer meets the closed pipe.
    std::string files;
    for (int i = 0; i < 100; ++i)
        files += " '" + picture + "'";
    const std::string script = (dir_ / "pipe.sh").string();
    WriteAll(script, std::string("LC_ALL=C '") + CliProgram() + "' report" + files + " 2>'" + (dir_ / "err").string() +
                         "' | head -c 1 >/dev/null; echo \"${PIPESTATUS[0]}\"\n");
    const std::string status = (dir_ / "status").string();
    ASSERT_EQ(std::system(("bash '" + script + "' >'" + status + "'").c_str()), 0);
    EXPECT_EQ(ReadAll(status), "141\n");
    EXPECT_EQ(ReadAll(dir_ / "err"), "");
    ASSERT_EQ(std::system(("bash -c \"trap '' PIPE; . '" + script + "'\" >'" + status + "'").c_str()), 0);
    EXPECT_EQ(ReadAll(status), "1\n");
    EXPECT_EQ(ReadAll(dir_ / "err"), "sortiva-cli: cannot write to standard output: Broken pipe\n");
}
