// SPDX-License-Identifier: GPL-3.0-or-later
#include "view_cursor.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Move = ViewCursor::Move;
using Indices = std::vector<std::size_t>;

// Gathers each entry's Number in list order, so one comparison checks the numbering of the whole
// list.
std::vector<std::string> Numbers(const PictureList& list)
{
    std::vector<std::string> numbers;
    for (const PictureEntry& item : list.Items()) {
        numbers.push_back(item.Number);
    }
    return numbers;
}

TEST(ViewCursor, NumberWhileFrozenChangesNothingAndStays)
{
    PictureList list;
    list.Open({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}, false);
    ViewCursor cursor(list);
    ASSERT_EQ(cursor.GoTo(0), 0u);
    list.SetFrozen(true);
    // While frozen the call reports Locked and leaves the cursor, the numbers and the undo steps
    // as they were.
    EXPECT_EQ(cursor.NumberThenStep("4"), ViewCursor::Numbered::Locked);
    EXPECT_EQ(cursor.Index(), 0u);
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(list.UndoSteps(), 1u);  // the Open only
    list.SetFrozen(false);
    // Once unfrozen, the same number goes on picture 0 and the cursor steps to picture 1.
    EXPECT_EQ(cursor.NumberThenStep("4"), ViewCursor::Numbered::Stepped);
    EXPECT_EQ(cursor.Index(), 1u);
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"4", "1", "1"}));
}

TEST(ViewCursor, NumberOnTheLastPictureNumbersAndStays)
{
    PictureList list;
    list.Open({"/p/a.jpg", "/p/b.jpg"}, false);
    ViewCursor cursor(list);
    cursor.GoTo(99);  // past the end: the last one
    ASSERT_EQ(cursor.Index(), 1u);
    // There is no picture after index 1, so the number is written, the cursor stays put and the
    // result is Stayed.
    EXPECT_EQ(cursor.NumberThenStep("6"), ViewCursor::Numbered::Stayed);
    EXPECT_EQ(cursor.Index(), 1u);
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"1", "6"}));
    // Undo takes the number back; the cursor stays with its picture.
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(cursor.Index(), 1u);
    EXPECT_THROW(cursor.NumberThenStep("7"), std::invalid_argument);
}

TEST(ViewCursor, NumberWithoutAPictureDoesNothing)
{
    PictureList list;
    list.Open({"/p/a.jpg"}, false);
    ViewCursor cursor(list);
    // The cursor has not been placed yet, so it has no picture; after ClearAll its index is
    // nullopt and the answer is the same.
    EXPECT_EQ(cursor.NumberThenStep("2"), ViewCursor::Numbered::NoPicture);
    cursor.GoTo(0);
    list.ClearAll();
    EXPECT_EQ(cursor.Index(), std::nullopt);
    EXPECT_EQ(cursor.NumberThenStep("2"), ViewCursor::Numbered::NoPicture);
    EXPECT_EQ(cursor.Neighbours(), Indices{});
}

TEST(ViewCursor, ReadsAheadTheNextThenThePreviousAndNothingPastTheEnds)
{
    PictureList list;
    list.Open({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg"}, false);
    ViewCursor cursor(list);
    EXPECT_EQ(cursor.Neighbours(), Indices{});
    cursor.GoTo(0);
    // At the first of four only the next exists; at index 2 the next, 3, comes before the
    // previous, 1.
    EXPECT_EQ(cursor.Neighbours(), Indices{1});
    cursor.GoTo(2);
    EXPECT_EQ(cursor.Neighbours(), (Indices{3, 1}));
    cursor.GoTo(3);
    EXPECT_EQ(cursor.Neighbours(), Indices{2});
    // Passing over the other pane's picture.
    const uint64_t second = list.At(2).Key;
    cursor.GoTo(1);
    // The key at index 2 is skipped: from 1 the next is 3, then the previous 0; from 3 only 1 is
    // left.
    EXPECT_EQ(cursor.Neighbours(second), (Indices{3, 0}));
    cursor.GoTo(3);
    EXPECT_EQ(cursor.Neighbours(second), Indices{1});

    PictureList one;
    one.Open({"/p/only.jpg"}, false);
    ViewCursor alone(one);
    alone.GoTo(0);
    EXPECT_EQ(alone.Neighbours(), Indices{});
}

TEST(ViewCursor, MovesStopAtTheEndsAndFollowThePictureThroughASort)
{
    PictureList list;
    list.Open({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}, false);
    ViewCursor cursor(list);
    // With no picture, Next and Previous both target index 0; once placed, moves stop at the ends
    // and do not wrap.
    EXPECT_EQ(cursor.Target(Move::Next), 0u);  // from no picture, the first
    EXPECT_EQ(cursor.Target(Move::Previous), 0u);
    cursor.GoTo(0);
    EXPECT_EQ(cursor.Target(Move::Previous), 0u);
    EXPECT_EQ(cursor.Target(Move::Next), 1u);
    EXPECT_EQ(cursor.Target(Move::Last), 2u);
    cursor.GoTo(2);
    EXPECT_EQ(cursor.Target(Move::Next), 2u);
    EXPECT_EQ(cursor.Target(Move::First), 0u);
    // Next passing over the last picture has nowhere to go.
    cursor.GoTo(1);
    // Next from 1 would reach 2, but that key is passed over and nothing lies beyond it, so the
    // target is 1; the numbering below stays for the same reason.
    EXPECT_EQ(cursor.Target(Move::Next, list.At(2).Key), 1u);
    EXPECT_EQ(cursor.NumberThenStep("3", list.At(2).Key), ViewCursor::Numbered::Stayed);
    list.SortByColumn(0);  // ascending as it stands
    list.SortByColumn(0);  // descending: c, b, a
    // The cursor was on b at index 1, and b is at index 1 again in c, b, a.
    EXPECT_EQ(cursor.Index(), 1u);
    cursor.GoTo(0);
    EXPECT_EQ(list.At(*cursor.Index()).Path, "/p/c.jpg");

    PictureList empty;
    ViewCursor nowhere(empty);
    // An empty list gives no index for GoTo or for any move.
    EXPECT_EQ(nowhere.GoTo(0), std::nullopt);
    EXPECT_EQ(nowhere.Target(Move::Last), std::nullopt);
}

}  // namespace
