// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/case_name.h"
#include "../common/temp_folder.h"
#include "jpeg_decode.h"
#include "jpeg_encode.h"

namespace {

namespace fs = std::filesystem;

// A picture with edges, gradients and odd sizes, so that every MCU edge case
// and every quantization step shows in the encoded bytes.
RgbImage TestPicture(int width, int height)
{
    // The fixed seed gives the same picture on every run, so both encoders get identical pixels.
    RgbImage image;
    image.Width = width;
    image.Height = height;
    image.Pixels.resize(static_cast<std::size_t>(width) * height * 3);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The noise value advances once per pixel, so blue varies from pixel to pixel, not
            // only from row to row.
            noise = noise * 1103515245u + 12345u;
            uint8_t* p = &image.Pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<uint8_t>(x * 255 / width);
            // Green is a checkerboard of 8-pixel squares. At x=8, y=0, (1+0)%2 is 1, giving 220;
            // at x=0, y=0 it gives 30.
            p[1] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) ? 220 : 30);
            // The top four bits of the noise add 0 to 15 to a vertical ramp, and the mask wraps
            // the sum: a ramp of 250 plus 15 gives 265, which becomes 9.
            p[2] = static_cast<uint8_t>((y * 255 / height + (noise >> 28)) & 0xFF);
        }
    }
    return image;
}

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    // ReadAll's text is copied into a byte vector so it compares directly with the encoder's
    // output.
    const std::string bytes = ReadAll(path);
    return {bytes.begin(), bytes.end()};
}

// The same pixels through Debian's cjpeg: libjpeg with its own defaults.
std::vector<uint8_t> EncodeWithCjpeg(const RgbImage& image, const std::string& options)
{
    // The pixels go out as a binary PPM: a P6 header with width, height and a maximum of 255, then
    // the raw RGB rows. The inner block closes the stream so the file is complete before cjpeg
    // reads it.
    const TempFolder dir("sortiva-encode");
    const fs::path ppm = dir.Path() / "in.ppm";
    const fs::path jpg = dir.Path() / "out.jpg";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << image.Width << ' ' << image.Height << "\n255\n";
        out.write(reinterpret_cast<const char*>(image.Pixels.data()),
                  static_cast<std::streamsize>(image.Pixels.size()));
    }
    // Both paths are single-quoted for the shell that std::system runs.
    const std::string command = "cjpeg " + options + " -outfile '" + jpg.string() + "' '" + ppm.string() + "'";
    // A nonzero exit gives an empty result, which the test reports as a cjpeg failure rather than
    // as a mismatch.
    if (std::system(command.c_str()) != 0)
        return {};
    return ReadBytes(jpg);
}

// The start-of-frame marker tells baseline (C0) from progressive (C2).
int FrameMarker(const std::vector<uint8_t>& jpeg)
{
    // Scanning starts at 2, past the start-of-image marker. The i+1 bound keeps the second byte of
    // the pair inside the buffer. The first FF C0 or FF C2 pair found decides the result.
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2))
            return jpeg[i + 1];
    }
    return 0;
}

// Settings drive EncodeJpeg and CjpegOptions drive cjpeg for the same case. Marker is the frame
// byte both outputs must carry, and Description becomes the test's name through CaseName.
struct EncodeCase {
    const char* Description;
    JpegEncodeSettings Settings;
    const char* CjpegOptions;
    int Marker;
};

