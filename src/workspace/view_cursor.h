// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture_list.h"

// Where a window that shows one picture of the list at a time stands: the
// picture (by its key, so that a sort or an undo moves it with the picture),
// the steps through the list, numbering the picture and moving on, and which
// pictures are worth reading ahead. A window with two panes keeps a cursor
// for each and names the other pane's picture as the one to pass over.
class ViewCursor {
public:
    // The moves of the view window's keys.
    enum class Move { Next, Previous, First, Last };

    // What NumberThenStep did.
    enum class Numbered {
        Stepped,    // numbered and moved on to the next picture
        Stayed,     // numbered; nothing after it to move on to
        Locked,     // the list is frozen (a copy is under way): nothing changed
        NoPicture,  // the cursor is at no picture of the list
    };

    explicit ViewCursor(PictureList& list) : list_(&list) {}

    // The list index of the picture the cursor is at; none before the first
    // move and once that picture has left the list.
    std::optional<std::size_t> Index() const;
    // The key of the picture the cursor is at, also once it left the list.
    std::optional<uint64_t> Key() const { return key_; }

    // Goes to the picture at index, the last one for an index past the end;
    // returns the index gone to, none for an empty list.
    std::optional<std::size_t> GoTo(std::size_t index);
    // Goes to the picture with this key (one shown after a double click).
    void GoToKey(uint64_t key) { key_ = key; }
    // Where a move leads from here: Next stays on the last picture, Previous
    // on the first; from no picture Next and Previous lead to the first.
    // None for an empty list. pass, when given, is a picture Next and
    // Previous step over (the other pane's).
    std::optional<std::size_t> Target(Move move, std::optional<uint64_t> pass = std::nullopt) const;

    // Gives the picture the cursor is at the number ("1" to "6") as one step
    // of the list's history, then goes to the next picture that is not pass;
    // on the last picture it stays. While the list is frozen nothing
    // changes. Throws std::invalid_argument for another number text.
    Numbered NumberThenStep(const std::string& number, std::optional<uint64_t> pass = std::nullopt);

    // The pictures worth decoding ahead, the likelier first: the next one,
    // then the one before (each passing over pass). None at the ends of the
    // list where there is no such neighbour, none for no picture.
    std::vector<std::size_t> Neighbours(std::optional<uint64_t> pass = std::nullopt) const;

private:
    PictureList* list_;
    std::optional<uint64_t> key_;
};
