// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_list.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "list_order.h"

namespace {

bool SameItems(const std::vector<PictureEntry>& a, const std::vector<PictureEntry>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PictureEntry& x, const PictureEntry& y) {
        return x.Key == y.Key && x.Path == y.Path && x.Number == y.Number;
    });
}

bool SameState(const PictureListState& a, const PictureListState& b)
{
    return SameItems(a.Items, b.Items) && a.Strip == b.Strip && a.ColumnDescending[0] == b.ColumnDescending[0] &&
           a.ColumnDescending[1] == b.ColumnDescending[1] && a.SortKey == b.SortKey;
}

bool ByPath(const PictureEntry& a, const PictureEntry& b)
{
    return CompareCaptions(a.Path, b.Path) < 0;
}

// Adds path to a strip kept in CompareStripPaths order; a path held stays once.
void AddToStrip(std::vector<std::string>& strip, const std::string& path)
{
    const auto place =
        std::lower_bound(strip.begin(), strip.end(), path,
                         [](const std::string& held, const std::string& p) { return CompareStripPaths(held, p) < 0; });
    if (place == strip.end() || *place != path) {
        strip.insert(place, path);
    }
}

std::vector<std::string> StripOf(const std::vector<PictureEntry>& items)
{
    std::vector<std::string> strip;
    for (const PictureEntry& item : items) {
        AddToStrip(strip, item.Path);
    }
    return strip;
}

bool IsNumberText(const std::string& number)
{
    return number.size() == 1 && number[0] >= '1' && number[0] <= '6';
}

}  // namespace

std::optional<std::size_t> PictureList::IndexOfPath(const std::string& path) const
{
    for (std::size_t i = 0; i < state_.Items.size(); ++i) {
        if (state_.Items[i].Path == path) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> PictureList::IndexOfKey(uint64_t key) const
{
    for (std::size_t i = 0; i < state_.Items.size(); ++i) {
        if (state_.Items[i].Key == key) {
            return i;
        }
    }
    return std::nullopt;
}

PictureEntry PictureList::NewEntry(std::string path)
{
    return {next_key_++, std::move(path), "1"};
}

void PictureList::Open(const std::vector<std::string>& paths, bool toStrip)
{
    if (paths.empty()) {
        return;
    }
    PictureListState next = state_;
    next.Strip.clear();
    if (next.SortKey != ColumnSortKey(0, false)) {
        // The first added path re-sorts everything by path; from then on each
        // new one only needs its place.
        std::stable_sort(next.Items.begin(), next.Items.end(), ByPath);
        next.SortKey = ColumnSortKey(0, false);
    }
    for (const std::string& path : paths) {
        PictureEntry entry = NewEntry(path);
        // After the last equal path, where a stable sort of the appended item
        // would leave it.
        const auto place = std::upper_bound(next.Items.begin(), next.Items.end(), entry, ByPath);
        next.Items.insert(place, std::move(entry));
        if (toStrip) {
            AddToStrip(next.Strip, path);
        }
    }
    Commit(std::move(next));
}

void PictureList::SetNumber(const std::vector<std::size_t>& indices, const std::string& number)
{
    if (!IsNumberText(number)) {
        throw std::invalid_argument("a picture's number is 1 to 6, not \"" + number + "\"");
    }
    Step step;
    step.NumberAfter = number;
    for (std::size_t index : indices) {
        if (index >= state_.Items.size()) {
            throw std::invalid_argument("no picture at index " + std::to_string(index));
        }
        const std::string& before = state_.Items[index].Number;
        if (before != number && std::find(step.Indices.begin(), step.Indices.end(), index) == step.Indices.end()) {
            step.Indices.push_back(index);
            step.NumbersBefore.push_back(before);
        }
    }
    if (frozen_ || step.Indices.empty()) {
        return;
    }
    for (std::size_t index : step.Indices) {
        state_.Items[index].Number = number;
    }
    PictureListChange change{true, step.Indices};
    Record(std::move(step));
    Notify(change);
}

void PictureList::SortByColumn(int column)
{
    if (column < 0 || column > 1) {
        return;
    }
    PictureListState next = state_;
    const int key = ColumnSortKey(column, next.ColumnDescending[column]);
    std::stable_sort(next.Items.begin(), next.Items.end(), [key](const PictureEntry& a, const PictureEntry& b) {
        return CompareByColumn({&a.Path, {&a.Number, 1}}, {&b.Path, {&b.Number, 1}}, key) < 0;
    });
    next.ColumnDescending[column] = !next.ColumnDescending[column];
    next.SortKey = key;
    Commit(std::move(next));
}

void PictureList::ClearAll()
{
    PictureListState next = state_;
    next.Items.clear();
    next.Strip.clear();
    next.SortKey = ColumnSortKey(0, false);
    Commit(std::move(next));
}

void PictureList::AddAllToStrip()
{
    PictureListState next = state_;
    for (const PictureEntry& item : next.Items) {
        AddToStrip(next.Strip, item.Path);
    }
    Commit(std::move(next));
}

void PictureList::ShowAllInStrip()
{
    std::vector<std::string> strip = StripOf(state_.Items);
    if (strip == state_.Strip) {
        return;
    }
    state_.Strip = std::move(strip);
    Notify({});
}

void PictureList::Reset(PictureListState state)
{
    for (PictureEntry& item : state.Items) {
        item.Key = next_key_++;
    }
    state_ = std::move(state);
    undo_.clear();
    redo_.clear();
    Notify({});
}

void PictureList::Commit(PictureListState state)
{
    if (frozen_ || SameState(state, state_)) {
        return;
    }
    Step step;
    step.Before = std::exchange(state_, std::move(state));
    step.After = state_;
    Record(std::move(step));
    Notify({});
}

void PictureList::Record(Step step)
{
    undo_.push_back(std::move(step));
    redo_.clear();
}

bool PictureList::Undo()
{
    return Replay(undo_, redo_, false);
}

bool PictureList::Redo()
{
    return Replay(redo_, undo_, true);
}

bool PictureList::Replay(std::vector<Step>& from, std::vector<Step>& to, bool forward)
{
    if (frozen_ || from.empty()) {
        return false;
    }
    Step step = std::move(from.back());
    from.pop_back();
    PictureListChange change;
    if (const std::optional<PictureListState>& whole = forward ? step.After : step.Before) {
        state_ = *whole;
    } else {
        for (std::size_t i = 0; i < step.Indices.size(); ++i) {
            state_.Items[step.Indices[i]].Number = forward ? step.NumberAfter : step.NumbersBefore[i];
        }
        change = {true, step.Indices};
    }
    to.push_back(std::move(step));
    Notify(change);
    return true;
}

int PictureList::Subscribe(Observer observer)
{
    observers_.emplace_back(next_handle_, std::move(observer));
    return next_handle_++;
}

void PictureList::Unsubscribe(int handle)
{
    std::erase_if(observers_, [handle](const auto& entry) { return entry.first == handle; });
}

void PictureList::Notify(const PictureListChange& change)
{
    // A copy: an observer may subscribe or unsubscribe while it is told.
    const auto observers = observers_;
    for (const auto& [handle, observer] : observers) {
        observer(change);
    }
}
