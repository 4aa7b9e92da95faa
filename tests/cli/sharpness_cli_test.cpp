// SPDX-License-Identifier: GPL-3.0-or-later
// sortiva-cli sharpness: the labelled bursts ranked, their texts and JSON
// (read back with jq), the cache a second run finds.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../common/burst_frames.h"
#include "../common/test_paths.h"
#include "../metadata/exif_fixture.h"
#include "cli_run.h"
#include "jpeg_decode.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// A frame's JPEG with an EXIF block: the camera and the capture time.
std::string WithExif(const std::string& jpeg, const std::string& model, const std::string& date,
                     const std::string& subSeconds)
{
    fixture::Tiff t;
    const uint32_t first = t.Directory({t.Ascii(0x010F, "Test Maker"), t.Ascii(0x0110, model), t.Long(0x8769, 0)});
    const uint32_t exif = t.Directory({t.Ascii(0x9003, date), t.Ascii(0x9291, subSeconds)});
    t.Patch32(fixture::Tiff::ValueField(first, 2), exif);
    return jpeg.substr(0, 2) + fixture::App1Exif(t.Bytes()) + jpeg.substr(2);
}

class SharpnessCli : public testing::Test {
protected:
    void SetUp() override
    {
        // Two cameras shooting at once, each a burst of the frames of one
        // scene in a shuffled order (the sharp frame third for one, last for
        // the other), and a picture on its own a minute later.
        const RgbImage base = DecodeJpegFile(CorpusDir() + "/canon_hdr_NO.jpg");
        const auto one = burst_frames::MakeBurst(base, 400, 300, 320, 240, true, 1);
        const auto two = burst_frames::MakeBurst(base, 1200, 800, 320, 240, false, 2);
        const std::size_t orderOne[] = {1, 2, 0, 3};
        const std::size_t orderTwo[] = {4, 5, 6, 0};
        for (int i = 0; i < 4; ++i) {
            const std::string second = "10:00:0" + std::to_string(i / 2);
            const std::string sub = i % 2 ? "60" : "10";
            files_.push_back(dir_.Write("a" + std::to_string(i) + ".jpg",
                                        WithExif(one[orderOne[i]].Jpeg, "One", "2024:05:01 " + second, sub)));
            files_.push_back(dir_.Write("b" + std::to_string(i) + ".jpg",
                                        WithExif(two[orderTwo[i]].Jpeg, "Two", "2024:05:01 " + second, sub)));
        }
        files_.push_back(dir_.Write("lone.jpg", WithExif(one[3].Jpeg, "One", "2024:05:01 10:01:00", "00")));
    }

    CliResult Cli(std::vector<std::string> args)
    {
        args.insert(args.begin(), "sharpness");
        args.insert(args.end(), files_.begin(), files_.end());
        return RunCli(args, dir_.Path(), "LC_ALL=C XDG_CACHE_HOME='" + (dir_.Path() / "cache").string() + "' ");
    }

    std::string Shell(const std::string& command)
    {
        const std::string out = (dir_.Path() / "shell-out").string();
        const int status = std::system((command + " >'" + out + "'").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        return ReadAll(out);
    }

    TempFolder dir_{"sharpness-cli"};
    std::vector<std::string> files_;  // a0 b0 a1 b1 a2 b2 a3 b3 lone
};

TEST_F(SharpnessCli, RanksTheSharpFrameFirstInEachBurst)
{
    const CliResult r = Cli({"--json"});
    ASSERT_EQ(r.Exit, 0) << r.Err;
    const std::string json = (dir_.Path() / "result.json").string();
    WriteAll(json, r.Out);
    // File name, burst, place in capture order, whether the sharpest. Only
    // the sharp frame is labelled: where the soft ones rank among
    // themselves is left to the measure.
    EXPECT_EQ(Shell("jq -r '.[] | [(.file | split(\"/\") | last), .burst, .position, .sharpest] | map(tostring) | "
                    "join(\" \")' '" +
                    json + "'"),
              "a0.jpg 1 1 false\n"
              "b0.jpg 2 1 false\n"
              "a1.jpg 1 2 false\n"
              "b1.jpg 2 2 false\n"
              "a2.jpg 1 3 true\n"
              "b2.jpg 2 3 false\n"
              "a3.jpg 1 4 false\n"
              "b3.jpg 2 4 true\n"
              "lone.jpg null null null\n");
    const std::string captions = Shell("jq -r '.[] | .caption // \"-\"' '" + json + "'");
    EXPECT_THAT(captions, ::testing::ContainsRegex("^burst 1 of 2 - (2nd|3rd|4th) of 4\n"
                                                   "burst 2 of 2 - (2nd|3rd|4th) of 4\n"
                                                   "burst 1 of 2 - (2nd|3rd|4th) of 4\n"
                                                   "burst 2 of 2 - (2nd|3rd|4th) of 4\n"
                                                   "burst 1 of 2 - sharpest\n"
                                                   "burst 2 of 2 - (2nd|3rd|4th) of 4\n"
                                                   "burst 1 of 2 - (2nd|3rd|4th) of 4\n"
                                                   "burst 2 of 2 - sharpest\n"
                                                   "-\n$"));
    // Every score a number, the cache written.
    EXPECT_EQ(Shell("jq '[.[] | .score | numbers] | length' '" + json + "'"), "9\n");
    EXPECT_TRUE(fs::exists(dir_.Path() / "cache" / "sortiva" / "sharpness"));
}

TEST_F(SharpnessCli, TextLinesTheCacheAndErrors)
{
    const CliResult first = Cli({});
    ASSERT_EQ(first.Exit, 0) << first.Err;
    EXPECT_THAT(first.Out, HasSubstr("a2.jpg: "));
    EXPECT_THAT(first.Out, HasSubstr(", burst 1 of 2 - sharpest, frame 3 of 4\n"));
    EXPECT_THAT(first.Out, HasSubstr(", burst 2 of 2 - sharpest, frame 4 of 4\n"));
    // The lone picture: its score only.
    const std::size_t lone = first.Out.find("lone.jpg: ");
    ASSERT_NE(lone, std::string::npos);
    EXPECT_EQ(first.Out.find(',', lone), std::string::npos);
    // The second run reads the cache and says the same; without the cache too.
    EXPECT_EQ(Cli({}).Out, first.Out);
    EXPECT_EQ(Cli({"--no-cache", "--jobs", "1"}).Out, first.Out);
    // A gap shorter than the frames' half second: no bursts.
    EXPECT_THAT(Cli({"--gap", "0.4"}).Out, Not(HasSubstr("burst")));
    // A file that is no picture: its reason, the others still measured, exit 1.
    files_.push_back(dir_.Write("text.jpg", "no picture"));
    const CliResult bad = Cli({});
    EXPECT_EQ(bad.Exit, 1);
    EXPECT_THAT(bad.Out, HasSubstr("text.jpg: no score: "));
    EXPECT_THAT(bad.Out, HasSubstr(", burst 1 of 2 - sharpest, frame 3 of 4\n"));
    EXPECT_THAT(bad.Err, HasSubstr("text.jpg"));
    // Bad arguments.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"sharpness"},
                                                 {"sharpness", "--gap", "-1", "x.jpg"},
                                                 {"sharpness", "--gap", "1,5", "x.jpg"},
                                                 {"sharpness", "--jobs", "0", "x.jpg"}}) {
        EXPECT_EQ(RunCli(args, dir_.Path()).Exit, 2) << args.size();
    }
}

}  // namespace
