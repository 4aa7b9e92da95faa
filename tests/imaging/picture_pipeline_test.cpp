// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_pipeline.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/temp_folder.h"
#include "../common/test_paths.h"
#include "bytestream.h"
#include "camera_segments.h"
#include "exif_thumbnail.h"
#include "file_bytes.h"
#include "jpeg_decode.h"
#include "libjpeg_encode.h"
#include "malformed_jpegs.h"
#include "orientation.h"

namespace {

// Read once at static initialisation and shared by every test below.
const std::string kCorpus = CorpusDir();

std::vector<uint8_t> FileBytes(const std::string& path)
{
    const std::string raw = ReadAll(path);
    return {raw.begin(), raw.end()};
}

// The pipeline's pixels as 24-bit RGB, to hold against libjpeg's own.
RgbImage AsRgb(const ScreenPicture& picture)
{
    // Pixel packs red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The casts keep the
    // low byte of each shift, and the top byte is dropped.
    RgbImage rgb;
    rgb.Width = picture.Width();
    rgb.Height = picture.Height();
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t pixel = picture.Pixel(x, y);
            rgb.Pixels.insert(rgb.Pixels.end(), {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                                                 static_cast<uint8_t>(pixel)});
        }
    }
    return rgb;
}

PictureRequest Cover(int width, int height)
{
    PictureRequest request;
    request.CoverWidth = width;
    request.CoverHeight = height;
    return request;
}

struct KindCase {
    const char* Path;
    PictureKind Kind;
    const char* Extension;
};

TEST(PicturePipeline, KindFollowsTheExtensionWithoutRegardToCase)
{
    // Only the text after the last dot of the final path component counts. A dot in a folder name
    // gives no extension ("/p.jpg/a"). A trailing dot gives an empty one. A name that is only
    // ".jpg" still counts as JPEG, and the byte E9 before the dot does not disturb the match.
    const KindCase cases[] = {
        {"/p/a.jpg", PictureKind::Jpeg, "jpg"},     {"/p/a.JPEG", PictureKind::Jpeg, "JPEG"},
        {"/p/a.Bmp", PictureKind::Bitmap, "Bmp"},   {"/p/a.ico", PictureKind::Icon, "ico"},
        {"/p/a.emf", PictureKind::Metafile, "emf"}, {"/p/a.WMF", PictureKind::Metafile, "WMF"},
        {"/p/a.png", PictureKind::Unknown, "png"},  {"/p/a.jpg.txt", PictureKind::Unknown, "txt"},
        {"/p.jpg/a", PictureKind::Unknown, ""},     {"/p/a.", PictureKind::Unknown, ""},
        {"a.jpeg", PictureKind::Jpeg, "jpeg"},      {"/p/.jpg", PictureKind::Jpeg, "jpg"},
        {"/p/caf\xE9.JPG", PictureKind::Jpeg, "JPG"},
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(PictureKindOf(c.Path), c.Kind) << c.Path;
        EXPECT_EQ(PictureExtension(c.Path), c.Extension) << c.Path;
    }
}

