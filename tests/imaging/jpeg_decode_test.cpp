// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <jpeglib.h>

#include "../common/test_paths.h"
#include "file_bytes.h"
#include "jpeg_decode.h"
#include "jpeg_encode.h"
#include "jpeg_segments.h"
#include "libjpeg_encode.h"

namespace {

// kCorpus is the folder of sample JPEG files that several tests read by name.
const std::string kCorpus = CorpusDir();

// Red rises left to right, green top to bottom, blue stays put: a swapped
// channel, a wrong stride or a flipped picture all show as large errors.
RgbImage Gradient(int width, int height)
{
    // Dividing by width-1 puts 0 in the first column and 255 in the last; for width 48, x=24 gives
    // 6120/47 = 130. A width or height of 1 would divide by zero, so every caller passes at least
    // 2.
    RgbImage image;
    image.Width = width;
    image.Height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.Pixels.push_back(static_cast<uint8_t>(x * 255 / (width - 1)));
            image.Pixels.push_back(static_cast<uint8_t>(y * 255 / (height - 1)));
            image.Pixels.push_back(60);
        }
    }
    return image;
}

std::vector<uint8_t> GradientJpeg(int width, int height, bool progressive = false)
{
    // Quality 95 keeps the loss small enough for the tolerances below.
    return EncodeJpeg(Gradient(width, height), {95, progressive});
}

int LargestDifference(const RgbImage& a, const RgbImage& b)
{
    // Only the overlapping bytes are compared, so callers check the sizes themselves, as the first
    // test does.
    int worst = 0;
    for (std::size_t i = 0; i < a.Pixels.size() && i < b.Pixels.size(); ++i)
        worst = std::max(worst, std::abs(int{a.Pixels[i]} - int{b.Pixels[i]}));
    return worst;
}

// Encodes 4-component data the way an image editor writes CMYK, with or
// without the Adobe marker that says the values are stored inverted.
std::vector<uint8_t> CmykJpeg(const uint8_t cmyk[4], bool adobeMarker)
{
    // row holds the same four values for each of 16 pixels.
    std::vector<uint8_t> row;
    for (int x = 0; x < 16; ++x)
        row.insert(row.end(), cmyk, cmyk + 4);
    // The callback adjusts libjpeg's compress struct before encoding. write_Adobe_marker decides
    // whether the Adobe marker is written, which changes how a decoder reads the stored values.
    return LibjpegEncode(16, 16, 4, JCS_CMYK, row, [adobeMarker](jpeg_compress_struct& cinfo) {
        cinfo.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    });
}

std::vector<uint8_t> GreyJpeg()
{
    // The picture is 8 x 8, one grey component, every value 200.
    return LibjpegEncode(8, 8, 1, JCS_GRAYSCALE, std::vector<uint8_t>(8, 200));
}

