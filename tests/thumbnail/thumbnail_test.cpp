// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../common/test_paths.h"
#include "camera_segments.h"
#include "jpeg_decode.h"
#include "jpeg_encode.h"
#include "orientation.h"
#include "thumbnail.h"
#include "thumbnail_expected.h"

namespace {

using Bytes = std::vector<uint8_t>;

namespace fs = std::filesystem;

// The corpus folder, read once; the corpus tests walk every file in it, and the open-error test
// builds paths inside it.
const std::string kCorpus = CorpusDir();

// TIFF field type codes: 3 is SHORT (16 bits) and 4 is LONG (32 bits); the find cases swap them to
// check that a tag of the wrong type is refused.
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
// Entry values filled in by ExifPayload: where the thumbnail lands and its size.
constexpr uint32_t kThumbAt = 0xFFFFFF01;
// TiffBlock replaces either value as it writes IFD1, so a case cannot give these two numbers
// literally as an entry's value.
constexpr uint32_t kThumbSize = 0xFFFFFF02;

// One 12-byte directory entry as PutEntry writes it; Value always goes out as a full 32-bit field
// in the block's byte order.
struct Entry {
    uint16_t Tag;
    uint16_t Type;
    uint32_t Count;
    uint32_t Value;
};

// The default IFD1: Compression 6, then the thumbnail's offset (0x0201) and length (0x0202). Cases
// reach the offset as Ifd1[1] and the length as Ifd1[2], so this order must stay.
const std::vector<Entry> kBothTags = {
    {0x0103, kTypeShort, 1, 6}, {0x0201, kTypeLong, 1, kThumbAt}, {0x0202, kTypeLong, 1, kThumbSize}};

// A real 16 x 12 JPEG picture to embed.
const Bytes& SmallJpeg()
{
    // Built once on first use: 192 pixels whose red is 200, blue 40 and green the pixel's index
    // 0..191. The thumbnail is therefore not flat, and every case shares the same bytes.
    static const Bytes kJpeg = [] {
        RgbImage image;
        image.Width = 16;
        image.Height = 12;
        for (int i = 0; i < 16 * 12; ++i)
            image.Pixels.insert(image.Pixels.end(), {200, static_cast<uint8_t>(i), 40});
        return EncodeJpeg(image, {90, false});
    }();
    return kJpeg;
}

// Describes one EXIF APP1 payload; the defaults give a file whose thumbnail the extractor should
// find, and each case changes one field through With.
struct Exif {
    std::string Identifier = "Exif";
    bool LittleEndian = true;
    uint16_t ByteOrder = 0;              // 0: "II" or "MM" as LittleEndian says
    std::optional<uint32_t> Ifd1Offset;  // default: right after IFD0
    uint16_t Orientation = 1;            // IFD0's
    std::vector<Entry> Ifd1 = kBothTags;
    Bytes Thumbnail = SmallJpeg();  // placed right after IFD1
};

// Writes v in two bytes, low byte first when little is set, else high byte first.
void Put16(Bytes& out, uint16_t v, bool little)
{
    if (little)
        out.insert(out.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
    else
        out.insert(out.end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
}

// Writes first the half of v that comes first in the chosen order; 0x12345678 gives 78 56 34 12
// little-endian and 12 34 56 78 big-endian.
void Put32(Bytes& out, uint32_t v, bool little)
{
    Put16(out, static_cast<uint16_t>(little ? v : v >> 16), little);
    Put16(out, static_cast<uint16_t>(little ? v >> 16 : v), little);
}

// Tag, type, count and value make 2 + 2 + 4 + 4 = 12 bytes, the entry size that the offset sums
// below rely on.
void PutEntry(Bytes& out, const Entry& entry, bool little)
{
    Put16(out, entry.Tag, little);
    Put16(out, entry.Type, little);
    Put32(out, entry.Count, little);
    Put32(out, entry.Value, little);
}

// The TIFF block: header, IFD0 with one entry linking to IFD1, IFD1, then the
// thumbnail. Offsets count from the block's first byte.
Bytes TiffBlock(const Exif& e)
{
    const bool le = e.LittleEndian;
    // IFD1's default offset is 26: the header's 8 bytes, IFD0's entry count 2, its one entry 12
    // and its next-IFD link 4.
    const uint32_t ifd1 = 8 + 2 + 12 + 4;
    // The thumbnail follows IFD1's count, entries and link; with the three default entries that is
    // 26 + 2 + 36 + 4 = 68. It stays here even when Ifd1Offset moves the link.
    const uint32_t thumb = ifd1 + 2 + 12 * static_cast<uint32_t>(e.Ifd1.size()) + 4;
    Bytes out;
    // The byte-order mark is written high byte first, so 0x4949 lands as "II" and 0x4D4D as "MM";
    // an override such as 0x4D49 goes out as given.
    Put16(out, e.ByteOrder ? e.ByteOrder : (le ? 0x4949 : 0x4D4D), false);
    // 42 is the TIFF header's fixed number; IFD0's offset 8 follows, pointing just past the
    // header.
    Put16(out, 42, le);
    Put32(out, 8, le);
    Put16(out, 1, le);
    Put16(out, 0x0112, le);  // Orientation
    Put16(out, kTypeShort, le);
    Put32(out, 1, le);
    // A SHORT value fills the first two bytes of the 4-byte field and is padded with zeros, the
    // same in both byte orders.
    Put16(out, e.Orientation, le);
    Put16(out, 0, le);
    // The next-IFD link; 0 means IFD0 has no successor, which no_ifd1 uses.
    Put32(out, e.Ifd1Offset.value_or(ifd1), le);
    Put16(out, static_cast<uint16_t>(e.Ifd1.size()), le);
    // Each entry is copied, so the placeholders are replaced in the output without changing e.
    for (Entry entry : e.Ifd1) {
        if (entry.Value == kThumbAt)
            entry.Value = thumb;
        else if (entry.Value == kThumbSize)
            entry.Value = static_cast<uint32_t>(e.Thumbnail.size());
        PutEntry(out, entry, le);
    }
    // IFD1 links to nothing, and the thumbnail bytes start right after, at offset thumb.
    Put32(out, 0, le);
    out.insert(out.end(), e.Thumbnail.begin(), e.Thumbnail.end());
    return out;
}

Bytes ExifPayload(const Exif& e)
{
    // The identifier is padded with zeros or cut to six bytes: "Exif" becomes Exif 00 00 and
    // "Exif\x01" becomes Exif 01 00. The TIFF header therefore always starts at payload byte 6.
    Bytes out(e.Identifier.begin(), e.Identifier.end());
    out.resize(6, 0);
    const Bytes tiff = TiffBlock(e);
    out.insert(out.end(), tiff.begin(), tiff.end());
    return out;
}

// A marker segment: FF, the marker, then a big-endian length that counts its own two bytes and the
// payload, but not the marker.
Bytes Segment(uint8_t marker, const Bytes& payload)
{
    Bytes out = {0xFF, marker};
    Put16(out, static_cast<uint16_t>(payload.size() + 2), false);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// The string's bytes, without a terminating zero.
Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// An APP0 segment carrying the JFIF identifier, used as a segment the walk must pass over.
const Bytes kJfif = Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
// An APP1 segment whose identifier is not EXIF's; the walk must skip it and look further.
const Bytes kXmp = Segment(0xE1, Text("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>"));
// The end-of-image marker, which has no length field.
const Bytes kEoi = {0xFF, 0xD9};
// A start of scan and some bytes standing for the main image.
const Bytes kScan = [] {
    // A start-of-scan segment with a six-byte header, then a few entropy bytes and an end of
    // image; start_of_scan_before_exif expects no thumbnail to be found after it.
    Bytes out = Segment(0xDA, {1, 1, 0, 0, 0x3F, 0});
    out.insert(out.end(), {0x12, 0x34, 0x56, 0xFF, 0xD9});
    return out;
}();

// Joins the parts behind a start-of-image marker FF D8; withStart false leaves that marker out, as
// no_start_of_image needs.
Bytes File(const std::vector<Bytes>& parts, bool withStart = true)
{
    Bytes out;
    if (withStart)
        out = {0xFF, 0xD8};
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// An APP1 segment built from the given description; with no argument it holds the default
// thumbnail, which should be found.
Bytes ExifSegment(const Exif& e = {})
{
    return Segment(0xE1, ExifPayload(e));
}

// IFD1 put past the EXIF segment, at the given offset from the TIFF header,
// where only a walk beyond the segment could reach it.
Bytes FileWithDistantIfd1(uint32_t offset)
{
    Exif e;
    // IFD0's link names the far offset, while the segment itself holds only an empty IFD1 and no
    // thumbnail.
    e.Ifd1Offset = offset;
    e.Ifd1 = {};
    e.Thumbnail = {};
    Bytes file = File({ExifSegment(e)});
    // The file offset of the TIFF header: SOI 2, marker and length 4, identifier 6.
    const std::size_t base = 2 + 4 + 6;
    Bytes ifd1;
    // The thumbnail follows the two-entry IFD1 at offset + 2 + 24 + 4, that is offset + 30.
    const uint32_t thumb = offset + 2 + 2 * 12 + 4;
    Put16(ifd1, 2, true);
    PutEntry(ifd1, {0x0201, kTypeLong, 1, thumb}, true);
    PutEntry(ifd1, {0x0202, kTypeLong, 1, static_cast<uint32_t>(SmallJpeg().size())}, true);
    Put32(ifd1, 0, true);
    // Zero padding up to the TIFF offset, so IFD1 begins exactly where IFD0 points. At 400 that is
    // file byte 412, while the 42-byte segment ends at byte 44.
    file.resize(base + offset, 0);
    file.insert(file.end(), ifd1.begin(), ifd1.end());
    file.insert(file.end(), SmallJpeg().begin(), SmallJpeg().end());
    return file;
}

// One parameter of the find test: its name for the test title, the file bytes, and whether a
// thumbnail is expected.
struct FindCase {
    const char* Name;
    Bytes File;
    bool Found;
};

// gtest prints a parameter through this overload, so a failure shows the case name instead of the
// file's bytes.
void PrintTo(const FindCase& c, std::ostream* os)
{
    *os << c.Name;
}

// Returns a default Exif after applying change, so each case states only what it alters.
template <typename Change>
Exif With(Change change)
{
    Exif e;
    change(e);
    return e;
}

// Each case pairs a built file with whether FindExifThumbnail should report a thumbnail; the
// checks on a found one are in the test below.
std::vector<FindCase> FindCases()
{
    // The first EXIF block gives only the offset (44, where the thumbnail
    // lies in the second block); the second gives only the length.
    Exif offsetOnly;
    // 44 is where lengthOnly's thumbnail lies: IFD1 at 26 with one entry gives 26 + 2 + 12 + 4.
    offsetOnly.Ifd1 = {{0x0201, kTypeLong, 1, 44}};
    // No thumbnail bytes here, so this block ends with its IFD1.
    offsetOnly.Thumbnail = {};
    Exif lengthOnly;
    // The length placeholder becomes SmallJpeg's size, and TiffBlock puts the thumbnail at 44.
    lengthOnly.Ifd1 = {{0x0202, kTypeLong, 1, kThumbSize}};
    Exif lengthFirst;
    // The length tag is now at index 1 and the offset tag at 2. The appended offset entry, with
    // value 5, comes after the pair and must not replace the real offset.
    std::swap(lengthFirst.Ifd1[1], lengthFirst.Ifd1[2]);
    lengthFirst.Ifd1.push_back({0x0201, kTypeLong, 1, 5});

    // clang-format off
    return {
        {"exif_block_first", File({ExifSegment(), kScan}), true},
        {"big_endian_tiff", File({ExifSegment(With([](Exif& e) { e.LittleEndian = false; })), kScan}), true},
        {"jfif_app0_before_exif", File({kJfif, ExifSegment(), kScan}), true},
        {"lower_case_exif", File({ExifSegment(With([](Exif& e) { e.Identifier = "exif"; })), kScan}), true},
        {"upper_case_exif", File({ExifSegment(With([](Exif& e) { e.Identifier = "EXIF"; })), kScan}), true},
        // Other APP1 segments are passed over.
        {"xmp_app1_before_exif", File({kXmp, ExifSegment(), kScan}), true},
        {"empty_app1_before_exif", File({Segment(0xE1, {}), ExifSegment(), kScan}), true},
        {"other_app1_identifier", File({ExifSegment(With([](Exif& e) { e.Identifier = "Exig"; })), kScan}), false},
        {"exif_identifier_without_its_zero_bytes",
         File({ExifSegment(With([](Exif& e) { e.Identifier = "Exif\x01"; })), kScan}), false},
        {"unknown_byte_order", File({ExifSegment(With([](Exif& e) { e.ByteOrder = 0x4D49; })), kScan}), false},
        {"no_ifd1", File({ExifSegment(With([](Exif& e) { e.Ifd1Offset = 0; })), kScan}), false},
        // Directories and thumbnail lie inside the EXIF segment, or are none.
        {"ifd1_past_the_segment", FileWithDistantIfd1(400), false},
        {"ifd1_at_65535", FileWithDistantIfd1(65535), false},
        {"ifd1_at_65536", FileWithDistantIfd1(65536), false},
        {"thumbnail_one_byte_longer_than_the_segment",
         File({ExifSegment(With([](Exif& e) { e.Ifd1[2].Value = static_cast<uint32_t>(SmallJpeg().size() + 1); })),
               kScan}),
         false},
        {"thumbnail_length_0xFFFFFFF0",
         File({ExifSegment(With([](Exif& e) { e.Ifd1[2].Value = 0xFFFFFFF0; })), kScan}), false},
        {"thumbnail_offset_past_the_segment",
         File({ExifSegment(With([](Exif& e) { e.Ifd1[1].Value = 4000; })), kScan}), false},
        {"offset_tag_of_type_short",
         File({ExifSegment(With([](Exif& e) { e.Ifd1[1].Type = kTypeShort; })), kScan}), false},
        {"length_tag_of_type_short",
         File({ExifSegment(With([](Exif& e) { e.Ifd1[2].Type = kTypeShort; })), kScan}), false},
        {"length_tag_with_count_2",
         File({ExifSegment(With([](Exif& e) { e.Ifd1[2].Count = 2; })), kScan}), false},
        {"offset_not_at_start_of_image",
         File({ExifSegment(With([](Exif& e) { e.Thumbnail[1] = 0xD9; })), kScan}), false},
        // The walk stops at the entry that completes the pair; a bad entry
        // after it changes nothing.
        {"entries_after_the_pair_ignored",
         File({ExifSegment(With([](Exif& e) { e.Ifd1.push_back({0x0202, kTypeLong, 1, 5}); })), kScan}), true},
        {"length_tag_first_entries_after_the_pair_ignored", File({ExifSegment(lengthFirst), kScan}), true},
        {"missing_tag_completed_by_later_exif_block",
         File({ExifSegment(offsetOnly), ExifSegment(lengthOnly), kScan}), true},
        {"missing_tag_never_completed", File({ExifSegment(offsetOnly), kJfif, kScan}), false},
        {"end_of_image_before_exif", File({kJfif, kEoi, ExifSegment()}), false},
        {"start_of_scan_before_exif", File({kJfif, kScan, ExifSegment()}), false},
        {"no_start_of_image", File({ExifSegment(), kScan}, false), false},
        {"marker_without_ff", File({Bytes{0x00, 0xE1}, ExifSegment(), kScan}), false},
    };
    // clang-format on
}

// Runs the test below once for each FindCases entry.
class FindExifThumbnailCase : public testing::TestWithParam<FindCase> {};

TEST_P(FindExifThumbnailCase, FindsOnlyWhatTheWalkAllows)
{
    const FindCase& c = GetParam();
    // The stream reads from memory, so each case sees only its built bytes.
    MemoryByteStream stream(c.File.data(), c.File.size());
    const uint32_t length = FindExifThumbnail(stream);
    if (!c.Found) {
        EXPECT_EQ(length, 0u);
        return;
    }
    // Found: the stream stands at the thumbnail, whose bytes follow exactly.
    ASSERT_EQ(length, SmallJpeg().size());
    // Reading exactly length bytes from where the stream stands must give SmallJpeg unchanged.
    Bytes thumbnail(length);
    stream.Read(thumbnail.data(), length);
    EXPECT_EQ(thumbnail, SmallJpeg());

    RgbImage picture;
    // A fresh stream is needed because the first now stands inside the thumbnail; the loader must
    // find and decode the same thumbnail.
    MemoryByteStream again(c.File.data(), c.File.size());
    ASSERT_TRUE(LoadThumbnailFromStream(again, picture));
    EXPECT_EQ(picture.Width, 16);
    EXPECT_EQ(picture.Height, 12);
    // Three bytes per pixel: 16 * 12 * 3 = 576.
    EXPECT_EQ(picture.Pixels.size(), std::size_t{16 * 12 * 3});
}

// Each instance is named after its case rather than its index.
INSTANTIATE_TEST_SUITE_P(Fixtures, FindExifThumbnailCase, testing::ValuesIn(FindCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ThumbnailByteReaders, ReadBothByteOrdersAndFailAtTheEnd)
{
    const Bytes bytes = {0x12, 0x34, 0x56, 0x78, 0x9A};
    MemoryByteStream s(bytes.data(), bytes.size());
    // The first two bytes give 0x1234 read high byte first and 0x3412 read low byte first.
    EXPECT_EQ(ReadWordBE(s), 0x1234);
    s.Seek(0);
    EXPECT_EQ(ReadWordLE(s), 0x3412);
    s.Seek(0);
    EXPECT_EQ(ReadLongBE(s), 0x12345678u);
    // A 4-byte read advances the position by four.
    EXPECT_EQ(s.Position(), 4u);
    s.Seek(0);
    EXPECT_EQ(ReadLongLE(s), 0x78563412u);
    // After ReadLongLE the position is 4 and only 0x9A is left, so a 2-byte read throws.
    EXPECT_THROW(ReadWordBE(s), StreamReadError);  // one byte left
    // Seeking far past the end is accepted; the read there is what throws.
    s.Seek(uint64_t{1} << 40);
    EXPECT_THROW(ReadWordLE(s), StreamReadError);
}

// The file stream's block read-ahead gives the same bytes and the same read
// errors as plain memory, and never reads past both the allowance and the
// bytes asked for.
TEST(FileByteStream, ReadsLikeMemoryWithinTheReadAheadAllowance)
{
    Bytes content(10000);
    // The pattern i * 7 mod 251 repeats only every 251 bytes, so a read from a wrong offset within
    // that span gives different bytes.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>(i * 7 % 251);
    // The process id in the name keeps concurrent test runs from sharing one file.
    const fs::path path = fs::temp_directory_path() / ("sortiva-stream-" + std::to_string(::getpid()));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));

    FileByteStream file(path.string());
    MemoryByteStream memory(content.data(), content.size());
    // A fixed seed makes every run take the same 3000 steps, so a failure can be repeated.
    std::mt19937 random(1234);
    uint64_t allowedUpTo = 0;
    for (int i = 0; i < 3000; ++i) {
        // Positions run up to 10099, past the 10000 bytes, so some reads must fail in both
        // streams.
        const uint64_t at = random() % 10100;
        // Most reads are of 0 to 15 bytes; about one in nine is up to 5999 bytes.
        const std::size_t count = random() % 9 == 0 ? random() % 6000 : random() % 16;
        // About one step in three grants a read-ahead allowance up to end; allowedUpTo keeps the
        // largest granted so far.
        if (random() % 3 == 0) {
            const uint64_t end = at + random() % 8000;
            file.Seek(at);
            file.AllowReadAhead(end);
            allowedUpTo = std::max(allowedUpTo, end);
        }
        file.Seek(at);
        memory.Seek(at);
        Bytes fromFile(count, 0);
        Bytes fromMemory(count, 0);
        bool fileFailed = false;
        bool memoryFailed = false;
        try {
            file.Read(fromFile.data(), count);
        } catch (const StreamReadError&) {
            fileFailed = true;
        }
        try {
            memory.Read(fromMemory.data(), count);
        } catch (const StreamReadError&) {
            memoryFailed = true;
        }
        // Both streams must agree on whether the read fails.
        ASSERT_EQ(fileFailed, memoryFailed) << "read " << count << " at " << at;
        if (!fileFailed) {
            ASSERT_EQ(fromFile, fromMemory) << "read " << count << " at " << at;
            // After a full read, the position stands just past it.
            ASSERT_EQ(file.Position(), at + count);
        }
        // The file stream may have read no further than the largest allowance or read end seen so
        // far, this read's end included.
        ASSERT_LE(file.FurthestRead(), std::max<uint64_t>(allowedUpTo, at + count)) << "read " << count << " at " << at;
        // Bytes asked for widen the bound for later steps, even when the read failed.
        allowedUpTo = std::max<uint64_t>(allowedUpTo, at + count);
    }
    fs::remove(path);
}

TEST(FindExifThumbnail, LetsAStreamThatEndsInsideTheDirectoriesThrow)
{
    Bytes file = File({ExifSegment(), kScan});
    // The file keeps 45 bytes: SOI 2, segment head 4, identifier 6, TIFF header 8, IFD0's count 2,
    // its entry 12, its link 4, IFD1's count 2, then 5 of the first entry's 12 bytes. The
    // segment's length still claims more.
    file.resize(2 + 4 + 6 + 8 + 2 + 12 + 4 + 2 + 5);  // inside IFD1's first entry
    MemoryByteStream stream(file.data(), file.size());
    // The stream's end must surface as a throw rather than as a return of 0.
    EXPECT_THROW(FindExifThumbnail(stream), StreamReadError);
}

// Each of these finds a thumbnail that cannot be shown; the picture keeps
// what it held.
TEST(LoadThumbnailFromStream, FailsWithoutTouchingThePicture)
{
    // The default thumbnail starts 12 bytes before the TIFF header plus its offset 68, that is at
    // byte 80.
    const std::size_t thumbStart = 2 + 4 + 6 + 8 + 2 + 12 + 4 + 2 + 3 * 12 + 4;
    const Bytes good = File({ExifSegment(), kScan});
    // Guards the offset sum: the thumbnail's start-of-image marker must be there.
    ASSERT_EQ(good[thumbStart], 0xFF);
    ASSERT_EQ(good[thumbStart + 1], 0xD8);

    Bytes endsInsideThumbnail = good;
    // Keeps half the thumbnail, so the file ends inside it.
    endsInsideThumbnail.resize(thumbStart + SmallJpeg().size() / 2);
    Bytes garbage = SmallJpeg();
    // Replaces every byte but the start-of-image marker with 0x5A.
    std::fill(garbage.begin() + 2, garbage.end(), 0x5A);
    Bytes cutOff = SmallJpeg();
    // Drops the last 40 bytes; the length tag follows the shorter thumbnail, so the reader gets
    // exactly these bytes.
    cutOff.resize(cutOff.size() - 40);
    Bytes badHuffman = SmallJpeg();
    // Overwrites the 58 bytes before the last two with 0xFF.
    std::fill(badHuffman.end() - 60, badHuffman.end() - 2, 0xFF);
    // The length tag claims 0xFFFFFFF0 bytes, and no scan follows.
    const Bytes hugeLength = File({ExifSegment(With([](Exif& e) { e.Ifd1[2].Value = 0xFFFFFFF0; }))});

    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"file ends inside the thumbnail", endsInsideThumbnail},
        {"length of 4 GiB in a small file", hugeLength},
        {"no JPEG data after the start of image",
         File({ExifSegment(With([&garbage](Exif& e) { e.Thumbnail = garbage; })), kScan})},
        {"thumbnail cut off by its length",
         File({ExifSegment(With([&cutOff](Exif& e) { e.Thumbnail = cutOff; })), kScan})},
        {"damaged entropy data",
         File({ExifSegment(With([&badHuffman](Exif& e) { e.Thumbnail = badHuffman; })), kScan})},
        {"no thumbnail at all", File({kJfif, kScan})},
        {"no bytes", Bytes{}},
    };
    for (const auto& [what, bytes] : cases) {
        // Filled with a 2 x 1 picture, so any write by a failing load shows.
        RgbImage picture;
        picture.Width = 2;
        picture.Height = 1;
        picture.Pixels = {1, 2, 3, 4, 5, 6};
        MemoryByteStream stream(bytes.data(), bytes.size());
        EXPECT_FALSE(LoadThumbnailFromStream(stream, picture)) << what;
        EXPECT_EQ(picture.Width, 2) << what;
        EXPECT_EQ(picture.Pixels, (Bytes{1, 2, 3, 4, 5, 6})) << what;
    }
}

TEST(LoadExifThumbnail, RaisesOnlyWhenTheFileCannotBeOpened)
{
    RgbImage picture;
    const std::string missing = kCorpus + "/no-such-picture.jpg";
    try {
        // A missing path must raise FileOpenError rather than return false.
        LoadExifThumbnail(missing, picture);
        FAIL() << "no error for a missing file";
    } catch (const FileOpenError& e) {
        // The message quotes the path and adds the system's error text.
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + missing + "\". No such file or directory");
    }
    try {
        // A directory must raise as well.
        LoadExifThumbnail(kCorpus, picture);
        FAIL() << "no error for a folder";
    } catch (const FileOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + kCorpus + "\". Is a directory");
    }
    // A file that opens but is no JPEG answers false.
    EXPECT_FALSE(LoadExifThumbnail(kCorpus + "/README.md", picture));
    // A false answer leaves the picture empty.
    EXPECT_TRUE(picture.Empty());
}

