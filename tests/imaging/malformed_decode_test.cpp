// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "../common/child_cost.h"
#include "../common/test_paths.h"
#include "jpeg_decode.h"
#include "jpeg_segments.h"
#include "libjpeg_encode.h"
#include "malformed_jpegs.h"

namespace {

// An 8 x 8 grey progressive JPEG as libjpeg writes it.
std::vector<uint8_t> ProgressiveGrey()
{
    return LibjpegEncode(8, 8, 1, JCS_GRAYSCALE, std::vector<uint8_t>(8, 100),
                         [](jpeg_compress_struct& cinfo) { jpeg_simple_progression(&cinfo); });
}

std::string Message(const std::vector<uint8_t>& jpeg, bool reduced, const JpegDecodeLimits& limits = {})
{
    try {
        if (reduced)
            DecodeJpegReduced(jpeg.data(), jpeg.size(), 4, 4, limits);
        else
            DecodeJpeg(jpeg.data(), jpeg.size(), limits);
    } catch (const JpegDamagedError& e) {
        return std::string("damaged: ") + e.what();
    } catch (const ImagingError& e) {
        return e.what();
    }
    return "decoded";
}

// Thousands of scans: after the file's own, DC refinement scans of the one
// 8 x 8 block (1 bit each), as often as asked, then the end of image.
TEST(MalformedJpeg, AProgressiveFileWithThousandsOfScansIsRefused)
{
    std::vector<uint8_t> jpeg = ProgressiveGrey();
    ASSERT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    ASSERT_EQ(jpeg[jpeg.size() - 1], 0xD9);
    jpeg.resize(jpeg.size() - 2);
    const uint8_t scan[] = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x10, 0x00};
    for (int i = 0; i < 5000; ++i)
        jpeg.insert(jpeg.end(), std::begin(scan), std::end(scan));
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});

    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "full size");
        EXPECT_EQ(Message(jpeg, reduced), "Too many scans: the picture has more than 100");
    }
}

// What recompression meets: each bomb is refused by a strict decode at
// little cost. The benchmark holds the exact figures (a few milliseconds and
// megabytes each); these bounds are loose enough for a sanitizer build on a
// busy machine, where mapping the progressive frame's coefficients alone
// takes about 2 s. Decoded leniently, the first takes about 20 s and 1.1 GB.
TEST(MalformedJpeg, RecompressionBombsAreRefusedCheaplyByAStrictDecode)
{
    const char* expected[] = {
        "damaged: Premature end of JPEG file",           "damaged: Corrupt JPEG data: premature end of data segment",
        "Too many scans: the picture has more than 100", "Too many scans: the picture has more than 100",
        "damaged: Premature end of JPEG file",
    };
    const auto bombs = malformed_jpeg::RecompressionBombs(CorpusDir() + "/DSCN0010.jpg");
    ASSERT_EQ(bombs.size(), std::size(expected));
    for (std::size_t i = 0; i < bombs.size(); ++i) {
        SCOPED_TRACE(bombs[i].What);
        const ChildCost cost = CostInChild([&] { return Message(bombs[i].Bytes, false, kStrictJpegDecode); });
        EXPECT_EQ(cost.Outcome, expected[i]);
        EXPECT_LT(cost.Milliseconds, 6000);
        EXPECT_LT(cost.PeakGrowthKiB, 80 * 1024);
    }
    EXPECT_LT(malformed_jpeg::CutShortHugeFrame().size(), 1024u);
}

// The scans are counted before any is decoded, in a lenient decode too;
// the hundredth scan is still let through to the decoder (which finds its
// data missing).
TEST(MalformedJpeg, ScansBeyondTheHundredthAreRefusedBeforeDecoding)
{
    const std::vector<uint8_t> many = malformed_jpeg::ManyScans(101);
    EXPECT_EQ(CountJpegScans(many.data(), many.size(), 1000), 101);
    for (bool reduced : {false, true}) {
        const ChildCost cost = CostInChild([&] { return Message(many, reduced); });
        EXPECT_EQ(cost.Outcome, "Too many scans: the picture has more than 100");
        EXPECT_LT(cost.Milliseconds, 1000);
        EXPECT_LT(cost.PeakGrowthKiB, 16 * 1024);
    }
    const std::vector<uint8_t> hundred = malformed_jpeg::ManyScans(100);
    EXPECT_EQ(Message(hundred, false, kStrictJpegDecode).rfind("damaged: ", 0), 0u);
}

// The frame header's size: 65535 x 65535 is past what libjpeg takes at all,
// 60000 x 60000 past the pixel limit; both are refused with the header read.
TEST(MalformedJpeg, HugeFramesAreRefusedBeforeDecoding)
{
    const struct {
        uint16_t Side;
        const char* Message;
    } cases[] = {
        {65535, "Maximum supported image dimension is 65500 pixels"},
        {60000, "Picture too large: 60000 x 60000 pixels is more than the limit of 200000000"},
    };
    for (const auto& c : cases) {
        for (bool progressive : {false, true}) {
            SCOPED_TRACE(std::to_string(c.Side) + (progressive ? ", progressive" : ", baseline"));
            std::vector<uint8_t> jpeg = ProgressiveGrey();
            bool patched = false;
            for (std::size_t i = 0; i + 8 < jpeg.size() && !patched; ++i) {
                if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC2) {
                    if (!progressive)
                        jpeg[i + 1] = 0xC0;
                    jpeg[i + 5] = jpeg[i + 7] = static_cast<uint8_t>(c.Side >> 8);
                    jpeg[i + 6] = jpeg[i + 8] = static_cast<uint8_t>(c.Side & 0xFF);
                    patched = true;
                }
            }
            ASSERT_TRUE(patched);
            for (bool reduced : {false, true})
                EXPECT_EQ(Message(jpeg, reduced), c.Message);
        }
    }
}

}  // namespace
