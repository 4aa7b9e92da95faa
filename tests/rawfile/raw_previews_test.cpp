// SPDX-License-Identifier: GPL-3.0-or-later
#include "raw_previews.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../common/raw_fixtures.h"
#include "../common/temp_folder.h"
#include "../common/test_paths.h"
#include "bytestream.h"
#include "jpeg_encode.h"

namespace {

using namespace raw_fixture;

// A real JPEG of width x height (a gradient), as a camera would embed it.
std::string Jpeg(int width, int height, bool progressive = false)
{
    // The pixel count is multiplied in std::size_t so the product cannot overflow int before the
    // three bytes per pixel are reserved.
    RgbImage image;
    image.Width = width;
    image.Height = height;
    image.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::size_t i = 0; i < image.Pixels.size(); ++i)
        image.Pixels[i] = static_cast<uint8_t>(i * 7 / 3);
    const std::vector<uint8_t> bytes = EncodeJpeg(image, {80, progressive});
    return {bytes.begin(), bytes.end()};
}

// Lossless JPEG (SOF3), as a RAW's sensor data starts.
std::string LosslessStart()
{
    const uint8_t head[] = {0xFF, 0xD8, 0xFF, 0xC3, 0x00, 0x0B, 0x0E, 0x0F, 0xA0, 0x0B, 0x40, 0x01, 0x01, 0x11, 0x00};
    // 2000 filler bytes follow the head, so the block reaches well past its header as stored
    // sensor data would.
    return std::string(reinterpret_cast<const char*>(head), sizeof head) + std::string(2000, '\x33');
}

// Each call builds its own stream over the string, so every lookup reads the bytes from the start.
RawPreviews Find(const std::string& bytes)
{
    MemoryByteStream stream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return FindRawPreviews(stream);
}