// Where the main image's entropy-coded data begins: just after the first
// start-of-scan segment, by a plain walk of the segment chain.
uint64_t MainImageStart(const Bytes& file)
{
    // Starts after the SOI. Each step reads a segment's big-endian length, which counts its own
    // two bytes, and jumps past both the marker and the segment.
    std::size_t pos = 2;
    while (pos + 4 <= file.size() && file[pos] == 0xFF) {
        const std::size_t length = std::size_t{file[pos + 2]} << 8 | file[pos + 3];
        // For File({kJfif, kScan}), the JFIF segment at 2 has length 16, so the next segment is at
        // 20; the scan there has length 8, giving 20 + 2 + 8 = 30.
        if (file[pos + 1] == 0xDA)
            return pos + 2 + length;
        pos += 2 + length;
    }
    // With no start of scan, the file size is returned, a bound that no read can exceed.
    return file.size();
}

// Every corpus thumbnail that exiftool finds is found, holds exiftool's bytes
// and decodes to the size exiftool reads from it, without reading any of the
// main image; where exiftool finds none, neither does the extractor.
TEST(LoadExifThumbnail, AgreesWithExiftoolOnTheCorpus)
{
    const auto reference = ExpectedThumbnails();
    ASSERT_GE(reference.size(), 20u) << "thumbnail_expected.tsv missing or cut";
    int found = 0;
    for (const std::string& name : CorpusFiles(kCorpus)) {
        const std::string path = kCorpus + "/" + name;
        RgbImage picture;
        // A file stream is used so that FurthestRead can show how far the loader read.
        FileByteStream stream(path);
        const bool loaded = LoadThumbnailFromStream(stream, picture);
        const auto it = reference.find(name);
        const bool exiftoolFound = it != reference.end();
        // A listed disagreement must hold as stated: exiftool finds a thumbnail and the loader
        // does not.
        if (OnlyExiftoolFinds(name)) {
            EXPECT_TRUE(exiftoolFound && !loaded) << name;
            continue;
        }
        // ASSERT ends the test at the first file where the two disagree on finding a thumbnail.
        ASSERT_EQ(loaded, exiftoolFound) << name;
        if (!loaded)
            continue;
        ++found;
        EXPECT_EQ(picture.Width, it->second.Width) << name;
        EXPECT_EQ(picture.Height, it->second.Height) << name;
        // The loader must not read into the main image's entropy data, whose start MainImageStart
        // gives.
        EXPECT_LE(stream.FurthestRead(), MainImageStart(ReadWholeFile(path))) << name;

        // A second stream reads the raw bytes, which are checked against exiftool's length and
        // CRC-32.
        FileByteStream again(path);
        Bytes bytes;
        ASSERT_TRUE(ReadExifThumbnail(again, bytes)) << name;
        EXPECT_EQ(bytes.size(), it->second.Length) << name;
        EXPECT_EQ(Crc32(bytes), it->second.Crc) << name;
    }
    // At least 20 agreeing thumbnails, so the corpus really exercises the extractor.
    EXPECT_GE(found, 20);
}

}  // namespace

