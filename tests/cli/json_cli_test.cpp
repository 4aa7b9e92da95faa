// SPDX-License-Identifier: GPL-3.0-or-later
// info --json and report --json, read back by independent JSON readers
// (python3's json module and jq).
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../common/exiftool.h"
#include "../common/test_paths.h"
#include "cli_run.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kCorpus = CorpusDir();

class JsonOutput : public testing::Test {
protected:
    // Runs a shell command line (LC_ALL=C) and returns its standard output;
    // a failure fails the test.
    std::string Shell(const std::string& command)
    {
        const std::string out = (dir_ / "shell-out").string();
        const int status = std::system(("LC_ALL=C " + command + " >'" + out + "'").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        return ReadAll(out);
    }

    // Runs sortiva-cli with the arguments, its standard output into the file
    // name under dir_; returns the run.
    CliResult Cli(const std::vector<std::string>& args, const std::string& shell = "LC_ALL=C ")
    {
        return RunCli(args, dir_, shell);
    }

    std::string Path(const char* name) { return (dir_ / name).string(); }

    TempFolder folder_{"sortiva-json"};
    const fs::path& dir_ = folder_.Path();
};

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(kCorpus)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".jpg" || ext == ".tif" || ext == ".nef")
            files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every corpus file gives valid JSON in one array, in the order given, each
// object naming its file; the numbers have a decimal point in a locale whose
// decimal separator is a comma, so the output is the same as in C.
TEST_F(JsonOutput, EveryCorpusFileGivesValidJsonAlikeInEveryLocale)
{
    const std::vector<std::string> files = CorpusFiles();
    ASSERT_GT(files.size(), 40u);
    std::string names;
    for (const std::string& f : files)
        names += f + "\n";

    for (const char* command : {"info", "report"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, "--json"};
        args.insert(args.end(), files.begin(), files.end());
        const CliResult r = Cli(args);
        EXPECT_EQ(r.Exit, 0) << r.Err;
        WriteAll(dir_ / "out.json", r.Out);
        Shell("python3 -m json.tool '" + Path("out.json") + "' >/dev/null");
        EXPECT_EQ(Shell("jq -r '.[].file' '" + Path("out.json") + "'"), names);
        EXPECT_EQ(Shell("jq -r '.[0].file' '" + Path("out.json") + "'"), files.front() + "\n");
        // ASCII only: nothing in it can drive a terminal.
        EXPECT_TRUE(
            std::all_of(r.Out.begin(), r.Out.end(), [](char c) { return c == '\n' || (c >= 0x20 && c < 0x7F); }));

        const CliResult comma = Cli(args, "unset LC_ALL; LANG=C LC_NUMERIC=de_DE.UTF-8 ");
        EXPECT_EQ(comma.Out, r.Out) << "a number took the locale's decimal comma";
    }
    // The locale is there and has its comma: the text output shows it.
    const CliResult text =
        Cli({"info", (kCorpus / "Canon_40D.jpg").string()}, "unset LC_ALL; LANG=C LC_NUMERIC=de_DE.UTF-8 ");
    EXPECT_THAT(text.Out, HasSubstr("F7,1"));
}

// The summary's values by name, and the report's additions as the text
// report prints them and its tags with group, name, id and value.
TEST_F(JsonOutput, InfoHasTheValuesByNameAndReportTheAdditionsAndTags)
{
    const std::string file = (kCorpus / "Canon_40D.jpg").string();
    WriteAll(dir_ / "info.json", Cli({"info", "--json", file}).Out);
    EXPECT_EQ(Shell("jq -c '.[0] | [.readable, .Make, .Model, .FNumber]' '" + Path("info.json") + "'"),
              "[true,\"Canon\",\"Canon EOS 40D\",\"F7.1\"]\n");

    // Canon_40D has a thumbnail directory, et-Canon maker notes.
    const CliResult report = Cli({"report", "--json", file, (kCorpus / "et-Canon.jpg").string()});
    WriteAll(dir_ / "report.json", report.Out);
    const std::string tags = Path("report.json");
    EXPECT_EQ(
        Shell("jq -c '.[].tags[] | select(.id == 271 or .name == \"FirmwareVersion\" or .id == 513)' '" + tags + "'"),
        "{\"group\":\"EXIF\",\"name\":\"Make\",\"id\":271,\"value\":\"Canon\"}\n"
        "{\"group\":\"Thumbnail\",\"name\":\"JPEGInterchangeFormat\",\"id\":513,\"value\":\"1090\"}\n"
        "{\"group\":\"EXIF\",\"name\":\"Make\",\"id\":271,\"value\":\"Canon\"}\n"
        "{\"group\":\"MakerNote\",\"name\":\"FirmwareVersion\",\"id\":7,"
        "\"value\":\"\\\"Firmware Version 1.1.1\\\"\"}\n");
    // The additions, their CR LF as line ends, are the text report.
    WriteAll(dir_ / "join.py",
             "import json, sys\n"
             "r = json.load(open(sys.argv[1]))[0]\n"
             "sys.stdout.write(''.join(a.replace('\\r\\n', '\\n') + '\\n' for a in r['additions']))\n");
    EXPECT_EQ(Shell("python3 '" + Path("join.py") + "' '" + tags + "'"), Cli({"report", file}).Out);
}

