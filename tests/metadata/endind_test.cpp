// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "exif/endind.h"

namespace {

// A reader over bytes it keeps itself (a reader only views its bytes).
struct HeldReader : tEndInd {
    // Bytes is set up before the body runs, so Buffer is taken from the member and not from the
    // moved-from argument. The bytes it views therefore live as long as the reader.
    HeldReader(std::string bytes, bool bigEndian) : Bytes(std::move(bytes))
    {
        Buffer = Bytes;
        BigEndian = bigEndian;
    }
    // Copies are deleted because a copy's Buffer would still refer to the original's Bytes. Reader
    // returns a prvalue, which C++17 builds in place without any copy or move.
    HeldReader(const HeldReader&) = delete;
    HeldReader& operator=(const HeldReader&) = delete;

    std::string Bytes;
};

HeldReader Reader(std::string bytes, bool bigEndian)
{
    return HeldReader(std::move(bytes), bigEndian);
}

TEST(EndInd, ReadsTheTiffMagicInEitherOrder)
{
    // Positions count from 1, so Get16(3) reads bytes 3 and 4. These are 0x00 0x2A in big-endian
    // order and 0x2A 0x00 in little-endian order, and both give 42.
    EXPECT_EQ(Reader(std::string("MM\x00\x2A", 4), true).Get16(3), 42);
    EXPECT_EQ(Reader(std::string("II\x2A\x00", 4), false).Get16(3), 42);
}

TEST(EndInd, SixteenBitValuesAreNeverNegative)
{
    EXPECT_EQ(Reader("\xFF\xFE", true).Get16(1), 65534);
    EXPECT_EQ(Reader("\xFF\xFE", false).Get16(1), 65279);
}

TEST(EndInd, ThirtyTwoBitValuesAreSigned)
{
    EXPECT_EQ(Reader("\xFF\xFF\xFF\xFF", true).Get32(1), -1);
    EXPECT_EQ(Reader("\xFF\xFF\xFF\xFF", false).Get32(1), -1);
    const std::string v("\x00\x00\x01\x00", 4);
    EXPECT_EQ(Reader(v, true).Get32(1), 256);
    EXPECT_EQ(Reader(v, false).Get32(1), 65536);
}

TEST(EndInd, ReadsOutsideTheBufferFail)
{
    // A six-byte buffer has valid 16-bit positions 1 to 5 and valid 32-bit positions 1 to 3. Both
    // ends of the int range must be refused as well.
    const auto r = Reader("ABCDEF", true);
    EXPECT_THROW(r.Get16(6), DecodeFailure);  // the last position
    EXPECT_THROW(r.Get16(0), DecodeFailure);
    EXPECT_THROW(r.Get16(-2147483647 - 1), DecodeFailure);
    for (int pos : {4, 5, 6, 7})
        EXPECT_THROW(r.Get32(pos), DecodeFailure) << pos;
    EXPECT_THROW(r.Get32(2147483647), DecodeFailure);
    EXPECT_NO_THROW(r.Get32(3));
    EXPECT_THROW(tEndInd{}.Get16(1), DecodeFailure);
}

TEST(EndInd, FollowsAByteOrderChangedBetweenReads)
{
    auto r = Reader(std::string("\x01\x02", 2), true);
    EXPECT_EQ(r.Get16(1), 0x0102);
    // BigEndian is read again on each call, so changing it between two reads changes the result.
    r.BigEndian = false;
    EXPECT_EQ(r.Get16(1), 0x0201);
}

}  // namespace