// The file must be the same bytes that Find was given, because the RawJpeg's place refers to
// positions in that file.
std::string Bytes(const std::string& file, const RawJpeg& jpeg)
{
    MemoryByteStream stream(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    const std::vector<uint8_t> bytes = ReadRawJpeg(stream, jpeg);
    return {bytes.begin(), bytes.end()};
}

// A null pick becomes "none", so a missing JPEG fails as a string comparison instead of a
// dereference, and a found one reads like "640x424@SubIFD".
std::string Size(const RawJpeg* jpeg)
{
    return jpeg ? std::to_string(jpeg->Width) + "x" + std::to_string(jpeg->Height) + "@" + jpeg->Where : "none";
}

// kTiny at 80 pixels wide is under the 160 a strip picture needs, and kPreview is the only
// progressive one.
const std::string kLarge = Jpeg(640, 424);
const std::string kPreview = Jpeg(320, 212, true);
const std::string kSmall = Jpeg(160, 120);
const std::string kTiny = Jpeg(80, 60);

// Each container built as cameras lay it out: the JPEG picked for the view
// (the largest) and for the strip (the smallest of at least 160 pixels),
// their bytes as stored, and the RAW's own orientation.
TEST(RawPreviews, EachContainerGivesItsJpegsForEachUse)
{
    // Largest and Smallest hold the expected Size strings. Found counts every entry the walk
    // recorded, usable or not: CR2's 3 include its refused lossless IFD3.
    struct Case {
        const char* Name;
        std::string File;
        RawContainer Container;
        std::string Largest, Smallest;  // sizes and places
        std::string LargestBytes, SmallestBytes;
        int Orientation;
        std::size_t Found;
    };
    const Case cases[] = {
        {"NEF: SubIFD's full-size JPEG, maker note's preview", Nef(kLarge, kSmall, 6), RawContainer::Tiff,
         "640x424@SubIFD", "160x120@MakerNotes", kLarge, kSmall, 6, 2},
        {"CR2: IFD0's strip, IFD1's thumbnail, IFD3's lossless data refused", Cr2(kLarge, kSmall, LosslessStart(), 8),
         RawContainer::Tiff, "640x424@IFD0", "160x120@IFD1", kLarge, kSmall, 8, 3},
        {"DNG: the preview SubIFD, the sensor's SubIFD passed over", Dng(kPreview, LosslessStart(), 3),
         RawContainer::Tiff, "320x212@SubIFD", "320x212@SubIFD", kPreview, kPreview, 3, 1},
        {"ORF: Olympus's maker note", Orf(kPreview, 5), RawContainer::Tiff, "320x212@MakerNotes", "320x212@MakerNotes",
         kPreview, kPreview, 5, 1},
        {"RW2: Panasonic's JPEG in IFD0", Rw2(kLarge), RawContainer::Tiff, "640x424@IFD0", "640x424@IFD0", kLarge,
         kLarge, 0, 1},
        {"CR3: THMB, PRVW and the first track", Cr3(kSmall, 160, 120, kPreview, 320, 212, kLarge, 6), RawContainer::Cr3,
         "640x424@Track1", "160x120@THMB", kLarge, kSmall, 6, 3},
        {"RAF: the header's JPEG", Raf(kLarge), RawContainer::Raf, "640x424@RAF", "640x424@RAF", kLarge, kLarge, 0, 1},
        // Below 160 pixels a thumbnail is no strip picture: the larger one is.
        {"NEF with a thumbnail under 160", Nef(kLarge, kTiny, 1), RawContainer::Tiff, "640x424@SubIFD",
         "640x424@SubIFD", kLarge, kLarge, 1, 2},
    };
    // SCOPED_TRACE puts the case's name on any failure, and the ASSERT below ends the whole test
    // at the first case that finds no largest JPEG.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const RawPreviews previews = Find(c.File);
        EXPECT_EQ(previews.Container, c.Container);
        EXPECT_EQ(previews.Found.size(), c.Found);
        EXPECT_EQ(Size(previews.Largest()), c.Largest);
        EXPECT_EQ(Size(previews.Smallest()), c.Smallest);
        ASSERT_NE(previews.Largest(), nullptr);
        EXPECT_EQ(Bytes(c.File, *previews.Largest()), c.LargestBytes);
        EXPECT_EQ(Bytes(c.File, *previews.Smallest()), c.SmallestBytes);
        EXPECT_EQ(previews.Orientation, c.Orientation);
    }
}

TEST(RawPreviews, CoveringPicksTheSmallestThatCoversElseTheLargest)
{
    // With THMB 160x120, PRVW 320x212 and the track 640x424, each request gets the first size that
    // is at least as wide and as high as asked.
    const RawPreviews previews = Find(Cr3(kSmall, 160, 120, kPreview, 320, 212, kLarge, 1));
    // 150x100 fits inside 160x120, so THMB covers it.
    EXPECT_EQ(Size(previews.Covering(150, 100)), "160x120@THMB");
    EXPECT_EQ(Size(previews.Covering(200, 100)), "320x212@PRVW");
    // 321 exceeds PRVW's 320, so only the track's 640 covers it.
    EXPECT_EQ(Size(previews.Covering(321, 100)), "640x424@Track1");
    // Nothing covers 4000x3000, so the largest is returned rather than null.
    EXPECT_EQ(Size(previews.Covering(4000, 3000)), "640x424@Track1");
}

TEST(RawPreviews, ExtensionsOfRawFiles)
{
    // Case is ignored, and a name keeps its extension when it stands after a directory.
    for (const char* name : {"a.NEF", "/p/b.cr2", "c.Cr3", "d.arw", "e.dng", "f.ORF", "g.rw2", "h.raf", "i.pef",
                             "j.3fr", "k.iiq", "l.srw", "m.nrw"})
        EXPECT_TRUE(IsRawFileName(name)) << name;
    // Only the last extension counts, so "b.nef.jpg" is a JPEG, a directory ending in .nef does
    // not make its file a RAW, and "nef" and "d." have no RAW extension.
    for (const char* name : {"a.jpg", "b.nef.jpg", "/x.nef/a", "nef", "c.tif", "d."})
        EXPECT_FALSE(IsRawFileName(name)) << name;
}

