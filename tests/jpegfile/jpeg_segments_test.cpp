// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jpeg_segments.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The rules the three readers walk by.
constexpr JpegWalkRules kMetadata{MarkerPrefix::Lenient, MarkerLengths::EveryMarker, CutShortSegments::Deliver};
// Thumbnail rules read a length for every marker except end of image.
constexpr JpegWalkRules kThumbnail{MarkerPrefix::Strict, MarkerLengths::AllButEndOfImage, CutShortSegments::Deliver};
// Camera rules end the walk at a segment the data cuts short.
constexpr JpegWalkRules kCamera{MarkerPrefix::Resync, MarkerLengths::Standard, CutShortSegments::EndWalk};
// And the scan count's, through the whole file.
constexpr JpegWalkRules kScans{MarkerPrefix::Resync, MarkerLengths::ThroughScans, CutShortSegments::Deliver,
                               ShortLengths::TakenAsEmpty};

// One walk case: the bytes, the rules, each delivered segment as its marker and length, and the
// expected WalkEnd.
struct WalkCase {
    const char* Name;
    Bytes Data;
    JpegWalkRules Rules;
    // Each delivered segment as its code and length.
    std::vector<std::pair<int, int>> Segments;
    WalkEnd End;
};

// Lets gtest name a failing case by Name rather than printing its bytes.
void PrintTo(const WalkCase& c, std::ostream* os)
{
    *os << c.Name;
}