TEST(PicturePipeline, RefusesWhatNoSourceShowsBeforeReadingIt)
{
    // None of these files exists: the name alone decides. Without a
    // registered decoder a bitmap has no source either.
    const auto message = [](const std::string& path) {
        // Returns the error text, or "no error" when Load does not throw a runtime_error.
        try {
            PicturePipeline().Load(path, Cover(100, 100));
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message("/nowhere/a.png"), "Unknown picture file extension (.png)");
    // An empty extension is still reported with its dot, as "(.)".
    EXPECT_EQ(message("/nowhere/a"), "Unknown picture file extension (.)");
    EXPECT_EQ(message("/nowhere/a.bmp"), "Unknown picture file extension (.bmp)");
    EXPECT_EQ(message("/nowhere/a.WMF"),
              "Cannot show the Windows metafile \"/nowhere/a.WMF\": this system has no reader for .WMF pictures");
    // rfind with position 0 checks only the prefix, since the text after the quoted path is not
    // fixed here.
    EXPECT_EQ(message("/nowhere/a.jpg").rfind("Cannot open file \"/nowhere/a.jpg\". ", 0), 0u)
        << message("/nowhere/a.jpg");
    // The thumbnail path reports a missing file as FileOpenError rather than as a message.
    EXPECT_THROW(PicturePipeline().LoadEmbeddedThumbnail("/nowhere/a.jpg"), FileOpenError);
}

TEST(PicturePipeline, RegisteredDecodersGetTheFilesBytesByTheNameAsGiven)
{
    TempFolder folder("sortiva-pipeline");
    // A name that is no valid UTF-8 reaches the file as its bytes.
    const std::string path = folder.Write("caf\xE9.BMP", "BM not really a bitmap");
    PicturePipeline pipeline;
    std::string seen;
    // The decoder checks that it is called with the Bitmap kind. The 2 x 1 picture with Alpha set
    // lets the test see that Load hands back the decoder's own result.
    pipeline.RegisterDecoder(PictureKind::Bitmap, [&seen](const std::vector<uint8_t>& bytes, PictureKind kind,
                                                          const std::string&) {
        EXPECT_EQ(kind, PictureKind::Bitmap);
        seen.assign(bytes.begin(), bytes.end());
        ScreenPicture picture = ScreenPicture::Allocate(2, 1);
        picture.Alpha = true;
        return picture;
    });
    const ScreenPicture picture = pipeline.Load(path);
    EXPECT_EQ(seen, "BM not really a bitmap");
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_TRUE(picture.Alpha);
    // Only a JPEG has parts.
    PictureRequest part;
    // A Region request on a bitmap yields a null picture rather than an error.
    part.Region = [](int, int) { return PictureRect{0, 0, 1, 1}; };
    EXPECT_TRUE(pipeline.Load(path, part).Null());
}

TEST(PicturePipeline, JpegsComeUprightAndReducedToCoverTheArea)
{
    // Stored 2048 x 1536 with the orientation "Rotate 90 CW" (6).
    const std::string portrait = kCorpus + "/canon_hdr_NO.jpg";
    const std::vector<uint8_t> bytes = FileBytes(portrait);
    const PicturePipeline pipeline;

    // Upright 1536 x 2048; a quarter of that would not cover 345 x 601.
    ScreenPicture picture = pipeline.Load(portrait, Cover(601, 345));
    EXPECT_EQ(picture.Width(), 768);
    EXPECT_EQ(picture.Height(), 1024);
    EXPECT_FALSE(picture.Alpha);
    // The same pixels as libjpeg's reduced decode turned by hand.
    const RgbImage reduced = DecodeJpegReduced(bytes.data(), bytes.size(), 345, 601);
    EXPECT_EQ(AsRgb(picture).Pixels, TurnUpright(reduced, 6).Pixels);

    // Larger than the picture, or whole: full size.
    EXPECT_EQ(pipeline.Load(portrait, Cover(4000, 4000)).Height(), 2048);
    picture = pipeline.Load(portrait);
    EXPECT_EQ(picture.Width(), 1536);
    EXPECT_EQ(picture.Height(), 2048);
    // The extra parentheses keep the braced initializer's commas from splitting the macro's
    // arguments.
    EXPECT_EQ((picture.Part), (PictureRect{0, 0, 1536, 2048}));
}

// Every code turns the pipeline's 32-bit pixels as TurnUpright turns RGB.
TEST(PicturePipeline, TurnsAsTheRgbTurnDoes)
{
    // 5 x 3 pixels, each its own colour.
    ScreenPicture stored = ScreenPicture::Allocate(5, 3);
    // rgb takes byte 2 as red and byte 0 as blue, the order in which AsRgb unpacks the 32-bit
    // Pixel of these bytes.
    RgbImage rgb{5, 3, {}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const auto value = static_cast<uint8_t>(y * 5 + x);
            uint8_t* pixel = stored.Row(y) + x * 4;
            pixel[0] = value;
            pixel[1] = static_cast<uint8_t>(value + 100);
            pixel[2] = static_cast<uint8_t>(value + 200);
            pixel[3] = 0xFF;
            rgb.Pixels.insert(rgb.Pixels.end(), {pixel[2], pixel[1], pixel[0]});
        }
    }
    // All nine codes are run, including 9, which the RGB turn leaves as stored.
    for (int code = 1; code <= 9; ++code) {
        SCOPED_TRACE(code);
        // A fresh copy is made for each code because TurnUpright takes the picture by move.
        ScreenPicture copy = ScreenPicture::Allocate(5, 3);
        for (int y = 0; y < 3; ++y) {
            // 20 bytes is one row: 5 pixels of 4 bytes.
            std::copy_n(stored.Row(y), 20, copy.Row(y));
        }
        // The part of the top left 2 x 1 pixels goes with them.
        copy.Part = {0, 0, 2, 1};
        const ScreenPicture turned = TurnUpright(std::move(copy), code);
        const RgbImage expected = TurnUpright(rgb, code);
        EXPECT_EQ(AsRgb(turned).Pixels, expected.Pixels);
        for (int y = 0; y < turned.Height(); ++y) {
            for (int x = 0; x < turned.Width(); ++x) {
                const auto inPart = [&](const PictureRect& r) {
                    return x >= r.X && x < r.X + r.Width && y >= r.Y && y < r.Y + r.Height;
                };
                // Pixels 0 and 1 are the part's.
                const uint8_t number = static_cast<uint8_t>(turned.Pixel(x, y));
                EXPECT_EQ(inPart(turned.Part), number <= 1) << x << "," << y;
            }
        }
    }
}