// What libjpeg's own djpeg makes of a file, as a binary PPM.
RgbImage Djpeg(const std::string& path, const std::string& options = "")
{
    // stderr is thrown away, so a missing djpeg or a failed decode shows up only as a width of 0,
    // which the callers' ASSERTs catch.
    const std::string command = "djpeg -ppm " + options + " '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    RgbImage image;
    int maxValue = 0;
    // fscanf reads the header up to the maximum value. The single fgetc then takes the one
    // whitespace byte before the raw pixels, so fread starts at the first pixel.
    if (std::fscanf(pipe, "P6 %d %d %d", &image.Width, &image.Height, &maxValue) == 3 && std::fgetc(pipe) != EOF) {
        image.Pixels.resize(static_cast<std::size_t>(image.Width) * image.Height * 3);
        // Trimming to what fread actually returned makes short output appear as a size mismatch
        // instead of as trailing zeros.
        image.Pixels.resize(std::fread(image.Pixels.data(), 1, image.Pixels.size(), pipe));
    }
    pclose(pipe);
    return image;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    // istreambuf_iterator copies every byte unchanged. A file that cannot be opened gives an empty
    // vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(JpegDecode, GivesTheEncodedPicturePixelForPixel)
{
    const RgbImage source = Gradient(48, 32);
    const std::vector<uint8_t> jpeg = EncodeJpeg(source, {95, false});
    const RgbImage decoded = DecodeJpeg(jpeg.data(), jpeg.size());
    ASSERT_EQ(decoded.Width, 48);
    ASSERT_EQ(decoded.Height, 32);
    ASSERT_EQ(decoded.Pixels.size(), std::size_t{48 * 32 * 3});
    // JPEG is lossy, so a bound of 12 allows for quantization at quality 95 while still catching
    // swapped channels or a wrong stride.
    EXPECT_LE(LargestDifference(decoded, source), 12);
}

TEST(JpegDecode, MatchesDjpegBitForBitOnCameraFiles)
{
    const std::string path = kCorpus + "/DSCN0010.jpg";
    const RgbImage expected = Djpeg(path);
    ASSERT_EQ(expected.Width, 640) << "djpeg (libjpeg-turbo-progs) must be installed";
    // Whole pixel vectors are compared, so the decoder must produce exactly djpeg's default
    // output, with the same inverse transform and colour upsampling.
    const RgbImage decoded = DecodeJpegFile(path);
    EXPECT_EQ(decoded.Width, expected.Width);
    EXPECT_EQ(decoded.Height, expected.Height);
    EXPECT_TRUE(decoded.Pixels == expected.Pixels);
}

TEST(JpegDecode, ShowsDamagedDataAsDjpegDoesUnlessAskedToReject)
{
    // The main image of corrupted.jpg ends its entropy data early.
    const std::vector<uint8_t> bytes = ReadFile(kCorpus + "/corrupted.jpg");
    // At djpeg's 1/8 scale the file is 456 wide. Asking DecodeJpegReduced for at least 456 x 342
    // selects that same scale, so the two outputs can be compared byte for byte.
    const RgbImage expected = Djpeg(kCorpus + "/corrupted.jpg", "-scale 1/8");
    ASSERT_EQ(expected.Width, 456);
    const RgbImage lenient = DecodeJpegReduced(bytes.data(), bytes.size(), 456, 342);
    EXPECT_EQ(lenient.Width, 456);
    EXPECT_EQ(lenient.Height, 342);
    EXPECT_TRUE(lenient.Pixels == expected.Pixels);

    JpegDecodeLimits strict;
    strict.RejectDamagedData = true;
    try {
        DecodeJpegReduced(bytes.data(), bytes.size(), 456, 342, strict);
        FAIL() << "damaged data decoded in strict mode";
    } catch (const ImagingError& e) {
        // In strict mode libjpeg's warning about the damage becomes the exception's text, word for
        // word.
        EXPECT_STREQ(e.what(), "Corrupt JPEG data: premature end of data segment");
    }
}

TEST(JpegDecode, CutOffDataDecodesWithGreyOrFailsWhenStrict)
{
    std::vector<uint8_t> jpeg = GradientJpeg(64, 64);
    // Half the bytes keep the headers, so the lenient decode still reports the full 64 x 64.
    jpeg.resize(jpeg.size() / 2);
    const RgbImage partial = DecodeJpeg(jpeg.data(), jpeg.size());
    EXPECT_EQ(partial.Width, 64);
    EXPECT_EQ(partial.Height, 64);

    JpegDecodeLimits strict;
    strict.RejectDamagedData = true;
    EXPECT_THROW(
        {
            try {
                DecodeJpeg(jpeg.data(), jpeg.size(), strict);
            } catch (const ImagingError& e) {
                EXPECT_STREQ(e.what(), "Premature end of JPEG file");
                throw;
            }
        },
        ImagingError);
}

TEST(JpegDecode, BadInputFailsWithLibjpegsMessage)
{
    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
        const char* Message;
    };
    std::vector<uint8_t> headerOnly = GradientJpeg(16, 16);
    // 20 bytes keep the start-of-image marker and part of the first segment but no frame, so
    // libjpeg reports no image.
    headerOnly.resize(20);
    const std::vector<Case> cases = {
        {"no bytes", {}, "Empty input file"},
        {"a GIF", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, "Not a JPEG file: starts with 0x47 0x49"},
        {"only the start of a header", headerOnly, "JPEG datastream contains no image"},
        {"start of image then end of image", {0xFF, 0xD8, 0xFF, 0xD9}, "JPEG datastream contains no image"},
    };
    // Each case expects libjpeg's exact message. ADD_FAILURE, unlike FAIL, lets the loop go on to
    // the remaining cases.
    for (const Case& c : cases) {
        try {
            DecodeJpeg(c.Bytes.data(), c.Bytes.size());
            ADD_FAILURE() << c.What << ": decoded";
        } catch (const ImagingError& e) {
            EXPECT_STREQ(e.what(), c.Message) << c.What;
        }
    }
}

