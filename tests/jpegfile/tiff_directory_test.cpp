// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>

#include "../metadata/exif_fixture.h"
#include "tiff_directory.h"

namespace {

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
        EXPECT_EQ(orientation->ValueAt, ifd0 + 2 + 8u);
        EXPECT_EQ(block.Entry(ifd0, 1)->Value, 1234u);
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
    EXPECT_FALSE(block.Entry(UINT32_MAX, 0));
    EXPECT_FALSE(block.Entry(ifd0, UINT32_MAX));
    EXPECT_EQ(block.Get32(cut - 2), 0u);
}

TEST(TiffBlock, MagicNumberCheckedOrIgnored)
{
    const std::string wrongMagic("II\x2B\0\x08\0\0\0", 8);
    TiffBlock block(Data(wrongMagic), wrongMagic.size());
    EXPECT_FALSE(block.ReadHeader(TiffMagic::Checked));
    EXPECT_TRUE(block.ReadHeader(TiffMagic::Ignored));
    const std::string noOrder("IM\x2A\0\x08\0\0\0", 8);
    EXPECT_FALSE(TiffBlock(Data(noOrder), noOrder.size()).ReadHeader(TiffMagic::Ignored));
    EXPECT_FALSE(TiffBlock(Data(wrongMagic), 7).ReadHeader(TiffMagic::Ignored));
}

}  // namespace
