// SPDX-License-Identifier: GPL-3.0-or-later
#include "view_cursor.h"

#include <algorithm>

namespace {

// True only when a pass key is given and the picture at index carries it; with no pass, nothing is
// stepped over.
bool Passed(const PictureList& list, std::size_t index, std::optional<uint64_t> pass)
{
    return pass && list.At(index).Key == *pass;
}

}  // namespace

std::optional<std::size_t> ViewCursor::Index() const
{
    if (!key_) {
        return std::nullopt;
    }
    // The index is looked up from the stored key on each call, so the cursor follows its picture
    // when the list is reordered.
    return list_->IndexOfKey(*key_);
}

std::optional<std::size_t> ViewCursor::GoTo(std::size_t index)
{
    if (list_->Count() == 0) {
        return std::nullopt;
    }
    // Clamps past-the-end indexes to the last one: index 10 in a list of 4 goes to 3. The empty
    // check above keeps Count() - 1 from wrapping.
    index = std::min(index, list_->Count() - 1);
    key_ = list_->At(index).Key;
    return index;
}

std::optional<std::size_t> ViewCursor::Target(Move move, std::optional<uint64_t> pass) const
{
    const std::size_t count = list_->Count();
    if (count == 0) {
        return std::nullopt;
    }
    const std::optional<std::size_t> here = Index();
    switch (move) {
    // First and Last ignore pass.
    case Move::First: return 0;
    case Move::Last: return count - 1;
    case Move::Next:
        if (!here) {
            return 0;
        }
        for (std::size_t i = *here + 1; i < count; ++i) {
            if (!Passed(*list_, i, pass)) {
                return i;
            }
        }
        // Nothing after here but passed pictures, or here is last: the target is here itself,
        // which callers read as no move.
        return here;
    case Move::Previous:
        if (!here) {
            return 0;
        }
        // Counts down from here - 1 to 0; the post-decrement test stops at 0 without unsigned
        // wrap. From index 2 it tries 1, then 0.
        for (std::size_t i = *here; i-- > 0;) {
            if (!Passed(*list_, i, pass)) {
                return i;
            }
        }
        return here;
    }
    return here;
}

ViewCursor::Numbered ViewCursor::NumberThenStep(const std::string& number, std::optional<uint64_t> pass)
{
    const std::optional<std::size_t> here = Index();
    if (!here) {
        return Numbered::NoPicture;
    }
    if (list_->Frozen()) {
        return Numbered::Locked;
    }
    list_->SetNumber({*here}, number);
    const std::optional<std::size_t> next = Target(Move::Next, pass);
    // Target equals here on the last picture or when only passed pictures follow, so the number is
    // set but the cursor stays.
    if (!next || *next == *here) {
        return Numbered::Stayed;
    }
    GoTo(*next);
    return Numbered::Stepped;
}

std::vector<std::size_t> ViewCursor::Neighbours(std::optional<uint64_t> pass) const
{
    std::vector<std::size_t> neighbours;
    const std::optional<std::size_t> here = Index();
    if (!here) {
        return neighbours;
    }
    for (Move move : {Move::Next, Move::Previous}) {
        const std::optional<std::size_t> there = Target(move, pass);
        // A target equal to here means no neighbour that way, so it is left out.
        if (there && *there != *here) {
            neighbours.push_back(*there);
        }
    }
    return neighbours;
}