class EncodeMatchesCjpeg : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeMatchesCjpeg, ByteForByte)
{
    const EncodeCase& c = GetParam();
    // 97 x 61 fits no multiple of 8 in either direction, 16 x 16 fits exactly, 1 x 1 is a single
    // pixel, and 3 x 250 is narrow and tall.
    for (const auto& [w, h] : {std::pair{97, 61}, std::pair{16, 16}, std::pair{1, 1}, std::pair{3, 250}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const RgbImage image = TestPicture(w, h);
        const std::vector<uint8_t> ours = EncodeJpeg(image, c.Settings);
        const std::vector<uint8_t> theirs = EncodeWithCjpeg(image, c.CjpegOptions);
        ASSERT_FALSE(theirs.empty()) << "cjpeg failed";
        // Whole-vector equality means any difference in headers, tables or entropy-coded data
        // fails the case.
        EXPECT_EQ(ours, theirs);
        EXPECT_EQ(FrameMarker(ours), c.Marker);
    }
}

// cjpeg's -baseline forces baseline-compatible quantization tables. It does not stop -progressive,
// which is why the first case expects C2 and the other two C0. The quality-5 case shows that low
// quality keeps 8-bit tables.
INSTANTIATE_TEST_SUITE_P(
    Settings, EncodeMatchesCjpeg,
    testing::Values(EncodeCase{"recompression", kRecompressSettings, "-quality 47 -progressive -baseline", 0xC2},
                    EncodeCase{"scaling", kScaleSettings, "-quality 90 -baseline", 0xC0},
                    EncodeCase{"low quality keeps baseline tables", {5, false}, "-quality 5 -baseline", 0xC0}),
    [](const auto& info) { return CaseName(info.param.Description); });

// fclose is checked because a buffered stream may still hold bytes until it is flushed.
TEST(EncodeJpeg, StreamOutputEqualsMemoryOutput)
{
    const RgbImage image = TestPicture(40, 30);
    const TempFolder dir("sortiva-encode");
    const fs::path path = dir.Path() / "out.jpg";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EncodeJpegToStream(image, kRecompressSettings, out);
    ASSERT_EQ(std::fclose(out), 0);
    // The file written through the stream must match the in-memory encode byte for byte.
    EXPECT_EQ(ReadBytes(path), EncodeJpeg(image, kRecompressSettings));
}

// Decoding row by row into an encoder fed row by row gives what a whole
// decode and encode give; what the row source throws comes through.
TEST(EncodeJpeg, RowByRowEqualsWholePicture)
{
    // The source comes from the scaling settings so that its decode feeds a different,
    // recompressing encode.
    const std::vector<uint8_t> source = EncodeJpeg(TestPicture(97, 61), kScaleSettings);
    JpegRowReader rows(source.data(), source.size(), kStrictJpegDecode);
    ASSERT_EQ(rows.Width(), 97);
    ASSERT_EQ(rows.Height(), 61);
    const std::vector<uint8_t> streamed = EncodeJpegRows(
        rows.Width(), rows.Height(), [&rows] { return rows.NextRow(); }, kRecompressSettings);
    EXPECT_EQ(streamed, EncodeJpeg(DecodeJpeg(source.data(), source.size()), kRecompressSettings));

    // Cut short: the reader's damage reaches the caller of the encoder.
    const std::vector<uint8_t> cut(source.begin(), source.begin() + static_cast<long>(source.size() / 2));
    // The header survives in the first half of the bytes, so the width and height still read
    // correctly. The strict settings make NextRow throw once it reaches the missing data, and
    // EncodeJpegRows has to let that JpegDamagedError through unchanged.
    JpegRowReader cutRows(cut.data(), cut.size(), kStrictJpegDecode);
    EXPECT_THROW(EncodeJpegRows(
                     cutRows.Width(), cutRows.Height(), [&cutRows] { return cutRows.NextRow(); }, kRecompressSettings),
                 JpegDamagedError);
}

TEST(EncodeJpeg, WriteFailureThrowsLibjpegMessage)
{
    // /dev/full fails every write with ENOSPC, as a full disk does.
    std::FILE* out = std::fopen("/dev/full", "wb");
    ASSERT_NE(out, nullptr);
    // Unbuffered, so the failure shows at libjpeg's own fwrite.
    std::setvbuf(out, nullptr, _IONBF, 0);
    const RgbImage image = TestPicture(300, 300);
    // libjpeg's write error has to reach the caller as an ImagingError rather than returning
    // normally.
    EXPECT_THROW(EncodeJpegToStream(image, kScaleSettings, out), ImagingError);
    std::fclose(out);
}

TEST(EncodeJpeg, RefusesPicturesItCannotEncode)
{
    RgbImage empty;
    EXPECT_THROW(EncodeJpeg(empty, kScaleSettings), ImagingError);

    // Pixels holds 10 rows of 10, 300 bytes, while the sizes claim 330, so the buffer is too
    // short.
    RgbImage shortBuffer = TestPicture(10, 10);
    shortBuffer.Height = 11;
    EXPECT_THROW(EncodeJpeg(shortBuffer, kScaleSettings), ImagingError);

    RgbImage tooWide;
    // JPEG frame headers store each size in 16 bits, so 70000 cannot be written.
    tooWide.Width = 70000;
    tooWide.Height = 1;
    tooWide.Pixels.resize(70000 * 3);
    EXPECT_THROW(EncodeJpeg(tooWide, kScaleSettings), ImagingError);

    // Quality 0 is outside what the encoder accepts.
    EXPECT_THROW(EncodeJpeg(TestPicture(8, 8), {0, false}), ImagingError);
}

}  // namespace
