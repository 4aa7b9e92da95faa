// SPDX-License-Identifier: GPL-3.0-or-later
// Camera RAW files through the picture pipeline: the embedded JPEG chosen
// for what is asked, turned by its own orientation or the RAW's.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/raw_fixtures.h"
#include "../common/temp_folder.h"
#include "bytestream.h"
#include "file_bytes.h"
#include "jpeg_encode.h"
#include "picture_pipeline.h"

namespace {

using namespace raw_fixture;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// A JPEG of width x height in one colour with a red top-left quarter, so
// that a turn shows where that corner went; markers go in as given.
std::string Jpeg(int width, int height, uint8_t blue, const std::vector<JpegMarker>& markers = {})
{
    RgbImage image;
    image.Width = width;
    image.Height = height;
    image.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.Pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3];
            const bool corner = x < width / 2 && y < height / 2;
            p[0] = corner ? 255 : 0;
            p[1] = 0;
            p[2] = corner ? 0 : blue;
        }
    }
    const std::vector<uint8_t> bytes = EncodeJpeg(image, {95, false}, markers);
    return {bytes.begin(), bytes.end()};
}

// Near enough to the colour for a JPEG's pixel.
bool Near(uint32_t pixel, uint32_t colour)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>(pixel >> shift & 0xFF);
        const int b = static_cast<int>(colour >> shift & 0xFF);
        if (a - b > 40 || b - a > 40)
            return false;
    }
    return true;
}

PictureRequest Cover(int width, int height)
{
    PictureRequest request;
    request.CoverWidth = width;
    request.CoverHeight = height;
    return request;
}

TEST(RawSource, RawExtensionsAreTheirOwnKind)
{
    for (const char* name : {"/p/DSC_0001.NEF", "a.cr2", "a.CR3", "a.arw", "a.dng", "a.raf", "a.rw2", "a.orf"})
        EXPECT_EQ(PictureKindOf(name), PictureKind::Raw) << name;
    EXPECT_EQ(PictureKindOf("a.tif"), PictureKind::Unknown);
}

// A portrait NEF (orientation 6, its JPEGs stored landscape): the view gets
// the large JPEG, a strip-sized request the small one, both upright.
TEST(RawSource, ThePictureForEachUseStandsUpright)
{
    const TempFolder folder("sortiva-raw-source");
    const std::string large = Jpeg(480, 320, 255);
    const std::string small = Jpeg(160, 120, 128);
    const std::string path = folder.Write("DSC_0001.NEF", Nef(large, small, 6));
    const PicturePipeline pipeline;

    const ScreenPicture whole = pipeline.Load(path);
    ASSERT_EQ(whole.Width(), 320);
    ASSERT_EQ(whole.Height(), 480);
    // Turned a quarter clockwise: the stored top-left corner is top right.
    EXPECT_TRUE(Near(whole.Pixel(300, 20), kRed)) << std::hex << whole.Pixel(300, 20);
    EXPECT_TRUE(Near(whole.Pixel(20, 20), kBlue)) << std::hex << whole.Pixel(20, 20);

    // The strip's size: the small JPEG covers it (120 x 160 once upright).
    const ScreenPicture strip = pipeline.Load(path, Cover(100, 150));
    EXPECT_EQ(strip.Width(), 120);
    EXPECT_EQ(strip.Height(), 160);
    EXPECT_TRUE(Near(strip.Pixel(110, 10), kRed));
    EXPECT_TRUE(Near(strip.Pixel(10, 150), 0xFF000080)) << std::hex << strip.Pixel(10, 150);

    // The strip's 200 x 200: the small one, enlarged there by 5/4.
    const ScreenPicture cell = pipeline.Load(path, Cover(200, 200));
    EXPECT_EQ(cell.Width(), 120);
    EXPECT_EQ(cell.Height(), 160);

    // More than 5/4 of the small one: the large one, at a scale that covers
    // the size asked.
    const ScreenPicture view = pipeline.Load(path, Cover(160, 210));
    EXPECT_GE(view.Width(), 160);
    EXPECT_GE(view.Height(), 210);
    EXPECT_EQ(view.Width() * 3, view.Height() * 2);
    EXPECT_TRUE(Near(view.Pixel(view.Width() - 10, 10), kRed));

    // The preview: the small one, upright.
    const ScreenPicture thumbnail = pipeline.LoadEmbeddedThumbnail(path);
    EXPECT_EQ(thumbnail.Width(), 120);
    EXPECT_EQ(thumbnail.Height(), 160);
    EXPECT_TRUE(Near(thumbnail.Pixel(110, 10), kRed));
}

// A JPEG with an orientation of its own keeps it over the RAW's; an upright
// one gives parts at full size.
TEST(RawSource, TheJpegsOwnOrientationWinsAndUprightOnesGiveParts)
{
    const TempFolder folder("sortiva-raw-source");
    Tiff exif;
    exif.Directories = {{Number(0x0112, 3, kShort)}};
    const std::string block = Build(exif);
    JpegMarker app1{0xE1, {}};
    const std::string exifData = std::string("Exif\0\0", 6) + block;
    app1.Data.assign(exifData.begin(), exifData.end());
    // A CR2 whose IFD0 says 6 (a quarter turn) and whose JPEG says 3 (half
    // a turn).
    const std::string turned = Jpeg(240, 160, 255, {app1});
    const std::string cr2 = folder.Write("IMG_0001.CR2", Cr2(turned, Jpeg(160, 120, 255), std::string(64, 'r'), 6));
    const PicturePipeline pipeline;
    const ScreenPicture half = pipeline.Load(cr2);
    ASSERT_EQ(half.Width(), 240);
    EXPECT_TRUE(Near(half.Pixel(230, 150), kRed));

    // An RW2 whose JPEG and IFD0 name no orientation: upright.
    const std::string upright = folder.Write("P1000001.RW2", Rw2(Jpeg(256, 192, 255)));
    PictureRequest part;
    part.Region = [](int width, int height) { return PictureRect{0, 0, width / 4, height / 4}; };
    const ScreenPicture piece = pipeline.Load(upright, part);
    ASSERT_FALSE(piece.Null());
    EXPECT_EQ(piece.Width(), 256);
    EXPECT_EQ(piece.Part.Width, 64);
    EXPECT_TRUE(Near(piece.Pixel(10, 10), kRed));
}

TEST(RawSource, FilesWithoutAUsableJpegAreRefusedWithTheReason)
{
    const TempFolder folder("sortiva-raw-source");
    const PicturePipeline pipeline;
    std::string broken = Raf(Jpeg(200, 150, 255));
    broken.replace(84, 4, Big32(1u << 30));
    const std::string path = folder.Write("DSCF0001.RAF", broken);
    try {
        pipeline.Load(path);
        ADD_FAILURE() << "no error";
    } catch (const UserTextError& e) {
        EXPECT_EQ(std::string(e.what()), "The RAW file \"" + path + "\" holds no JPEG preview that can be shown");
    }
    EXPECT_TRUE(pipeline.LoadEmbeddedThumbnail(path).Null());
    EXPECT_THROW(pipeline.Load(folder.Path().string() + "/missing.nef"), FileReadError);
    EXPECT_THROW(pipeline.LoadEmbeddedThumbnail(folder.Path().string() + "/missing.nef"), FileOpenError);
}

}  // namespace
