// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../metadata/exif_fixture.h"
#include "tiff_directory.h"

namespace {

// Views the string's bytes as uint8_t; the pointer is valid only while the string lives and is
// unchanged.
const uint8_t* Data(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

TEST(TiffBlock, ReadsDirectoriesInEitherByteOrder)
{
    for (const bool big : {false, true}) {
        fixture::Tiff tiff(big);
        const uint32_t ifd0 = tiff.Directory({tiff.Short(0x0112, {6}), tiff.Long(0x8769, 1234)});
        const std::string bytes = tiff.Bytes();
        TiffBlock block(Data(bytes), bytes.size());
        ASSERT_TRUE(block.ReadHeader(TiffMagic::Checked));
        EXPECT_EQ(block.BigEndian(), big);
        EXPECT_EQ(block.FirstDirectory(), ifd0);
        ASSERT_EQ(block.EntryCount(ifd0), 2);
        const std::optional<TiffEntry> orientation = block.Entry(ifd0, 0);
        ASSERT_TRUE(orientation);
        EXPECT_EQ(orientation->Tag, 0x0112);
        EXPECT_EQ(orientation->Type, kTiffTypeShort);
        EXPECT_EQ(orientation->Count, 1u);
        EXPECT_EQ(orientation->ShortValue(big), 6);
        // The value field sits 2 + 8 bytes into the directory: the two-byte entry count, then the
        // 2-byte tag, 2-byte type and 4-byte count of the first 12-byte entry.
        EXPECT_EQ(orientation->ValueAt, ifd0 + 2 + 8u);
        EXPECT_EQ(block.Entry(ifd0, 1)->Value, 1234u);
        // The link after the directory's two entries reads 0, which is what this fixture writes
        // there.
        EXPECT_EQ(block.Link(ifd0, 2), 0u);
    }
}

TEST(TiffBlock, ReadsNothingOutsideTheBlock)
{
    fixture::Tiff tiff;
    const uint32_t ifd0 = tiff.Directory({tiff.Short(0x0112, {6}), tiff.Short(0x0001, {1})});
    const std::string bytes = tiff.Bytes();
    // Cut inside the second entry.
    const std::size_t cut = ifd0 + 2 + 12 + 5;
    TiffBlock block(Data(bytes), cut);
    ASSERT_TRUE(block.ReadHeader(TiffMagic::Checked));
    EXPECT_TRUE(block.Entry(ifd0, 0));
    EXPECT_FALSE(block.Entry(ifd0, 1));
    EXPECT_FALSE(block.Link(ifd0, 2));
    EXPECT_FALSE(block.EntryCount(cut - 1));
    // Offsets and indexes at UINT32_MAX must be refused and must not wrap into the block.
    EXPECT_FALSE(block.Entry(UINT32_MAX, 0));
    EXPECT_FALSE(block.Entry(ifd0, UINT32_MAX));
    // Only two bytes remain at cut - 2, so the 32-bit read gives 0.
    EXPECT_EQ(block.Get32(cut - 2), 0u);
}

TEST(TiffBlock, MagicNumberCheckedOrIgnored)
{
    // The magic is 0x2B where TIFF has 42 (0x2A). Only TiffMagic::Ignored accepts it.
    const std::string wrongMagic("II\x2B\0\x08\0\0\0", 8);
    TiffBlock block(Data(wrongMagic), wrongMagic.size());
    EXPECT_FALSE(block.ReadHeader(TiffMagic::Checked));
    EXPECT_TRUE(block.ReadHeader(TiffMagic::Ignored));
    const std::string noOrder("IM\x2A\0\x08\0\0\0", 8);
    // "IM" names neither byte order, so the header fails even with the magic ignored. Seven bytes
    // are also too few for the 8-byte header.
    EXPECT_FALSE(TiffBlock(Data(noOrder), noOrder.size()).ReadHeader(TiffMagic::Ignored));
    EXPECT_FALSE(TiffBlock(Data(wrongMagic), 7).ReadHeader(TiffMagic::Ignored));
}

// Collects the tags handed over; stops before entry stopBefore (the budget)
// or after the tag stopAfter.
struct TagCollector : TiffEntryVisitor {
    std::vector<uint16_t> Tags;
    std::size_t StopBefore = SIZE_MAX;
    uint16_t StopAfter = 0;
    // The walk asks Go before each entry. With StopBefore 2, entries 1 and 2 are visited and the
    // third is refused, which ends the walk as Stopped.
    bool Go() override { return Tags.size() < StopBefore; }
    bool VisitEntry(const TiffEntry& entry) override
    {
        Tags.push_back(entry.Tag);
        // Returning false after the tag StopAfter ends the walk, with that tag already recorded.
        return entry.Tag != StopAfter;
    }
};

TEST(TiffBlock, VisitsTheEntriesInOrderUntilTheVisitorSaysNo)
{
    fixture::Tiff tiff(true);
    const uint32_t ifd0 = tiff.Directory({tiff.Short(0x0001, {1}), tiff.Short(0x0002, {2}), tiff.Short(0x0003, {3})});
    const std::string bytes = tiff.Bytes();
    TiffBlock block(Data(bytes), bytes.size());
    ASSERT_TRUE(block.ReadHeader(TiffMagic::Checked));

    TagCollector all;
    EXPECT_EQ(block.VisitEntries(ifd0, 3, all).End, TiffEntriesEnd::AllVisited);
    EXPECT_EQ(all.Tags, (std::vector<uint16_t>{1, 2, 3}));

    TagCollector budget;
    budget.StopBefore = 2;
    EXPECT_EQ(block.VisitEntries(ifd0, 3, budget).End, TiffEntriesEnd::Stopped);
    EXPECT_EQ(budget.Tags, (std::vector<uint16_t>{1, 2}));

    TagCollector stop;
    stop.StopAfter = 1;
    EXPECT_EQ(block.VisitEntries(ifd0, 3, stop).End, TiffEntriesEnd::Stopped);
    EXPECT_EQ(stop.Tags, (std::vector<uint16_t>{1}));
}

TEST(TiffBlock, AnEntryCutByTheEndIsNotVisitedAndItsFirstMissingFieldNamed)
{
    fixture::Tiff tiff;
    const uint32_t ifd0 = tiff.Directory({tiff.Short(0x0001, {1}), tiff.Short(0x0002, {2})});
    const std::string bytes = tiff.Bytes();
    const uint64_t second = ifd0 + 2 + 12;
    // Cut inside the tag, the type, the count and the value field.
    const std::pair<uint64_t, uint64_t> cases[] = {{1, 0}, {3, 2}, {7, 4}, {11, 8}};
    for (const auto& [keep, missing] : cases) {
        TiffBlock block(Data(bytes), second + keep);
        ASSERT_TRUE(block.ReadHeader(TiffMagic::Checked));
        TagCollector tags;
        const TiffEntriesWalk walk = block.VisitEntries(ifd0, 2, tags);
        EXPECT_EQ(walk.End, TiffEntriesEnd::Outside) << keep;
        EXPECT_EQ(walk.OutsideAt, second + missing) << keep;
        EXPECT_EQ(tags.Tags, (std::vector<uint16_t>{1})) << keep;
    }
}

TEST(TiffBlock, BytesPastTheStoredOnesUpToTheExtentReadAsZero)
{
    // A big-endian header pointing to a directory at 8 that holds one entry, of which only the tag
    // 0x0112 is stored. With an extent of 64, the missing type, count, value and link read as
    // zero.
    const std::string bytes("MM\0\x2A\0\0\0\x08\0\x01\x01\x12", 12);
    TiffBlock block(Data(bytes), bytes.size(), 64);
    ASSERT_TRUE(block.ReadHeader(TiffMagic::Checked));
    EXPECT_EQ(block.Size(), 64u);
    const std::optional<TiffEntry> entry = block.Entry(8, 0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Tag, 0x0112);
    EXPECT_EQ(entry->Type, 0);
    EXPECT_EQ(block.Link(8, 1), 0u);
    EXPECT_FALSE(block.Entry(8, 5));  // 8 + 2 + 5 * 12 + 12 > 64
    // An extent below the stored size is the stored size; the byte order
    // can be given for a block read without its header.
    TiffBlock shortExtent(Data(bytes), bytes.size(), 4);
    // The extent of 4 is below the 12 stored bytes, so Size gives 12.
    EXPECT_EQ(shortExtent.Size(), bytes.size());
    shortExtent.SetBigEndian(true);
    // After SetBigEndian, bytes 10 and 11 (01 12) read as 0x0112.
    EXPECT_EQ(shortExtent.Get16(10), 0x0112);
}

}  // namespace