std::vector<WalkCase> WalkCases()
{
    // app0 is a start of image, an APP0 whose length of 4 counts its two length bytes plus AA BB,
    // a start of scan with one data byte, then end of image. Only the metadata rules deliver the
    // scan header; the other two rules stop without delivering it.
    const Bytes app0{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0xAA, 0xBB, 0xFF, 0xDA, 0x00, 0x02, 0x12, 0xFF, 0xD9};
    // A stray byte (0x00) between the first segment and the next marker.
    const Bytes stray{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0x00, 0xFF, 0xE1, 0x00, 0x02, 0xFF, 0xDA, 0x00, 0x02};
    // A fill byte: 0xFF 0xFF before the code.
    const Bytes fill{0xFF, 0xD8, 0xFF, 0xFF, 0xE1, 0x00, 0x02, 0xFF, 0xDA, 0x00, 0x02};
    // A restart marker before the first segment.
    const Bytes restart{0xFF, 0xD8, 0xFF, 0xD0, 0xFF, 0xE1, 0x00, 0x02, 0xFF, 0xDA, 0x00, 0x02};
    // The end-of-image marker is followed by two bytes that look like a length. The metadata rules
    // read them and deliver 0xD9 with length 2, while the thumbnail rules end before reading any
    // length.
    const Bytes endOfImage{0xFF, 0xD8, 0xFF, 0xD9, 0x00, 0x02, 0xFF, 0xE1, 0x00, 0x02};
    // A length of 1 is below the two length bytes it must count. Under TakenAsEmpty the walk
    // delivers it as length 2 and moves on to the APP2.
    const Bytes shortLength{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 0xFF, 0xE2, 0x00, 0x02};
    // The APP1 claims 16 bytes, which is 14 of payload, but only one byte follows.
    const Bytes cutShort{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x10, 0xAA};
    // Two scans, the first with a stuffed zero and a restart marker in its data.
    const Bytes twoScans{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56,
                         0xFF, 0xDA, 0x00, 0x03, 0x77, 0x78, 0xFF, 0xD9, 0xFF, 0xDA, 0x00, 0x02};
    // clang-format off
    return {
        {"segments_up_to_the_scan_metadata", app0, kMetadata, {{0xE0, 4}, {0xDA, 2}}, WalkEnd::StartOfScan},
        {"segments_up_to_the_scan_thumbnail", app0, kThumbnail, {{0xE0, 4}}, WalkEnd::StartOfScan},
        {"segments_up_to_the_scan_camera", app0, kCamera, {{0xE0, 4}}, WalkEnd::StartOfScan},
        // Lenient takes the stray byte as the code, and 0xFF 0xE1 as its length.
        {"stray_byte_lenient", stray, kMetadata, {{0xE0, 2}, {0x00, 0xFFE1}}, WalkEnd::EndOfData},
        {"stray_byte_strict", stray, kThumbnail, {{0xE0, 2}}, WalkEnd::StrayByte},
        {"stray_byte_resync", stray, kCamera, {{0xE0, 2}, {0xE1, 2}}, WalkEnd::StartOfScan},
        {"fill_byte_lenient", fill, kMetadata, {{0xE1, 2}, {0xDA, 2}}, WalkEnd::StartOfScan},
        // Strict reads 0xFF 0xFF as the code 0xFF, whose length is 0xE100.
        {"fill_byte_strict", fill, kThumbnail, {{0xFF, 0xE100}}, WalkEnd::EndOfData},
        {"fill_byte_resync", fill, kCamera, {{0xE1, 2}}, WalkEnd::StartOfScan},
        {"restart_marker_with_a_length", restart, kMetadata, {{0xD0, 0xFFE1}}, WalkEnd::EndOfData},
        {"restart_marker_without_length", restart, kCamera, {{0xE1, 2}}, WalkEnd::StartOfScan},
        {"end_of_image_delivered", endOfImage, kMetadata, {{0xD9, 2}}, WalkEnd::EndOfImage},
        {"end_of_image_before_its_length", endOfImage, kThumbnail, {}, WalkEnd::EndOfImage},
        {"length_below_two", shortLength, kMetadata, {}, WalkEnd::LengthTooShort},
        {"length_below_two_camera", shortLength, kCamera, {}, WalkEnd::LengthTooShort},
        {"length_below_two_taken_as_empty", shortLength, kScans, {{0xE1, 2}, {0xE2, 2}}, WalkEnd::EndOfData},
        {"through_the_scans", twoScans, kScans, {{0xDA, 2}, {0xDA, 3}}, WalkEnd::EndOfImage},
        {"through_the_scans_standard_stops", twoScans, kCamera, {}, WalkEnd::StartOfScan},
        {"cut_short_delivered", cutShort, kThumbnail, {{0xE1, 16}}, WalkEnd::EndOfData},
        {"cut_short_ends_the_walk", cutShort, kCamera, {}, WalkEnd::SegmentCutShort},
        {"no_start_of_image", Bytes{0xFF, 0xD9, 0xFF, 0xE1, 0x00, 0x02}, kMetadata, {}, WalkEnd::NoStartOfImage},
        {"empty", Bytes{}, kCamera, {}, WalkEnd::NoStartOfImage},
        {"start_of_image_only", Bytes{0xFF, 0xD8, 0xFF}, kCamera, {}, WalkEnd::EndOfData},
    };
    // clang-format on
}

// In through_the_scans, the walk steps over the stuffed FF 00 and the restart marker FF D0 inside
// the first scan's data. It delivers the second scan header with length 3 and ends at FF D9, even
// though another scan header follows.
class WalkRulesTest : public testing::TestWithParam<WalkCase> {};