// Used to corrupt a size, offset or length field of a built file in place.
void PutBig32(std::string& bytes, std::size_t at, uint32_t value)
{
    bytes.replace(at, 4, Big32(value));
}

// Where a built file keeps a thing: the first place of needle.
std::size_t At(const std::string& haystack, const std::string& needle)
{
    // The first match is taken, so the needle must be unique in the file to name the field meant.
    const std::size_t at = haystack.find(needle);
    EXPECT_NE(at, std::string::npos);
    return at;
}

// Hostile files: every one ends, within the budgets, with nothing usable
// from what is broken and the rest still found.
TEST(RawPreviews, HostileFilesAreRefusedWithinBudgets)
{
    // A frame header claiming 65535 x 65535 pixels (4 gigapixels).
    std::string giant = kLarge;
    // In a frame header, the two marker bytes, two length bytes and one precision byte come before
    // the height at +5 and +6 and the width at +7 and +8.
    const std::size_t sof = At(giant, std::string("\xFF\xC0", 2));
    giant[sof + 5] = giant[sof + 6] = giant[sof + 7] = giant[sof + 8] = '\xFF';
    {
        SCOPED_TRACE("a preview claiming gigapixels");
        // The giant JPEG is still recorded as Found[0] but is not usable, so the maker note's
        // 160x120 preview becomes the largest.
        const RawPreviews previews = Find(Nef(giant, kSmall, 1));
        ASSERT_EQ(previews.Found.size(), 2u);
        EXPECT_FALSE(previews.Found[0].Usable());
        EXPECT_EQ(Size(previews.Largest()), "160x120@MakerNotes");
    }
    {
        SCOPED_TRACE("a preview that is no JPEG");
        // A JPEG place inside the file whose bytes are no JPEG is recorded but not usable, so
        // Found has one entry and Largest is null.
        const RawPreviews previews = Find(Raf(std::string(5000, 'x')));
        ASSERT_EQ(previews.Found.size(), 1u);
        EXPECT_EQ(previews.Largest(), nullptr);
    }
    {
        SCOPED_TRACE("a RAF's JPEG past the end, and its length past the end");
        std::string past = Raf(kLarge);
        // Unlike the case above, a place reaching past the file's end is not recorded at all, so
        // Found stays empty.
        PutBig32(past, 84, static_cast<uint32_t>(past.size()));
        EXPECT_TRUE(Find(past).Found.empty());
        past = Raf(kLarge);
        PutBig32(past, 88, static_cast<uint32_t>(kLarge.size() + 1));
        EXPECT_TRUE(Find(past).Found.empty());
    }
    {
        SCOPED_TRACE("IFD1 linked back to IFD0, and IFD1 to itself");
        Tiff loop;
        // IFD0 holds a strip through the TIFF tags 0x0111 and 0x0117. IFD1 holds a JPEG through
        // 0x0201 and 0x0202, and its SubIFD tag 0x014A points back at IFD1 itself.
        loop.Directories = {{Number(0x0103, 6, kShort), BlobAt(0x0111, 0), BlobSize(0x0117, 0)},
                            {BlobAt(0x0201, 1), BlobSize(0x0202, 1), DirectoryAt(0x014A, 1)}};
        // The walk must visit each directory once: with IFD1 linking back to IFD0, the walk still
        // ends, and the two JPEGs are counted once each.
        loop.Links = {1, 0};
        loop.Blobs = {kLarge, kSmall};
        const RawPreviews previews = Find(Build(loop));
        EXPECT_EQ(previews.Found.size(), 2u);
        loop.Links = {1, 1};
        EXPECT_EQ(Find(Build(loop)).Found.size(), 2u);
    }
    {
        SCOPED_TRACE("a directory counting 65535 entries where the file ends");
        std::string cut = Cr2(kLarge, kSmall, LosslessStart(), 1);
        // The entry count at bytes 16 and 17 becomes 65535, and cutting the file to 200 bytes
        // leaves that directory running past the end, so nothing usable comes of it.
        cut[16] = cut[17] = '\xFF';
        cut.resize(200);
        const RawPreviews previews = Find(cut);
        EXPECT_EQ(previews.Largest(), nullptr);
    }
    const std::string cr3 = Cr3(kSmall, 160, 120, kPreview, 320, 212, kLarge, 6);
    {
        SCOPED_TRACE("a box of 2^64 bytes");
        std::string huge = cr3;
        // A box's four-byte size comes just before its type, so the box starts four bytes before
        // "moov".
        const std::size_t moov = At(huge, "moov") - 4;
        // A 64-bit size of 2^64 - 1 in a box of its own before moov.
        huge.insert(moov, Big32(1) + "free" + std::string(8, '\xFF'));
        const RawPreviews previews = Find(huge);
        EXPECT_TRUE(previews.Found.empty());
    }
    {
        SCOPED_TRACE("a box larger than what holds it, and one of size 4");
        std::string large = cr3;
        // A THMB box larger than its parent is dropped, so PRVW's 320x212 becomes the smallest.
        PutBig32(large, At(large, "THMB") - 4, 0x7FFFFFFF);
        EXPECT_EQ(Size(Find(large).Smallest()), "320x212@PRVW");
        std::string small = cr3;
        // A moov of size 4 is shorter than a box header, so nothing inside it is walked.
        PutBig32(small, At(small, "moov") - 4, 4);
        EXPECT_EQ(Find(small).Found.size(), 0u);
    }
    {
        SCOPED_TRACE("a track's sample past the end");
        std::string past = cr3;
        const std::size_t co64 = At(past, "co64");
        // After co64's type come four bytes of version and flags and a four-byte entry count, so
        // +12 is the high half of the first 64-bit offset. A 1 there puts the sample past 2^32, so
        // only THMB and PRVW remain.
        PutBig32(past, co64 + 12, 1);
        const RawPreviews previews = Find(past);
        EXPECT_EQ(previews.Found.size(), 2u);
        EXPECT_EQ(Size(previews.Largest()), "320x212@PRVW");
    }
    {
        SCOPED_TRACE("boxes nested past the depth the walk goes");
        std::string nested = "data";
        for (int i = 0; i < 2000; ++i)
            nested = Box("moov", nested);
        EXPECT_TRUE(Find(Box("ftyp", "crx ") + nested).Found.empty());
    }
}

