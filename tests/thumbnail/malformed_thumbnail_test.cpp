// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../metadata/malformed_files.h"
#include "jpeg_encode.h"
#include "thumbnail.h"

namespace {

using malformed::File;

const File& Find(const std::string& what)
{
    static const std::vector<File> kFiles = malformed::Files();
    for (const File& f : kFiles) {
        if (f.What == what)
            return f;
    }
    throw std::logic_error("no malformed file \"" + what + "\"");
}

const uint8_t* BytesOf(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

// A picture that no search may touch: 1 x 1, one grey pixel.
RgbImage Marker()
{
    RgbImage picture;
    picture.Width = 1;
    picture.Height = 1;
    picture.Pixels = {7, 7, 7};
    return picture;
}

// The search on its own: 0, or the length with the stream at a start of
// image; it may throw only the stream's read error.
uint32_t Search(const std::string& bytes, uint64_t* at = nullptr)
{
    MemoryByteStream stream(BytesOf(bytes), bytes.size());
    uint32_t length = 0;
    try {
        length = FindExifThumbnail(stream);
    } catch (const StreamReadError&) {
        return 0;
    }
    if (at)
        *at = stream.Position();
    return length;
}

TEST(MalformedThumbnails, NoHostileFileYieldsAThumbnailOrTouchesThePicture)
{
    for (const File& f : malformed::Files()) {
        SCOPED_TRACE(f.What);
        uint64_t at = 0;
        if (Search(f.Bytes, &at) != 0) {
            ASSERT_LE(at + 2, f.Bytes.size());
            EXPECT_EQ(f.Bytes.substr(static_cast<std::size_t>(at), 2), "\xFF\xD8");
        }
        {
            MemoryByteStream stream(BytesOf(f.Bytes), f.Bytes.size());
            std::vector<uint8_t> bytes{1, 2, 3};
            EXPECT_FALSE(ReadExifThumbnail(stream, bytes));
            EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
        }
        MemoryByteStream stream(BytesOf(f.Bytes), f.Bytes.size());
        RgbImage picture = Marker();
        EXPECT_FALSE(LoadThumbnailFromStream(stream, picture));
        EXPECT_EQ(picture.Pixels, Marker().Pixels);
    }
}

// A thumbnail that reaches past its EXIF segment is none: nothing is copied.
TEST(MalformedThumbnails, PointersPastTheSegmentFindNothing)
{
    for (const char* what : {"thumbnail length near 2^32", "thumbnail longer than the file",
                             "thumbnail that starts 2 bytes before the end of the file", "thumbnail offset near 2^32",
                             "thumbnail past the end of the file"}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(Search(Find(what).Bytes), 0u);
    }
}

// A length of 0xFFFFFFF0 in a file of 50 MB: the extractor reads the segments
// up to the EXIF block and nothing after it (it used to read the whole file).
TEST(MalformedThumbnails, AHugeLengthInAHugeFileReadsOnlyTheSegments)
{
    fixture::Tiff t;
    const uint32_t ifd0 = t.Directory({t.Ascii(malformed::kTagMake, "Canon")});
    t.Patch32(fixture::Tiff::LinkField(ifd0, 1), t.Size());
    const uint32_t ifd1 =
        t.Directory({t.Long(malformed::kTagThumbOffset, 0), t.Long(malformed::kTagThumbLength, 0xFFFFFFF0u)});
    t.Patch32(fixture::Tiff::ValueField(ifd1, 0), t.Size());
    t.Pad(1, '\xFF');
    t.Pad(1, '\xD8');
    const std::string head = fixture::Jpeg({fixture::App1Exif(t.Bytes())}, false);

    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("sortiva-huge-length-" + std::to_string(::getpid()) + ".jpg");
    std::ofstream(path, std::ios::binary) << head << std::string(4096, '\xD8');
    std::filesystem::resize_file(path, 50u << 20);
    FileByteStream stream(path.string());
    RgbImage picture = Marker();
    EXPECT_FALSE(LoadThumbnailFromStream(stream, picture));
    EXPECT_LT(stream.BytesRead(), 70u * 1024);
    EXPECT_EQ(picture.Pixels, Marker().Pixels);
    std::filesystem::remove(path);
}

// The EXIF block holding a JPEG picture as its thumbnail.
std::string WithThumbnail(const std::vector<uint8_t>& jpeg)
{
    fixture::Tiff t;
    const uint32_t ifd0 = t.Directory({t.Ascii(malformed::kTagMake, "Canon")});
    t.Patch32(fixture::Tiff::LinkField(ifd0, 1), t.Size());
    const uint32_t ifd1 = t.Directory({t.Long(malformed::kTagThumbOffset, 0),
                                       t.Long(malformed::kTagThumbLength, static_cast<uint32_t>(jpeg.size()))});
    t.Patch32(fixture::Tiff::ValueField(ifd1, 0), t.Size());
    return fixture::Jpeg({fixture::App1Exif(t.Bytes() + std::string(jpeg.begin(), jpeg.end()))});
}

std::vector<uint8_t> FlatPicture(int width, int height)
{
    RgbImage flat;
    flat.Width = width;
    flat.Height = height;
    flat.Pixels.assign(static_cast<std::size_t>(width) * height * 3, 128);
    return EncodeJpeg(flat, {90, false});
}

// Thumbnails are small: one of a million pixels decodes, one more column is
// refused, and so is a frame header claiming 65535 x 65535.
TEST(MalformedThumbnails, AThumbnailOfMoreThanAMillionPixelsIsRefused)
{
    std::vector<uint8_t> huge = FlatPicture(16, 16);
    for (std::size_t i = 0; i + 8 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 6] = huge[i + 7] = huge[i + 8] = 0xFF;
            break;
        }
    }
    const struct {
        const char* What;
        std::vector<uint8_t> Jpeg;
        bool Shown;
    } cases[] = {
        {"1000 x 1000", FlatPicture(1000, 1000), true},
        {"1001 x 1000", FlatPicture(1001, 1000), false},
        {"65535 x 65535 claimed", huge, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string file = WithThumbnail(c.Jpeg);
        EXPECT_EQ(Search(file), c.Jpeg.size());
        MemoryByteStream stream(BytesOf(file), file.size());
        RgbImage picture = Marker();
        EXPECT_EQ(LoadThumbnailFromStream(stream, picture), c.Shown);
        EXPECT_EQ(picture.Width, c.Shown ? 1000 : 1);
    }
}

}  // namespace