TEST(JpegDecode, RefusesTooManyPixelsBeforeDecoding)
{
    const std::vector<uint8_t> jpeg = GradientJpeg(16, 16);
    JpegDecodeLimits limits;
    limits.MaxPixels = 256;
    // 16 x 16 is exactly 256 pixels, so a limit of 256 passes and 255 refuses.
    EXPECT_EQ(DecodeJpeg(jpeg.data(), jpeg.size(), limits).Width, 16);
    limits.MaxPixels = 255;
    EXPECT_THROW(DecodeJpeg(jpeg.data(), jpeg.size(), limits), ImagingError);
    // A 1 x 1 request would decode at 1/8 scale, only 2 x 2 pixels, yet it is still refused, so
    // the limit is checked against the frame's full size.
    EXPECT_THROW(DecodeJpegReduced(jpeg.data(), jpeg.size(), 1, 1, limits), ImagingError);

    // A tiny file that claims 30000 x 30000 in its frame header is refused by
    // the default limit, with the size in the message.
    std::vector<uint8_t> bomb = jpeg;
    for (std::size_t i = 0; i + 8 < bomb.size(); ++i) {
        // In the baseline frame segment, FF C0 is followed by a 2-byte length and a 1-byte
        // precision, then height and width as big-endian 16-bit values, at offsets 5-6 and 7-8.
        if (bomb[i] == 0xFF && bomb[i + 1] == 0xC0) {
            bomb[i + 5] = 30000 >> 8;
            bomb[i + 6] = 30000 & 0xFF;
            bomb[i + 7] = 30000 >> 8;
            bomb[i + 8] = 30000 & 0xFF;
            break;
        }
    }
    try {
        DecodeJpeg(bomb.data(), bomb.size());
        FAIL() << "30000 x 30000 decoded";
    } catch (const ImagingError& e) {
        // 30000 x 30000 is 900000000 pixels, more than the default limit named in the message.
        EXPECT_STREQ(e.what(), "Picture too large: 30000 x 30000 pixels is more than the limit of 200000000");
    }
}

TEST(JpegDecode, RefusesMoreProgressiveScansThanTheLimit)
{
    // libjpeg's standard progression for colour pictures has 10 scans.
    const std::vector<uint8_t> jpeg = GradientJpeg(32, 32, true);
    JpegDecodeLimits limits;
    limits.MaxScans = 10;
    // Exactly 10 scans under a limit of 10 passes; lowering the limit to 9 makes the same file
    // fail with the limit in the message.
    EXPECT_EQ(DecodeJpeg(jpeg.data(), jpeg.size(), limits).Width, 32);
    limits.MaxScans = 9;
    try {
        DecodeJpeg(jpeg.data(), jpeg.size(), limits);
        FAIL() << "10 scans passed a limit of 9";
    } catch (const ImagingError& e) {
        EXPECT_STREQ(e.what(), "Too many scans: the picture has more than 9");
    }
}