// Reading a file: only the directories, boxes and JPEG heads, never the
// RAW data behind them.
TEST(RawPreviews, ReadsOnlyWhatItNeeds)
{
    // 4 << 20 is 4 MiB of sensor bytes, so a walk that read them would far exceed the 64 KiB bound
    // below.
    const std::string sensor(4 << 20, '\x55');
    const std::string file = Cr2(kLarge, kSmall, LosslessStart() + sensor, 1);
    const std::string path = WriteTemp("reads.cr2", file);
    FileByteStream stream(path);
    const RawPreviews previews = FindRawPreviews(stream);
    EXPECT_EQ(Size(previews.Largest()), "640x424@IFD0");
    EXPECT_LT(stream.BytesRead(), 64u * 1024);
}

// et-Nikon.nef holds placeholders where a NEF keeps its JPEGs: the walk
// names the same places as exiftool, and uses none of them.
TEST(RawPreviews, SamePlacesAsExiftoolInTheCorpusNef)
{
    const std::string path = CorpusDir() + "/et-Nikon.nef";
    const std::string file = ReadAll(path);
    // An empty read means the corpus file is absent, and the test is skipped, not failed.
    if (file.empty())
        GTEST_SKIP() << "no " << path;
    const RawPreviews previews = Find(file);
    // A set compares places whatever their order, and equal pairs collapse into one.
    std::set<std::pair<uint64_t, uint64_t>> found;
    for (const RawJpeg& jpeg : previews.Found) {
        found.insert({jpeg.Offset, jpeg.Length});
        EXPECT_FALSE(jpeg.Usable());
    }
    // -n gives numbers, and -s3 gives bare values, so the output is the four values in the order
    // the tags are named.
    const std::string command = "exiftool -q -q -n -s3 -JpgFromRawStart -JpgFromRawLength -PreviewImageStart "
                                "-PreviewImageLength '" +
                                path + "' 2>/dev/null";
    // With pclose as the deleter, the pipe is closed on every return, GTEST_SKIP included.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    unsigned long long values[4] = {};
    // Anything but four parsed numbers means exiftool did not run, so the test is skipped.
    if (!pipe || std::fscanf(pipe.get(), "%llu %llu %llu %llu", &values[0], &values[1], &values[2], &values[3]) != 4)
        GTEST_SKIP() << "exiftool is not at hand";
    const std::set<std::pair<uint64_t, uint64_t>> expected{{values[0], values[1]}, {values[2], values[3]}};
    EXPECT_EQ(found, expected);
    EXPECT_EQ(previews.Orientation, 1);
}

