// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/raw_fixtures.h"
#include "../common/test_paths.h"
#include "cli_run.h"
#include "jpeg_encode.h"

namespace {

namespace fs = std::filesystem;
using namespace raw_fixture;

// Builds a real JPEG of the given size. The pixel bytes follow a repeating pattern, and the three
// fixtures differ in size, so a byte comparison tells which one a command wrote.
std::string Jpeg(int width, int height)
{
    RgbImage image;
    image.Width = width;
    image.Height = height;
    image.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::size_t i = 0; i < image.Pixels.size(); ++i)
        image.Pixels[i] = static_cast<uint8_t>(i % 251);
    const std::vector<uint8_t> bytes = EncodeJpeg(image, {85, false});
    // The bytes are turned into a string so they can be written with folder_.Write and compared
    // with ReadAll.
    return {bytes.begin(), bytes.end()};
}

// These are three JPEGs of falling size, shared by the container builders below.
class PreviewCommand : public testing::Test {
protected:
    TempFolder folder_{"sortiva-cli-preview"};
    const fs::path& dir_ = folder_.Path();
    const std::string large_ = Jpeg(480, 320);
    const std::string medium_ = Jpeg(240, 160);
    const std::string small_ = Jpeg(160, 120);
};

// preview writes the largest JPEG as stored, --smallest and thumbnail the
// smallest of at least 160 pixels, for each container; the same bytes as
// exiftool extracts where it names them.
TEST_F(PreviewCommand, WritesTheEmbeddedJpegsAsStored)
{
    // Largest and Smallest are references to the fixture's members, so they stay valid for the
    // whole test.
    struct Case {
        const char* Name;
        std::string File;
        const std::string& Largest;
        const std::string& Smallest;
        const char* ExiftoolLargest;
    };
    // DNG and RAF each hold one JPEG, so largest and smallest coincide there. The CR3 case has no
    // exiftool tag, so its cross-check is skipped.
    const Case cases[] = {
        {"a.NEF", Nef(large_, small_, 6), large_, small_, "JpgFromRaw"},
        {"b.cr2", Cr2(large_, small_, std::string(100, 'r'), 1), large_, small_, "PreviewImage"},
        {"c.CR3", Cr3(small_, 160, 120, medium_, 240, 160, large_, 8), large_, small_, nullptr},
        {"d.dng", Dng(medium_, std::string(100, 'r'), 1), medium_, medium_, "PreviewImage"},
        {"e.raf", Raf(large_), large_, large_, "PreviewImage"},
    };
    // exiftool is probed once; without it only the CLI's own output is compared.
    const bool exiftool = std::system("exiftool -ver >/dev/null 2>&1") == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = folder_.Write(c.Name, c.File);
        const std::string largest = (dir_ / "largest.jpg").string();
        const std::string smallest = (dir_ / "smallest.jpg").string();
        const std::string thumbnail = (dir_ / "thumbnail.jpg").string();
        const CliResult run = RunCli({"preview", path, largest}, dir_);
        // ASSERT stops the case before reading an output that was never written.
        ASSERT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(ReadAll(largest), c.Largest);
        ASSERT_EQ(RunCli({"preview", "--smallest", path, smallest}, dir_).Exit, 0);
        EXPECT_EQ(ReadAll(smallest), c.Smallest);
        ASSERT_EQ(RunCli({"thumbnail", path, thumbnail}, dir_).Exit, 0);
        // thumbnail must choose the same JPEG as --smallest; small_ at 160 x 120 just meets the
        // 160-pixel floor.
        EXPECT_EQ(ReadAll(thumbnail), c.Smallest);
        if (exiftool && c.ExiftoolLargest) {
            const std::string theirs = (dir_ / "exiftool.jpg").string();
            // -b writes the tag's binary value and -q -q silences messages, so the file holds only
            // the JPEG.
            const std::string command =
                std::string("exiftool -q -q -b -") + c.ExiftoolLargest + " '" + path + "' > '" + theirs + "'";
            ASSERT_EQ(std::system(command.c_str()), 0);
            EXPECT_EQ(ReadAll(theirs), ReadAll(largest));
        }
    }
}

TEST_F(PreviewCommand, RefusesWhatHasNoUsableJpeg)
{
    const std::string out = (dir_ / "out.jpg").string();
    // et-Nikon.nef holds placeholders, no JPEG, where a NEF keeps them.
    const std::string nef = CorpusDir() + "/et-Nikon.nef";
    // The corpus NEF has no JPEG to extract; the error names the file and no output is created.
    CliResult run = RunCli({"preview", nef, out}, dir_);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, "sortiva-cli: " + nef + " has no embedded JPEG preview\n");
    EXPECT_FALSE(fs::exists(out));

    std::string broken = Raf(large_);
    // The four bytes at 84 are overwritten with the file's length, and the RAF then yields no
    // usable JPEG.
    broken.replace(84, 4, Big32(static_cast<uint32_t>(broken.size())));
    run = RunCli({"preview", folder_.Write("broken.raf", broken), out}, dir_);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Err.find("has no embedded JPEG preview"), std::string::npos);
    EXPECT_FALSE(fs::exists(out));

    run = RunCli({"preview", (dir_ / "missing.nef").string(), out}, dir_);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Err.find("No such file or directory"), std::string::npos);

    // OUT the input itself: the RAW file is kept.
    const std::string raw = folder_.Write("self.nef", Nef(large_, small_, 1));
    // When OUT is the input itself, the run is refused with exit 1. The RAW file is compared with
    // a fresh build from the same arguments to show it was not overwritten.
    run = RunCli({"preview", raw, raw}, dir_);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(ReadAll(raw), Nef(large_, small_, 1));

    // Leaving out OUT is a usage error, exit 2.
    run = RunCli({"preview", raw}, dir_);
    EXPECT_EQ(run.Exit, 2);
    EXPECT_NE(run.Err.find("FILE and OUT are needed"), std::string::npos);
}

}  // namespace
