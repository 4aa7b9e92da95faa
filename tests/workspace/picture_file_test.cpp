// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_file.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/temp_folder.h"
#include "../common/test_paths.h"
#include "../imaging/malformed_jpegs.h"
#include "file_bytes.h"
#include "jpeg_decode.h"
#include "orientation.h"

namespace {

const std::string kCorpus = CorpusDir();

struct KindCase {
    const char* Path;
    PictureKind Kind;
    const char* Extension;
};

TEST(PictureFile, KindFollowsTheExtensionWithoutRegardToCase)
{
    const KindCase cases[] = {
        {"/p/a.jpg", PictureKind::Jpeg, "jpg"},     {"/p/a.JPEG", PictureKind::Jpeg, "JPEG"},
        {"/p/a.Bmp", PictureKind::Bitmap, "Bmp"},   {"/p/a.ico", PictureKind::Icon, "ico"},
        {"/p/a.emf", PictureKind::Metafile, "emf"}, {"/p/a.WMF", PictureKind::Metafile, "WMF"},
        {"/p/a.png", PictureKind::Unknown, "png"},  {"/p/a.jpg.txt", PictureKind::Unknown, "txt"},
        {"/p.jpg/a", PictureKind::Unknown, ""},     {"/p/a.", PictureKind::Unknown, ""},
        {"a.jpeg", PictureKind::Jpeg, "jpeg"},      {"/p/.jpg", PictureKind::Jpeg, "jpg"},
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(PictureKindOf(c.Path), c.Kind) << c.Path;
        EXPECT_EQ(PictureExtension(c.Path), c.Extension) << c.Path;
    }
}

TEST(PictureFile, RefusesWhatNoReaderShowsBeforeReadingIt)
{
    // None of these files exists: the name alone decides.
    const auto message = [](const std::string& path) {
        try {
            LoadPictureFile(path, 100, 100);
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message("/nowhere/a.png"), "Unknown picture file extension (.png)");
    EXPECT_EQ(message("/nowhere/a"), "Unknown picture file extension (.)");
    EXPECT_EQ(message("/nowhere/a.WMF"),
              "Cannot show the Windows metafile \"/nowhere/a.WMF\": this system has no reader for .WMF pictures");
    EXPECT_EQ(message("/nowhere/a.jpg").rfind("Cannot open file \"/nowhere/a.jpg\". ", 0), 0u)
        << message("/nowhere/a.jpg");
    EXPECT_THROW(LoadUprightThumbnail("/nowhere/a.jpg", 200), FileReadError);
}

TEST(PictureFile, BitmapsAndIconsComeAsTheFilesBytes)
{
    TempFolder folder("sortiva-picture-file");
    const std::string bytes("BM not really a bitmap");
    WriteAll(folder.Path() / "a.BMP", bytes);
    const PictureFile file = LoadPictureFile((folder.Path() / "a.BMP").string(), 10, 10);
    EXPECT_EQ(file.Kind, PictureKind::Bitmap);
    EXPECT_EQ(std::string(file.Bytes.begin(), file.Bytes.end()), bytes);
    EXPECT_TRUE(file.Upright.Empty());
}

TEST(PictureFile, JpegsComeUprightAndReducedToCoverTheArea)
{
    // Stored 2048 x 1536 with the orientation "Rotate 90 CW" (6).
    const std::string portrait = kCorpus + "/canon_hdr_NO.jpg";
    const RgbImage full = DecodeJpegFile(portrait);
    ASSERT_EQ(full.Width, 2048);

    // Upright 1536 x 2048; a quarter of that would not cover 345 x 601.
    PictureFile file = LoadPictureFile(portrait, 601, 345);
    EXPECT_EQ(file.Kind, PictureKind::Jpeg);
    EXPECT_TRUE(file.Bytes.empty());
    EXPECT_EQ(file.Upright.Width, 768);
    EXPECT_EQ(file.Upright.Height, 1024);
    // The same pixels as the reduced decode turned by hand.
    const std::vector<uint8_t> bytes = [&] {
        const std::string raw = ReadAll(portrait);
        return std::vector<uint8_t>(raw.begin(), raw.end());
    }();
    const RgbImage reduced = DecodeJpegReduced(bytes.data(), bytes.size(), 345, 601);
    EXPECT_EQ(file.Upright.Pixels, TurnUpright(reduced, 6).Pixels);

    // Larger than the picture: full size.
    file = LoadPictureFile(portrait, 4000, 4000);
    EXPECT_EQ(file.Upright.Width, 1536);
    EXPECT_EQ(file.Upright.Height, 2048);

    // The strip's thumbnail: covering 200 x 200, upright.
    const RgbImage thumb = LoadUprightThumbnail(portrait, 200);
    const RgbImage stored = DecodeJpegReduced(bytes.data(), bytes.size(), 200, 200);
    EXPECT_EQ(thumb.Width, stored.Height);
    EXPECT_EQ(thumb.Height, stored.Width);
    EXPECT_GE(std::min(thumb.Width, thumb.Height), 200);
    EXPECT_EQ(thumb.Pixels, TurnUpright(stored, 6).Pixels);
}

// A picture whose decode would keep a window busy for many seconds or take
// gigabytes is refused before its first scan, for the view window and the
// strip alike: 14000 x 14000 pixels in 99 scans (twenty times the work
// budget), and in 10 scans (within it, but its coefficients need 588 MB).
TEST(PictureFile, PicturesTooCostlyToShowAreRefusedBeforeDecoding)
{
    const TempFolder folder("sortiva-picture");
    struct Case {
        int Scans;
        const char* Why;
    };
    for (const Case& c : {Case{99, "The picture is too costly to show: 14000 x 14000 pixels in 99 scans"},
                          Case{10, "The picture is too costly to show: 14000 x 14000 pixels need more than 256 MiB "
                                   "to decode"}}) {
        SCOPED_TRACE(c.Scans);
        const std::vector<uint8_t> bytes = malformed_jpeg::ManyScans(c.Scans, 14000);
        const std::string path = folder.Write("costly.jpg", std::string(bytes.begin(), bytes.end()));
        for (const bool strip : {false, true}) {
            try {
                if (strip)
                    LoadUprightThumbnail(path, 200);
                else
                    LoadPictureFile(path, 1000, 800);
                ADD_FAILURE() << "decoded";
            } catch (const JpegTooCostlyError& e) {
                EXPECT_STREQ(e.what(), c.Why);
            }
        }
    }
}

}  // namespace