// exiftool reads the built files as the cameras' own: the JPEG it extracts
// as PreviewImage, JpgFromRaw or ThumbnailImage is one the walk found, byte
// for byte.
TEST(RawPreviews, ExiftoolExtractsTheSameJpegsFromTheBuiltFiles)
{
    const std::pair<const char*, std::string> files[] = {
        {"built.nef", Nef(kLarge, kSmall, 6)},
        {"built.cr2", Cr2(kLarge, kSmall, LosslessStart(), 8)},
        {"built.dng", Dng(kPreview, LosslessStart(), 3)},
        {"built.cr3", Cr3(kSmall, 160, 120, kPreview, 320, 212, kLarge, 6)},
        {"built.raf", Raf(kLarge)},
        {"built.orf", Orf(kPreview, 5)},
        {"built.rw2", Rw2(kLarge)},
    };
    const TempFolder folder("sortiva-raw");
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = folder.Write(name, bytes);
        const RawPreviews previews = Find(bytes);
        // Only usable entries count, each by its full bytes, so exiftool's output must match a
        // JPEG byte for byte.
        std::set<std::string> walked;
        for (const RawJpeg& jpeg : previews.Found)
            if (jpeg.Usable())
                walked.insert(Bytes(bytes, jpeg));
        int extracted = 0;
        for (const char* tag : {"PreviewImage", "JpgFromRaw", "ThumbnailImage"}) {
            const std::string out = (folder.Path() / (std::string(name) + "." + tag)).string();
            // The shell redirect creates the output file even when the tag is absent, which leaves
            // it empty.
            const std::string command =
                std::string("exiftool -q -q -b -") + tag + " '" + path + "' > '" + out + "' 2>/dev/null";
            // The test is skipped only when the first tag fails before anything has been extracted
            // and exiftool -ver fails too. Any other failure just leaves an empty file.
            if (std::system(command.c_str()) != 0 && extracted == 0 && std::string(tag) == "PreviewImage" &&
                std::system("exiftool -ver > /dev/null 2>&1") != 0)
                GTEST_SKIP() << "exiftool is not at hand";
            const std::string jpeg = ReadAll(out);
            // A container need not carry all three tags, so an empty extraction is passed over.
            if (jpeg.empty())
                continue;
            ++extracted;
            EXPECT_TRUE(walked.count(jpeg)) << tag << " of " << jpeg.size() << " bytes not found by the walk";
        }
        // Every built file must give exiftool at least one JPEG, so the check above cannot pass
        // vacuously.
        EXPECT_GT(extracted, 0);
    }
}

}  // namespace
