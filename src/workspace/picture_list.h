// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One picture of the list: its path as the file system's bytes and its
// number text, "1" to "6". Key names the picture for as long as it is listed
// (a file opened twice is two pictures with two keys); undo and redo bring a
// picture back under its key.
struct PictureEntry {
    uint64_t Key = 0;
    std::string Path;
    std::string Number;
};

// Everything of the list that a change can alter, and that undo brings back.
struct PictureListState {
    std::vector<PictureEntry> Items;  // in list order
    // The strip's pictures: sorted by CompareStripPaths, each path once. They
    // follow the list only through Open, ClearAll, AddAllToStrip and
    // ShowAllInStrip.
    std::vector<std::string> Strip;
    // Sort direction of each column ("Name", "Number") for its next sort.
    bool ColumnDescending[2] = {false, false};
    // The key of the sort the items stand in (ColumnSortKey): 1, ascending by
    // path, after every Open.
    int SortKey = 1;
};

// What a change did, for those who show the list.
struct PictureListChange {
    // Only the numbers of Indices changed: the items, their order and the
    // strip are as before. Otherwise anything may have changed.
    bool NumbersOnly = false;
    std::vector<std::size_t> Indices;
};

// The picture list with its numbers, the strip's pictures and the history of
// changes. Every change made through it is one undo step (a call that
// changes nothing makes none); Undo and Redo step through the history, which
// lasts as long as the object. Observers hear of every change, undo and redo
// included, after it is made.
class PictureList {
public:
    using Observer = std::function<void(const PictureListChange&)>;

    PictureList() = default;
    PictureList(const PictureList&) = delete;
    PictureList& operator=(const PictureList&) = delete;

    const PictureListState& State() const { return state_; }
    const std::vector<PictureEntry>& Items() const { return state_.Items; }
    std::size_t Count() const { return state_.Items.size(); }
    // The item at index, in list order; index must be below Count().
    const PictureEntry& At(std::size_t index) const { return state_.Items.at(index); }
    // The index of the first item with this path or this key; none when no
    // item has it.
    std::optional<std::size_t> IndexOfPath(const std::string& path) const;
    std::optional<std::size_t> IndexOfKey(uint64_t key) const;
    const std::vector<std::string>& StripPaths() const { return state_.Strip; }

    // Open: the strip is emptied; each path is added with the number "1" and
    // the list re-sorted ascending by path after each (equal paths keep the
    // order they came in); with toStrip each path also goes to the strip.
    // An empty list of paths changes nothing (a cancelled dialog).
    void Open(const std::vector<std::string>& paths, bool toStrip);
    // Gives the items at these indices (list order) the number, "1" to "6";
    // throws std::invalid_argument for any other text or an index out of range.
    void SetNumber(const std::vector<std::size_t>& indices, const std::string& number);
    // Sorts by column 0 ("Name") or 1 ("Number") in the column's next
    // direction, then turns that direction round. Equal items keep their
    // order. Other columns change nothing.
    void SortByColumn(int column);
    // Empties the list and the strip; the sort directions stay.
    void ClearAll();
    // Adds every listed path to the strip, which keeps what it held.
    void AddAllToStrip();
    // The strip holds exactly the listed paths. Not a step of the history:
    // it follows a view setting, not the list.
    void ShowAllInStrip();

    // Replaces the whole state, as at start from a remembered list: the
    // history starts afresh. Keys are given anew.
    void Reset(PictureListState state);

    // While frozen (a copy is taking its pictures from the list), the steps
    // of the history change nothing: Open, SetNumber (after checking its
    // arguments), SortByColumn, ClearAll, AddAllToStrip, Undo and Redo.
    void SetFrozen(bool frozen) { frozen_ = frozen; }
    bool Frozen() const { return frozen_; }

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Takes back the last step / makes the last step taken back again;
    // false when there is none.
    bool Undo();
    bool Redo();

    // Returns a handle for Unsubscribe.
    int Subscribe(Observer observer);
    void Unsubscribe(int handle);

private:
    // A step of the history: a numbering keeps only what it changed, any
    // other step the whole state before and after.
    struct Step {
        std::vector<std::size_t> Indices;
        std::vector<std::string> NumbersBefore;
        std::string NumberAfter;
        std::optional<PictureListState> Before;
        std::optional<PictureListState> After;
    };

    // Makes state the current one as a step of the history, if it differs.
    void Commit(PictureListState state);
    void Record(Step step);
    // Takes the last step of from back (forward false) or again (true) and
    // moves it to to.
    bool Replay(std::vector<Step>& from, std::vector<Step>& to, bool forward);
    void Notify(const PictureListChange& change);
    PictureEntry NewEntry(std::string path);

    PictureListState state_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    uint64_t next_key_ = 1;
    std::vector<std::pair<int, Observer>> observers_;
    int next_handle_ = 1;
    bool frozen_ = false;
};