TEST(PicturePipeline, PartsDecodeOnlyTheRectangleAndConvertOnlyIt)
{
    const std::string path = kCorpus + "/Canon_40D.jpg";
    PicturePipeline pipeline;
    std::vector<PictureRect> converted;
    // The hook records the rectangle of each conversion, showing how much of the picture was
    // converted.
    pipeline.SetColourConversion([&converted](ScreenPicture&, const PictureRect& part, const CameraSegments&) {
        converted.push_back(part);
    });
    const ScreenPicture whole = pipeline.Load(path);
    ASSERT_EQ(converted.size(), 1u);
    // A whole load converts once, over the whole picture's Part.
    EXPECT_EQ(converted[0], whole.Part);

    PictureRequest request;
    // The Region callback receives the picture's size and asks for 40 x 30 pixels from its centre.
    request.Region = [](int width, int height) { return PictureRect{width / 2, height / 2, 40, 30}; };
    const ScreenPicture part = pipeline.Load(path, request);
    ASSERT_FALSE(part.Null());
    // A part comes back at the whole picture's size, with only its rectangle filled.
    EXPECT_EQ(part.Width(), whole.Width());
    EXPECT_EQ(part.Height(), whole.Height());
    ASSERT_EQ(converted.size(), 2u);
    EXPECT_EQ(converted[1], part.Part);
    // Widened to libjpeg's blocks at most, never narrowed.
    EXPECT_LE(part.Part.X, whole.Width() / 2);
    EXPECT_GE(part.Part.X + part.Part.Width, whole.Width() / 2 + 40);
    EXPECT_EQ(part.Part.Y, whole.Height() / 2);
    EXPECT_EQ(part.Part.Height, 30);
    for (int y = 0; y < part.Height(); y += 7) {
        for (int x = 0; x < part.Width(); x += 5) {
            const bool inside = x >= part.Part.X && x < part.Part.X + part.Part.Width && y >= part.Part.Y &&
                                y < part.Part.Y + part.Part.Height;
            // Only every 7th row and 5th column are sampled, and alpha is masked off. Pixels
            // outside the part must be zero in colour.
            EXPECT_EQ(part.Pixel(x, y) & 0xFFFFFF, inside ? whole.Pixel(x, y) & 0xFFFFFF : 0u) << x << "," << y;
        }
    }
    // A picture turned by its orientation has no parts.
    EXPECT_TRUE(pipeline.Load(kCorpus + "/canon_hdr_NO.jpg", request).Null());
}