TEST(JpegDecode, ConvertsGreyAndCmykToRgb)
{
    const std::vector<uint8_t> grey = GreyJpeg();
    const RgbImage g = DecodeJpeg(grey.data(), grey.size());
    ASSERT_EQ(g.Pixels.size(), std::size_t{8 * 8 * 3});
    // One grey component comes out as three equal channels of about 200.
    for (uint8_t v : g.Pixels)
        EXPECT_NEAR(v, 200, 1);

    // Red: no cyan, full magenta and yellow, no black; stored inverted when
    // the Adobe marker is there.
    const uint8_t inverted[4] = {255, 0, 0, 255};
    const uint8_t plain[4] = {0, 255, 255, 0};
    // The same red is encoded both ways, so red from each decode shows that the values were
    // inverted only when the marker was there.
    for (const auto& [values, adobe] : {std::pair{inverted, true}, std::pair{plain, false}}) {
        const std::vector<uint8_t> jpeg = CmykJpeg(values, adobe);
        const RgbImage red = DecodeJpeg(jpeg.data(), jpeg.size());
        ASSERT_EQ(red.Width, 16);
        EXPECT_NEAR(red.Pixels[0], 255, 3) << "Adobe marker " << adobe;
        EXPECT_NEAR(red.Pixels[1], 0, 3) << "Adobe marker " << adobe;
        EXPECT_NEAR(red.Pixels[2], 0, 3) << "Adobe marker " << adobe;
    }
}

TEST(JpegDecode, ReducedTakesTheSmallestScaleThatCoversTheWantedSize)
{
    struct Case {
        int MinWidth, MinHeight, Width, Height;
    };
    // 64 x 48 scales in eighths: 8x6, 16x12, 24x18, ... 64x48.
    const Case cases[] = {
        {0, 0, 8, 6},    {8, 6, 8, 6},    {9, 1, 16, 12},   {16, 12, 16, 12},
        {1, 13, 24, 18}, {57, 1, 64, 48}, {64, 48, 64, 48}, {200, 200, 64, 48},
    };
    const std::vector<uint8_t> jpeg = GradientJpeg(64, 48);
    const RgbImage full = DecodeJpeg(jpeg.data(), jpeg.size());
    for (const Case& c : cases) {
        const RgbImage image = DecodeJpegReduced(jpeg.data(), jpeg.size(), c.MinWidth, c.MinHeight);
        EXPECT_EQ(image.Width, c.Width) << c.MinWidth << " x " << c.MinHeight;
        EXPECT_EQ(image.Height, c.Height) << c.MinWidth << " x " << c.MinHeight;
        EXPECT_EQ(image.Pixels.size(), static_cast<std::size_t>(c.Width) * c.Height * 3);
    }
    // Scaled output is the same picture: little red at the top left, bright
    // red and green at the bottom right.
    const RgbImage small = DecodeJpegReduced(jpeg.data(), jpeg.size(), 16, 12);
    EXPECT_LT(small.Pixels[0], 40);
    EXPECT_GT(small.Pixels[small.Pixels.size() - 3], 215);
    EXPECT_GT(small.Pixels[small.Pixels.size() - 2], 215);
    // At the full scale the reduced decode gives the full decode's pixels exactly.
    EXPECT_TRUE(full.Pixels == DecodeJpegReduced(jpeg.data(), jpeg.size(), 64, 48).Pixels);
}

