#include <gtest/gtest.h>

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
    static const std::vector<File> files = malformed::Files();
    for (const File& f : files) {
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

TEST(MalformedThumbnails, PointersOutOfRangeFindNothingOrFailOnTheCopy)
{
    // A 4 GiB length in front of a start of image is found, and the copy
    // fails at the end of the bytes instead of asking for 4 GiB first.
    for (const char* what : {"thumbnail length near 2^32", "thumbnail longer than the file",
                             "thumbnail that starts 2 bytes before the end of the file"}) {
        SCOPED_TRACE(what);
        const File& f = Find(what);
        EXPECT_NE(Search(f.Bytes), 0u);
        MemoryByteStream stream(BytesOf(f.Bytes), f.Bytes.size());
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(ReadExifThumbnail(stream, bytes));
    }
    for (const char* what : {"thumbnail offset near 2^32", "thumbnail past the end of the file"}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(Search(Find(what).Bytes), 0u);
    }
}

// A thumbnail whose frame header claims 65535 x 65535 pixels is refused
// before anything of that size is allocated.
TEST(MalformedThumbnails, AThumbnailClaimingAHugeFrameIsRefused)
{
    RgbImage small;
    small.Width = 16;
    small.Height = 16;
    small.Pixels.assign(16 * 16 * 3, 128);
    std::vector<uint8_t> jpeg = EncodeJpeg(small, {90, false});
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = jpeg[i + 6] = jpeg[i + 7] = jpeg[i + 8] = 0xFF;
            break;
        }
    }
    fixture::Tiff t;
    const uint32_t ifd0 = t.Directory({t.Ascii(malformed::TagMake, "Canon")});
    t.Patch32(fixture::Tiff::LinkField(ifd0, 1), t.Size());
    const uint32_t ifd1 = t.Directory({t.Long(malformed::TagThumbOffset, 0),
                                       t.Long(malformed::TagThumbLength, static_cast<uint32_t>(jpeg.size()))});
    t.Patch32(fixture::Tiff::ValueField(ifd1, 0), t.Size());
    const std::string file =
        fixture::Jpeg({fixture::App1Exif(t.Bytes() + std::string(jpeg.begin(), jpeg.end()))});

    EXPECT_EQ(Search(file), jpeg.size());
    MemoryByteStream stream(BytesOf(file), file.size());
    RgbImage picture = Marker();
    EXPECT_FALSE(LoadThumbnailFromStream(stream, picture));
    EXPECT_EQ(picture.Width, 1);
}

} // namespace