TEST(PicturePipeline, AStopEndsTheDecodeBetweenRows)
{
    std::atomic<int> asked{0};
    PictureRequest request;
    // The stop callback counts its calls through the context pointer and asks to stop on the
    // third. The decode must therefore consult it more than twice and then throw ImagingStopped.
    request.Stop = ImagingStop{[](void* count) { return ++*static_cast<std::atomic<int>*>(count) > 2; }, &asked};
    EXPECT_THROW(PicturePipeline().Load(kCorpus + "/Canon_40D.jpg", request), ImagingStopped);
    EXPECT_GT(asked.load(), 2);
}

// A picture whose decode would keep a window busy for many seconds or take
// gigabytes is refused before its first scan, whatever size is asked for:
// 14000 x 14000 pixels in 99 scans (twenty times the work budget), and in 10
// scans (within it, but its coefficients need 588 MB).
TEST(PicturePipeline, PicturesTooCostlyToShowAreRefusedBeforeDecoding)
{
    const TempFolder folder("sortiva-picture");
    struct Case {
        int Scans;
        const char* Why;
    };
    // Both files claim 14000 x 14000 pixels. One is refused for its 99 scans, the other for the
    // memory its 10 scans need, each with its own reason text.
    for (const Case& c : {Case{99, "The picture is too costly to show: 14000 x 14000 pixels in 99 scans"},
                          Case{10, "The picture is too costly to show: 14000 x 14000 pixels need more than 256 MiB "
                                   "to decode"}}) {
        SCOPED_TRACE(c.Scans);
        const std::vector<uint8_t> bytes = malformed_jpeg::ManyScans(c.Scans, 14000);
        const std::string path = folder.Write("costly.jpg", std::string(bytes.begin(), bytes.end()));
        // The same refusal is expected at both cover sizes, so reduction does not get a costly
        // file through.
        for (const int side : {200, 1000}) {
            try {
                PicturePipeline().Load(path, Cover(side, side));
                // Reached only when Load returns. Any other exception type escapes the catch and
                // fails the test.
                ADD_FAILURE() << "decoded";
            } catch (const JpegTooCostlyError& e) {
                EXPECT_STREQ(e.what(), c.Why);
            }
        }
    }
}

TEST(PicturePipeline, TheEmbeddedThumbnailComesUprightFromOneOpen)
{
    const PicturePipeline pipeline;
    for (const char* name : {"canon_hdr_NO.jpg", "Canon_40D.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = kCorpus + "/" + name;
        FileByteStream stream(path);
        std::vector<uint8_t> bytes;
        int orientation = 0;
        // The thumbnail and its orientation are read by hand, decoded and turned.
        // LoadEmbeddedThumbnail must give the same pixels.
        ASSERT_TRUE(ReadExifThumbnail(stream, bytes, &orientation));
        const RgbImage expected = TurnUpright(DecodeJpeg(bytes.data(), bytes.size()), orientation);
        const ScreenPicture thumbnail = pipeline.LoadEmbeddedThumbnail(path);
        ASSERT_FALSE(thumbnail.Null());
        EXPECT_EQ(thumbnail.Width(), expected.Width);
        EXPECT_EQ(AsRgb(thumbnail).Pixels, expected.Pixels);
    }
    // A JPEG without one.
    const TempFolder folder("sortiva-pipeline");
    // libjpeg writes no Exif block here, so there is no thumbnail. The result is null rather than
    // an error.
    const std::vector<uint8_t> bare = LibjpegEncode(8, 8, 3, JCS_RGB, std::vector<uint8_t>(8 * 3, 0x80));
    EXPECT_TRUE(pipeline.LoadEmbeddedThumbnail(folder.Write("bare.jpg", std::string(bare.begin(), bare.end()))).Null());
}

}  // namespace