// The 32-bit rows of a decode into memory of its own, as RGB: the padding
// bytes past each row's pixels are left as they were set (0xAB) and checked.
RgbImage DecodeInto(const std::vector<uint8_t>& jpeg, int minWidth, int minHeight)
{
    // The callback gets the output size and returns memory with its stride. Each row is w*4 bytes
    // of pixels plus 8 padding bytes filled with 0xAB. Pixels arrive as blue, green, red and alpha
    // 0xFF; after each row's loop, row points at that row's padding.
    std::vector<uint8_t> memory;
    std::size_t stride = 0;
    int width = 0;
    int height = 0;
    DecodeJpegReducedInto(jpeg.data(), jpeg.size(), minWidth, minHeight, [&](int w, int h) {
        width = w;
        height = h;
        stride = static_cast<std::size_t>(w) * 4 + 8;
        memory.assign(stride * static_cast<std::size_t>(h), 0xAB);
        return PixelRows{memory.data(), stride};
    });
    RgbImage rgb;
    rgb.Width = width;
    rgb.Height = height;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = memory.data() + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x, row += 4) {
            EXPECT_EQ(row[3], 0xFF);
            rgb.Pixels.insert(rgb.Pixels.end(), {row[2], row[1], row[0]});
        }
        EXPECT_EQ(row[0], 0xAB);
        EXPECT_EQ(row[7], 0xAB);
    }
    return rgb;
}

TEST(JpegDecode, IntoScreenPixelsGivesTheReducedDecodesPixelsAtItsScale)
{
    const uint8_t cmyk[4] = {255, 0, 0, 255};
    struct Case {
        const char* What;
        std::vector<uint8_t> Jpeg;
    };
    const Case cases[] = {{"colour", GradientJpeg(64, 48)},
                          {"progressive", GradientJpeg(64, 48, true)},
                          {"grey", GreyJpeg()},
                          {"cmyk", CmykJpeg(cmyk, true)},
                          {"camera", ReadFileBytes(kCorpus + "/DSCN0010.jpg")}};
    for (const Case& c : cases) {
        // {0,0} asks for the smallest scale, and {10000,1} is wider than every picture, so it gets
        // the full scale.
        for (const auto& [w, h] : {std::pair{0, 0}, std::pair{9, 1}, std::pair{30, 20}, std::pair{10000, 1}}) {
            const RgbImage expected = DecodeJpegReduced(c.Jpeg.data(), c.Jpeg.size(), w, h);
            const RgbImage got = DecodeInto(c.Jpeg, w, h);
            ASSERT_EQ(got.Width, expected.Width) << c.What << " " << w;
            ASSERT_EQ(got.Height, expected.Height) << c.What << " " << w;
            EXPECT_TRUE(got.Pixels == expected.Pixels) << c.What << " " << w;
        }
    }
    // 20 bytes hold no frame, so the into-memory decode must throw as the others do.
    const std::vector<uint8_t> cut(cases[0].Jpeg.begin(), cases[0].Jpeg.begin() + 20);
    EXPECT_THROW(DecodeInto(cut, 1, 1), ImagingError);
}

TEST(JpegDecodeFile, ReportsFilesThatCannotBeRead)
{
    const std::string missing = "/nonexistent-folder/picture.jpg";
    try {
        DecodeJpegFile(missing);
        FAIL() << "missing file decoded";
    } catch (const FileReadError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + missing + "\". No such file or directory");
    }
    const std::string folder = std::filesystem::temp_directory_path().string();
    try {
        DecodeJpegFile(folder);
        FAIL() << "folder decoded";
    } catch (const FileReadError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + folder + "\". Is a directory");
    }
}