namespace {

// IFD0's Orientation turns the thumbnail, in either byte order; an absent
// or unknown code leaves it as stored.
TEST(LoadUprightThumbnailFromStream, TurnsTheThumbnailByIfd0sOrientation)
{
    // The thumbnail as stored, decoded once; TurnUpright of it gives each expected picture.
    const RgbImage stored = DecodeJpeg(SmallJpeg().data(), SmallJpeg().size());
    for (const bool little : {true, false}) {
        // Codes 0 and 9 lie outside 1..8 and must leave the picture as stored.
        for (const uint16_t orientation : {1, 2, 3, 5, 6, 8, 0, 9}) {
            const Bytes file = File({ExifSegment(With([&](Exif& e) {
                                         e.LittleEndian = little;
                                         e.Orientation = orientation;
                                     })),
                                     kScan});
            const std::string what = (little ? "II, " : "MM, ") + std::to_string(orientation);
            RgbImage picture;
            MemoryByteStream stream(file.data(), file.size());
            ASSERT_TRUE(LoadUprightThumbnailFromStream(stream, picture)) << what;
            const RgbImage expected = TurnUpright(stored, orientation);
            // Codes 5 to 8 turn a quarter, so 16 x 12 becomes 12 wide; the others keep a width of
            // 16.
            EXPECT_EQ(picture.Width, orientation >= 5 && orientation <= 8 ? 12 : 16) << what;
            EXPECT_EQ(picture.Width, expected.Width) << what;
            // The pixel bytes must match TurnUpright's result exactly.
            EXPECT_EQ(picture.Pixels, expected.Pixels) << what;
        }
    }
}

// On the corpus the thumbnail stands upright exactly where the copy's own
// walk of the segments finds an orientation that turns a quarter.
TEST(LoadUprightExifThumbnail, AgreesWithTheSegmentWalkOnTheCorpus)
{
    int turned = 0;
    for (const std::string& name : CorpusFiles(kCorpus)) {
        const std::string path = kCorpus + "/" + name;
        RgbImage stored;
        RgbImage upright;
        // The plain loader decides whether a thumbnail exists, and the upright one must agree.
        const bool found = LoadExifThumbnail(path, stored);
        ASSERT_EQ(LoadUprightExifThumbnail(path, upright), found) << name;
        if (!found)
            continue;
        const Bytes bytes = ReadWholeFile(path);
        // The orientation comes from the separate segment walk over the whole file.
        const int orientation = ReadCameraSegments(bytes.data(), bytes.size()).Orientation;
        EXPECT_EQ(upright.Pixels, TurnUpright(stored, orientation).Pixels) << name;
        // A quarter turn swaps width and height.
        if (orientation >= 5 && orientation <= 8) {
            EXPECT_EQ(upright.Width, stored.Height) << name;
            ++turned;
        }
    }
    // The corpus must hold at least one quarter-turned thumbnail, or the check above never runs.
    EXPECT_GE(turned, 1);
}

}  // namespace
