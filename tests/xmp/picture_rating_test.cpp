// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_rating.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../common/exiftool.h"
#include "../common/temp_folder.h"
#include "../common/test_paths.h"
#include "xmp_packet.h"

namespace {

namespace fs = std::filesystem;

// A camera picture (no rating, no XMP) copied into folder under name, then
// given the tags that exiftool writes from args.
std::string PictureWith(const TempFolder& folder, const std::string& name, std::vector<std::string> args)
{
    const fs::path path = folder.Path() / name;
    fs::copy_file(fs::path(CorpusDir()) / "Canon_40D.jpg", path);
    if (!args.empty()) {
        args.insert(args.begin(), {"-q", "-overwrite_original"});
        args.push_back(path.string());
        Exiftool(args);
    }
    return path.string();
}

TEST(PictureRating, IsReadFromEachPlaceItCanBe)
{
    const struct {
        const char* Name;
        std::vector<std::string> Tags;  // written into the picture by exiftool
        const char* Sidecar;            // its sidecar's name, made new by exiftool with Rating 1 and Label Blue
        std::optional<int> Rating;
        RatingSource Source;
        const char* Label;
    } cases[] = {
        {"none", {}, nullptr, std::nullopt, RatingSource::None, ""},
        {"exif", {"-EXIF:Rating=3"}, nullptr, 3, RatingSource::Exif, ""},
        {"exif zero", {"-EXIF:Rating=0"}, nullptr, 0, RatingSource::Exif, ""},
        {"xmp over exif",
         {"-EXIF:Rating=3", "-XMP-xmp:Rating=4", "-XMP-xmp:Label=Green"},
         nullptr,
         4,
         RatingSource::PictureXmp,
         "Green"},
        {"rejected in xmp", {"-XMP-xmp:Rating=-1"}, nullptr, -1, RatingSource::PictureXmp, ""},
        {"sidecar of the file", {"-XMP-xmp:Rating=4"}, "P.JPG.xmp", 1, RatingSource::Sidecar, "Blue"},
        {"sidecar of the shot", {"-EXIF:Rating=2"}, "P.xmp", 1, RatingSource::Sidecar, "Blue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TempFolder one("sortiva-rating");
        const std::string picture = PictureWith(one, "P.JPG", c.Tags);
        if (c.Sidecar != nullptr)
            Exiftool({"-q", "-XMP-xmp:Rating=1", "-XMP-xmp:Label=Blue", (one.Path() / c.Sidecar).string()});
        const PictureRating rating = ReadPictureRating(picture);
        EXPECT_EQ(rating.Rating, c.Rating);
        EXPECT_EQ(rating.Source, c.Source);
        EXPECT_EQ(rating.Label, c.Label);
    }
}

TEST(PictureRating, ASidecarThatIsNotXmpIsPassedOver)
{
    const TempFolder folder("sortiva-rating");
    const std::string picture = PictureWith(folder, "P.JPG", {"-EXIF:Rating=2"});
    WriteAll(folder.Path() / "P.JPG.xmp", "not xml");
    WriteAll(folder.Path() / "P.xmp", NewSidecar({5, XmpLabel::None}));
    const PictureRating rating = ReadPictureRating(picture);
    EXPECT_EQ(rating.Rating, 5);
    EXPECT_EQ(rating.Source, RatingSource::Sidecar);
}

TEST(PictureRating, RatingsMapBackToNumbers)
{
    RatingMapping mapping;
    EXPECT_EQ(NumberFromRating({5, RatingSource::Exif, ""}, mapping), 1);
    EXPECT_EQ(NumberFromRating({-1, RatingSource::Sidecar, ""}, mapping), 6);
    EXPECT_EQ(NumberFromRating({0, RatingSource::Exif, ""}, mapping), std::nullopt);
    EXPECT_EQ(NumberFromRating({}, mapping), std::nullopt);
    mapping.SetBestNumber(RatingMapping::Best::Six);
    EXPECT_EQ(NumberFromRating({5, RatingSource::PictureXmp, ""}, mapping), 6);
}

// Segments built from bytes: a rating out of range, and segments that lie
// about their length, give nothing and read nothing outside the data.
TEST(PictureRating, SegmentsThatDoNotHoldARatingGiveNone)
{
    // SOI, APP1 "Exif\0\0" with a little-endian TIFF block whose IFD0 holds
    // one entry: Rating (0x4746), SHORT, count 1, value v.
    const auto exifWith = [](uint8_t value, uint16_t type) {
        std::vector<uint8_t> bytes = {0xFF,  0xD8, 0xFF, 0xE1, 0x00,
                                      0x22,  'E',  'x',  'i',  'f',
                                      0,     0,    'I',  'I',  42,
                                      0,     8,    0,    0,    0,
                                      1,     0,    0x46, 0x47, static_cast<uint8_t>(type),
                                      0,     1,    0,    0,    0,
                                      value, 0,    0,    0,    0,
                                      0,     0,    0,    0xFF, 0xDA};
        return bytes;
    };
    const std::vector<uint8_t> three = exifWith(3, 3);
    EXPECT_EQ(ReadJpegRatingSegments(three.data(), three.size()).ExifRating, 3);
    const std::vector<uint8_t> outside = exifWith(9, 3);
    EXPECT_EQ(ReadJpegRatingSegments(outside.data(), outside.size()).ExifRating, std::nullopt);
    const std::vector<uint8_t> wrongType = exifWith(3, 4);
    EXPECT_EQ(ReadJpegRatingSegments(wrongType.data(), wrongType.size()).ExifRating, std::nullopt);
    // Cut anywhere before the segment's end (byte 38): no rating.
    for (std::size_t cut = 0; cut < 38; ++cut) {
        const std::vector<uint8_t> part(three.begin(), three.begin() + static_cast<std::ptrdiff_t>(cut));
        const JpegRatingSegments found = ReadJpegRatingSegments(part.data(), part.size());
        EXPECT_EQ(found.ExifRating, std::nullopt) << cut;
    }
}

}  // namespace