// The scans counted before decoding are the ones libjpeg meets: compared with
// djpeg's trace of start-of-scan markers on camera files (whose EXIF
// thumbnails hold markers of their own), their progressive re-encodings and
// re-encodings with a restart marker after every MCU.
TEST(CountJpegScans, AgreesWithDjpegOnCameraFilesAndTheirReencodings)
{
    // The process id in the folder name keeps concurrent runs from sharing files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sortiva-scans-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto djpegScans = [](const std::string& path) {
        // The order 2>&1 >/dev/null sends the verbose trace into the pipe and throws away the
        // decoded image. Each line holding "Start Of Scan" counts as one scan.
        const std::string command = "djpeg -verbose -verbose '" + path + "' 2>&1 >/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        int scans = 0;
        char line[512];
        while (pipe && std::fgets(line, sizeof line, pipe))
            scans += std::string(line).find("Start Of Scan") != std::string::npos;
        if (pipe)
            pclose(pipe);
        return scans;
    };
    for (const char* name : {"DSCN0010.jpg", "Canon_40D.jpg", "Nikon_D70.jpg", "et-IPTC.jpg"}) {
        const std::string original = kCorpus + "/" + name;
        const std::string progressive = (folder / "progressive.jpg").string();
        const std::string restarts = (folder / "restarts.jpg").string();
        // jpegtran with -copy all keeps every marker, EXIF thumbnails included. -restart 1B writes
        // a restart marker after every MCU. The two re-encodings test progressive scans and dense
        // restart markers against the same djpeg count.
        ASSERT_EQ(
            std::system(("jpegtran -copy all -progressive -outfile '" + progressive + "' '" + original + "'").c_str()),
            0);
        ASSERT_EQ(
            std::system(("jpegtran -copy all -restart 1B -outfile '" + restarts + "' '" + original + "'").c_str()), 0);
        for (const std::string& path : {original, progressive, restarts}) {
            const std::vector<uint8_t> bytes = ReadFile(path);
            const int expected = djpegScans(path);
            EXPECT_GE(expected, 1) << path;
            // A limit of 1000 is far above any of these files, so the count runs to the end.
            EXPECT_EQ(CountJpegScans(bytes.data(), bytes.size(), 1000), expected) << name << ": " << path;
        }
    }
    std::filesystem::remove_all(folder);

    // Counting stops once past the limit, and anything but JPEG data counts 0.
    const std::vector<uint8_t> progressive = GradientJpeg(32, 32, true);
    EXPECT_EQ(CountJpegScans(progressive.data(), progressive.size(), 1000), 10);
    // With a limit of 3 the count stops at the fourth scan and returns 4, one past the limit,
    // which tells the caller the limit was exceeded without scanning the rest.
    EXPECT_EQ(CountJpegScans(progressive.data(), progressive.size(), 3), 4);
    const uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_EQ(CountJpegScans(gif, sizeof gif, 1000), 0);
}

// Bounds holds the edges of the area compared exactly. Left and Top are inclusive; Right and
// Bottom are exclusive.
struct Bounds {
    int Left;
    int Top;
    int Right;
    int Bottom;
};

