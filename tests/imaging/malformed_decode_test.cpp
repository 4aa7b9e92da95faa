#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "jpeg_decode.h"
#include "libjpeg_encode.h"

namespace {

// An 8 x 8 grey progressive JPEG as libjpeg writes it.
std::vector<uint8_t> ProgressiveGrey()
{
    return LibjpegEncode(8, 8, 1, JCS_GRAYSCALE, std::vector<uint8_t>(8, 100),
                         [](jpeg_compress_struct& cinfo) { jpeg_simple_progression(&cinfo); });
}

std::string Message(const std::vector<uint8_t>& jpeg, bool reduced)
{
    try {
        if (reduced)
            DecodeJpegReduced(jpeg.data(), jpeg.size(), 4, 4);
        else
            DecodeJpeg(jpeg.data(), jpeg.size());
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
        EXPECT_EQ(Message(jpeg, reduced), "Too many progressive scans: the picture has more than 500");
    }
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

} // namespace