TEST_P(WalkRulesTest, DeliversTheSegmentsItsRulesAllow)
{
    const WalkCase& c = GetParam();
    MemoryByteStream stream(c.Data.data(), c.Data.size());
    JpegSegmentWalker walker(stream, c.Rules);
    std::vector<std::pair<int, int>> seen;
    while (const std::optional<JpegSegment> segment = walker.Next()) {
        // Ten segments is more than any case delivers, so the assert ends a walk that would
        // otherwise loop forever.
        ASSERT_LT(seen.size(), 10u) << "the walk does not end";
        // The stream stands at the payload.
        EXPECT_EQ(stream.Position(), segment->PayloadAt());
        seen.emplace_back(segment->Marker, segment->Length);
    }
    EXPECT_EQ(seen, c.Segments);
    EXPECT_EQ(walker.Ended(), c.End);
    // After the walk has ended, Next keeps returning nothing.
    EXPECT_FALSE(walker.Next());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WalkRulesTest, testing::ValuesIn(WalkCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(JpegSegmentWalker, GoesOnAfterTheSegmentWhereverThePayloadWasReadTo)
{
    const Bytes data{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x05, 'a', 'b', 'c', 0xFF, 0xE2, 0x00, 0x02, 0xFF, 0xDA};
    MemoryByteStream stream(data.data(), data.size());
    JpegSegmentWalker walker(stream, kCamera);
    ASSERT_EQ(walker.Next()->Marker, 0xE1);
    // The segment lengths place the next marker: the length field at 4 plus length 5 gives the
    // marker at 9, with its length at 11. The seek to 1 must not change that.
    stream.Seek(1);  // the caller read elsewhere
    const std::optional<JpegSegment> second = walker.Next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Marker, 0xE2);
    EXPECT_EQ(second->LengthAt, 11u);
}

TEST(CountJpegScans, CountsToTheEndOfImageOrOnePastTheLimit)
{
    // A start of image followed by five scans of 8 bytes each. Every scan has a header of length
    // 2, one data byte, a stuffed FF 00 and one more data byte.
    std::vector<uint8_t> data{0xFF, 0xD8};
    for (int i = 0; i < 5; ++i)
        data.insert(data.end(), {0xFF, 0xDA, 0x00, 0x02, 0x11, 0xFF, 0x00, 0x22});
    EXPECT_EQ(CountJpegScans(data.data(), data.size(), 100), 5);
    // With a limit of 2, counting stops at 3 scans, one past the limit.
    EXPECT_EQ(CountJpegScans(data.data(), data.size(), 2), 3);
    // Puts an end of image at offset 2 + 8 = 10, just after the first scan.
    data.insert(data.begin() + 2 + 8, {0xFF, 0xD9});
    EXPECT_EQ(CountJpegScans(data.data(), data.size(), 100), 1);
    // Starting one byte in, the data no longer begins with a start of image, so no scans are
    // counted.
    EXPECT_EQ(CountJpegScans(data.data() + 1, data.size() - 1, 100), 0);
}

TEST(SegmentIdentifiers, ExifExactOrInAnyCaseAndIcc)
{
    const auto exif = [](const std::string& id, ExifIdentifier rule) {
        return IsExifPayload(reinterpret_cast<const uint8_t*>(id.data()), id.size(), rule);
    };
    const std::string exact("Exif\0\0MM", 8);
    const std::string upper("EXIF\0\0", 6);
    EXPECT_TRUE(exif(exact, ExifIdentifier::Exact));
    EXPECT_TRUE(exif(exact, ExifIdentifier::AnyCase));
    EXPECT_FALSE(exif(upper, ExifIdentifier::Exact));
    // Only AnyCase accepts the upper-case letters. Both rules need the full six bytes, including
    // two zero bytes.
    EXPECT_TRUE(exif(upper, ExifIdentifier::AnyCase));
    EXPECT_FALSE(exif(std::string("Exif\0", 5), ExifIdentifier::AnyCase));
    EXPECT_FALSE(exif(std::string("Exif\x01\0", 6), ExifIdentifier::AnyCase));
    EXPECT_FALSE(exif(std::string("Exig\0\0", 6), ExifIdentifier::AnyCase));

    const std::string icc("ICC_PROFILE\0\x01\x01", 14);
    EXPECT_TRUE(IsIccPayload(reinterpret_cast<const uint8_t*>(icc.data()), icc.size()));
    // Eleven bytes stops before the NUL that follows "ICC_PROFILE", and "ICC_PROFILEX" puts
    // another byte where that NUL belongs. Both are refused.
    EXPECT_FALSE(IsIccPayload(reinterpret_cast<const uint8_t*>(icc.data()), 11));
    EXPECT_FALSE(IsIccPayload(reinterpret_cast<const uint8_t*>("ICC_PROFILEX"), 12));
}

}  // namespace