TEST(JpegDecode, RegionGivesTheFullDecodesPixelsInPlaceAndWritesNothingElse)
{
    const uint8_t cmyk[4] = {255, 0, 0, 255};
    struct Case {
        const char* What;
        std::vector<uint8_t> Jpeg;
    };
    const Case cases[] = {{"colour", GradientJpeg(200, 150)},
                          {"progressive", GradientJpeg(200, 150, true)},
                          {"grey", GreyJpeg()},
                          {"cmyk", CmykJpeg(cmyk, true)},
                          {"camera", ReadFileBytes(kCorpus + "/DSCN0010.jpg")}};
    for (const Case& c : cases) {
        const RgbImage full = DecodeJpeg(c.Jpeg.data(), c.Jpeg.size());
        // Inside, over the right and bottom edges, over the left and top.
        const JpegRegion wanted[] = {{full.Width / 3, full.Height / 3, full.Width / 3, full.Height / 4},
                                     {full.Width / 2 + 3, full.Height / 2 + 5, full.Width, full.Height},
                                     {-20, -10, full.Width / 2 + 1, full.Height / 2 + 1}};
        for (const JpegRegion& want : wanted) {
            std::vector<uint8_t> memory;
            std::size_t stride = 0;
            // The first callback receives the full size and returns the wanted region. The second
            // asks for memory covering the whole frame with no row padding, so decoded pixels land
            // at their frame coordinates.
            const JpegRegion done = DecodeJpegRegionInto(
                c.Jpeg.data(), c.Jpeg.size(), [&](int, int) { return want; },
                [&](int w, int h) {
                    EXPECT_EQ(w, full.Width);
                    EXPECT_EQ(h, full.Height);
                    stride = static_cast<std::size_t>(w) * 4;
                    memory.assign(stride * static_cast<std::size_t>(h), 0xAB);
                    return PixelRows{memory.data(), stride};
                });
            // The wanted region is clipped to the frame. A region left with no width or height
            // must come back empty.
            const int right = std::min(want.X + want.Width, full.Width);
            const int bottom = std::min(want.Y + want.Height, full.Height);
            if (right <= std::max(want.X, 0) || bottom <= std::max(want.Y, 0)) {
                EXPECT_EQ(done.Width * done.Height, 0) << c.What;
                continue;
            }
            // At least what was asked for, within the frame.
            EXPECT_LE(done.X, std::max(want.X, 0)) << c.What;
            EXPECT_EQ(done.Y, std::max(want.Y, 0)) << c.What;
            EXPECT_GE(done.X + done.Width, right) << c.What;
            EXPECT_LE(done.X + done.Width, full.Width) << c.What;
            EXPECT_EQ(done.Y + done.Height, bottom) << c.What;
            // libjpeg smooths colour across the cut edges with the rows and
            // columns it left out, so pixels near an edge inside the frame
            // may differ (why the window decodes a margin); further in,
            // they are the full decode's.
            constexpr int kEdge = 16;
            // Only edges that cut into the frame move inward. With done.X = 64 the exact
            // comparison starts at 80, while a region that reaches the frame's own edge is
            // compared right up to it.
            const Bounds inner{done.X > 0 ? done.X + kEdge : 0, done.Y > 0 ? done.Y + kEdge : 0,
                               done.X + done.Width < full.Width ? done.X + done.Width - kEdge : full.Width,
                               done.Y + done.Height < full.Height ? done.Y + done.Height - kEdge : full.Height};
            int wrong = 0;
            int written = 0;
            int largest = 0;
            for (int y = 0; y < full.Height; ++y) {
                for (int x = 0; x < full.Width; ++x) {
                    const uint8_t* got = memory.data() + stride * static_cast<std::size_t>(y) + x * 4;
                    const bool inside =
                        x >= done.X && x < done.X + done.Width && y >= done.Y && y < done.Y + done.Height;
                    if (!inside) {
                        // A pixel outside the returned region counts as written if any of its four
                        // bytes lost the 0xAB fill.
                        written += got[0] != 0xAB || got[1] != 0xAB || got[2] != 0xAB || got[3] != 0xAB;
                        continue;
                    }
                    const uint8_t* rgb = full.Pixels.data() + (static_cast<std::size_t>(y) * full.Width + x) * 3;
                    // The returned memory holds blue, green, red, while the full decode holds red,
                    // green, blue, hence the crossed indexes.
                    const int apart =
                        std::max({std::abs(got[2] - rgb[0]), std::abs(got[1] - rgb[1]), std::abs(got[0] - rgb[2])});
                    const bool far = x >= inner.Left && x < inner.Right && y >= inner.Top && y < inner.Bottom;
                    largest = std::max(largest, far ? apart : 0);
                    // Inner pixels must match exactly. Every pixel of the region, edge band
                    // included, must have alpha 0xFF.
                    wrong += (far && apart > 0) || got[3] != 0xFF;
                }
            }
            EXPECT_EQ(wrong, 0) << c.What << " at " << want.X << "," << want.Y << " largest " << largest;
            EXPECT_EQ(written, 0) << c.What << " at " << want.X << "," << want.Y;
        }
        // Nothing asked for: no memory asked for either.
        bool asked = false;
        const JpegRegion none = DecodeJpegRegionInto(
            c.Jpeg.data(), c.Jpeg.size(),
            [](int w, int) {
                // A region starting at x equal to the width lies wholly right of the frame, so the
                // decode must return an empty region without calling the memory callback.
                return JpegRegion{w, 0, 10, 10};
            },
            [&](int, int) {
                asked = true;
                return PixelRows{};
            });
        EXPECT_FALSE(asked) << c.What;
        EXPECT_EQ(none.Width, 0) << c.What;
    }
}