// Where the camera focused: the areas in the stored picture's pixels with
// the size they refer to; null and an empty list without an AF record, and
// for a file that cannot be read.
TEST_F(JsonOutput, InfoHasTheAfAreasOnTheStoredPicture)
{
    // A 100 x 75 copy of an IXUS 400 picture whose middle-left AF point was
    // in focus: (522, 87) and 409 x 38 of its 2272 x 212 AF image.
    const CliResult r = Cli({"info", "--json", (kCorpus / "Canon_DIGITAL_IXUS_400.jpg").string(),
                             (kCorpus / "Kodak_CX7530.jpg").string(), Path("missing.jpg")});
    EXPECT_EQ(r.Exit, 1);
    WriteAll(dir_ / "af.json", r.Out);
    EXPECT_EQ(Shell("jq -c '.[] | [.AFAreasImage, .AFAreas]' '" + Path("af.json") + "'"),
              "[{\"width\":100,\"height\":75,\"maker\":\"Canon\",\"record\":\"AFInfo\",\"areaMode\":\"\","
              "\"approximate\":false},[{\"x\":23,\"y\":31,\"width\":18,\"height\":13,\"inFocus\":true}]]\n"
              "[null,[]]\n"
              "[null,[]]\n");
}

// Each picture's own rating, wherever exiftool put it, with its source and
// label; null where there is none.
TEST_F(JsonOutput, InfoHasEachPicturesRatingAndLabel)
{
    const std::vector<std::pair<const char*, std::vector<std::string>>> pictures = {
        {"none.jpg", {}},
        {"exif.jpg", {"-EXIF:Rating=2"}},
        {"xmp.jpg", {"-EXIF:Rating=2", "-XMP-xmp:Rating=-1", "-XMP-xmp:Label=Red"}},
        {"side.jpg", {"-XMP-xmp:Rating=4"}},
    };
    std::vector<std::string> args = {"info", "--json"};
    for (const auto& [name, tags] : pictures) {
        fs::copy_file(kCorpus / "Canon_40D.jpg", dir_ / name);
        if (!tags.empty()) {
            std::vector<std::string> exiftool = {"-q", "-overwrite_original"};
            exiftool.insert(exiftool.end(), tags.begin(), tags.end());
            exiftool.push_back(Path(name));
            Exiftool(exiftool);
        }
        args.push_back(Path(name));
    }
    Exiftool({"-q", "-XMP-xmp:Rating=5", "-XMP-xmp:Label=Green", Path("side.jpg.xmp")});
    WriteAll(dir_ / "ratings.json", Cli(args).Out);
    EXPECT_EQ(Shell("jq -c '.[] | [.Rating, .RatingSource, .Label]' '" + Path("ratings.json") + "'"),
              "[null,null,null]\n[2,\"exif\",null]\n[-1,\"xmp\",\"Red\"]\n[5,\"sidecar\",\"Green\"]\n");
}

// A name with a newline and with bytes that are not UTF-8: the JSON holds
// them as \n and as \u00XX of their Latin-1 reading, and reads back as that.
TEST_F(JsonOutput, NamesWithNewlinesAndLatin1BytesRoundTripAsDocumented)
{
    const std::string name = "new\nline \xe9t\xe9 \xc3\xbc.jpg";  // Latin-1 "été", UTF-8 "ü"
    const std::string file = folder_.Write(name, ReadAll(kCorpus / "Canon_40D.jpg"));
    const std::string missing = Path("gone\xff.jpg");
    const CliResult r = Cli({"info", "--json", file, missing});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_THAT(r.Err, HasSubstr("cannot read " + dir_.string() + "/gone\xff.jpg"));
    EXPECT_THAT(r.Out, HasSubstr("new\\nline \\u00e9t\\u00e9 \\u00fc.jpg\""));
    WriteAll(dir_ / "out.json", r.Out);
    EXPECT_EQ(Shell("jq -r '.[0].file, .[1].file, .[1].readable' '" + Path("out.json") + "'"),
              dir_.string() + "/new\nline \xc3\xa9t\xc3\xa9 \xc3\xbc.jpg\n" + dir_.string() +
                  "/gone\xc3\xbf.jpg\nfalse\n");
}

TEST_F(JsonOutput, NoFilesIsAUsageError)
{
    const CliResult r = Cli({"report", "--json"});
    EXPECT_EQ(r.Exit, 2);
    EXPECT_EQ(r.Out, "");
    EXPECT_THAT(r.Err, HasSubstr("usage: sortiva-cli report"));
}

}  // namespace
