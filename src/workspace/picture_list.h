// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "companions.h"
#include "list_order.h"

// One picture of the list: its path as the file system's bytes and its
// number text, "1" to "6". Key names the picture for as long as it is listed
// (a file opened twice is two pictures with two keys); undo and redo bring a
// picture back under its key.
struct PictureEntry {
    PictureEntry() = default;
    PictureEntry(uint64_t key, std::string path, std::string number, std::shared_ptr<const PathSortKey> order = {})
        : Key(key), Path(std::move(path)), Number(std::move(number)), Order(std::move(order))
    {}

    uint64_t Key = 0;
    std::string Path;
    std::string Number;
    // The path's place in the list's and the strip's orders, made once when
    // the list takes the picture in; an entry made elsewhere has none (the
    // list makes it).
    std::shared_ptr<const PathSortKey> Order;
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
    // Only the items' order changed (a sort, its undo or redo): the same
    // pictures with the same numbers, the strip as before.
    bool OrderOnly = false;
};

// The picture list with its numbers, the strip's pictures and the history of
// changes. Every change made through it is one undo step (a call that
// changes nothing makes none); Undo and Redo step through the history. A step
// keeps only what it changed: the numbers it replaced, the order it left, the
// pictures it added or removed, the strip it replaced. The history holds at
// most kHistoryBudget bytes of steps; the oldest go first (the latest step
// stays whatever its size). Observers hear of every change, undo and redo
// included, after it is made.
//
// Each path's sort key is made once, as the picture comes in; lookups by
// path and key go through hash maps made again after a change.
class PictureList {
public:
    using Observer = std::function<void(const PictureListChange&)>;

    // What the history may hold: the steps' own bytes (indices, orders,
    // pictures and paths kept for undo and redo), 32 MiB.
    static constexpr std::size_t kHistoryBudget = std::size_t{32} << 20;

    explicit PictureList(std::size_t historyBudget = kHistoryBudget);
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
    // Whether some path is listed more than once (a second Open of it).
    bool HasRepeatedPaths() const;
    const std::vector<std::string>& StripPaths() const { return state_.Strip; }
    // The sort key of a listed path (the one its first item carries), made
    // anew for a path not listed.
    std::shared_ptr<const PathSortKey> SortKeyOf(const std::string& path) const;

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

    // Whether a camera RAW file lies beside the picture at path (its
    // companion in a copy). Each folder is listed once and kept until the
    // next Open or ClearAll; the RAW file itself is never read.
    bool HasRawCompanion(const std::string& path) const { return companions_.HasRaw(path); }

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // The steps that can be taken back, and the bytes the whole history holds.
    std::size_t UndoSteps() const { return undo_.size(); }
    std::size_t HistoryBytes() const { return historyBytes_; }
    // Takes back the last step / makes the last step taken back again;
    // false when there is none.
    bool Undo();
    bool Redo();

    // Returns a handle for Unsubscribe.
    int Subscribe(Observer observer);
    void Unsubscribe(int handle);

private:
    // A step of the history, by difference. Going forward: the items are
    // put in Order (new item i is old item Order[i]), then the Entries are
    // put in at Positions (Adds) or the items at Positions removed, then the
    // Numbers set; the strip and the sort state become the After ones. Going
    // back does the opposite in the opposite order.
    struct Step {
        std::vector<uint32_t> Order;
        bool Adds = false;
        std::vector<uint32_t> Positions;  // ascending, in the longer list
        std::vector<PictureEntry> Entries;
        std::vector<uint32_t> Numbered;
        std::vector<std::string> NumbersBefore;
        std::string NumberAfter;
        bool StripChanged = false;
        std::vector<std::string> StripBefore;
        std::vector<std::string> StripAfter;
        bool DescendingBefore[2] = {false, false};
        bool DescendingAfter[2] = {false, false};
        int SortKeyBefore = 1;
        int SortKeyAfter = 1;
        std::size_t Bytes = 0;  // what it holds, for the history's budget
    };

    // A step begun on the current state: the sort state before and after
    // taken as it is now.
    Step BeginStep() const;
    // Makes the step, already applied to state_, the last of the history
    // and tells the observers; a step that changed nothing is dropped.
    void Finish(Step step, const PictureListChange& change);
    void Record(Step step);
    // Moves the pictures a step adds or removes between the step and the list.
    void Apply(Step& step, bool forward);
    // Takes the last step of from back (forward false) or again (true) and
    // moves it to to.
    bool Replay(std::vector<Step>& from, std::vector<Step>& to, bool forward);
    void Notify(const PictureListChange& change);
    PictureEntry NewEntry(std::string path);
    // The strip's paths merged with paths (each once, in strip order).
    std::vector<std::string> StripWith(const std::vector<std::string>& strip,
                                       const std::vector<std::string>& paths) const;
    void IndexItems() const;

    PictureListState state_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    std::size_t historyBudget_;
    std::size_t historyBytes_ = 0;
    uint64_t nextKey_ = 1;
    std::vector<std::pair<int, Observer>> observers_;
    int nextHandle_ = 1;
    bool frozen_ = false;
    mutable CompanionIndex companions_;
    // Made again on the first lookup after a change.
    mutable bool indexed_ = false;
    // Whether a path is listed twice: known until pictures come or go (a
    // change of order leaves it as it is).
    mutable bool repeatsKnown_ = false;
    mutable bool repeats_ = false;
    // The paths are views of the items' own.
    mutable std::unordered_map<std::string_view, std::size_t> byPath_;
    mutable std::unordered_map<uint64_t, std::size_t> byKey_;
};
