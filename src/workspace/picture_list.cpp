// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_list.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace {

bool IsNumberText(const std::string& number)
{
    // Only a single character from '1' to '6' passes; "0", "7", "12" and "" are all refused.
    return number.size() == 1 && number[0] >= '1' && number[0] <= '6';
}

// The heap bytes a string holds beyond its own object (none while short).
std::size_t HeapBytes(const std::string& text)
{
    // A capacity of 15 or less is counted as held inside the string object. For example, capacity
    // 31 counts 32 bytes, including the terminating byte.
    return text.capacity() > 15 ? text.capacity() + 1 : 0;
}

std::size_t EntryBytes(const PictureEntry& entry)
{
    // The PathSortKey is counted in full for every entry that holds it, even when several entries
    // share it.
    std::size_t bytes = sizeof(PictureEntry) + HeapBytes(entry.Path) + HeapBytes(entry.Number);
    if (entry.Order) {
        bytes += sizeof(PathSortKey) + entry.Order->Bytes();
    }
    return bytes;
}

std::size_t PathsBytes(const std::vector<std::string>& paths)
{
    std::size_t bytes = paths.capacity() * sizeof(std::string);
    for (const std::string& path : paths) {
        bytes += HeapBytes(path);
    }
    return bytes;
}

bool IsIdentity(const std::vector<uint32_t>& order)
{
    // An empty order counts as the identity. Callers use this to skip recording a sort that moved
    // nothing.
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] != i) {
            return false;
        }
    }
    return true;
}

// items put in order: item i becomes the old item order[i].
void Permute(std::vector<PictureEntry>& items, const std::vector<uint32_t>& order)
{
    std::vector<PictureEntry> sorted;
    sorted.reserve(items.size());
    // order must hold each old index exactly once. For example, order {2,0,1} gives old items 2,
    // 0, 1 in that sequence.
    for (uint32_t from : order) {
        sorted.push_back(std::move(items[from]));
    }
    items = std::move(sorted);
}

void Unpermute(std::vector<PictureEntry>& items, const std::vector<uint32_t>& order)
{
    std::vector<PictureEntry> before(items.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // This is the inverse of Permute. With order {2,0,1}, item 0 goes back to place 2, item 1
        // to place 0 and item 2 to place 1.
        before[order[i]] = std::move(items[i]);
    }
    items = std::move(before);
}

// Puts entries in at positions (ascending, counted in the longer list).
void InsertAt(std::vector<PictureEntry>& items, const std::vector<uint32_t>& positions,
              std::vector<PictureEntry>& entries)
{
    std::vector<PictureEntry> merged;
    merged.reserve(items.size() + entries.size());
    std::size_t old = 0;
    std::size_t added = 0;
    // Positions count in the merged list. For example, items {A,B}, entries {X,Y} and positions
    // {0,2} give X, A, Y, B.
    for (std::size_t at = 0; at < items.size() + entries.size(); ++at) {
        if (added < positions.size() && positions[added] == at) {
            merged.push_back(std::move(entries[added++]));
        } else {
            merged.push_back(std::move(items[old++]));
        }
    }
    items = std::move(merged);
    entries.clear();
}

// Takes the items at positions (ascending) out into entries.
void RemoveAt(std::vector<PictureEntry>& items, const std::vector<uint32_t>& positions,
              std::vector<PictureEntry>& entries)
{
    entries.clear();
    entries.reserve(positions.size());
    std::vector<PictureEntry> kept;
    // std::min keeps the subtraction from wrapping when there are more positions than items.
    kept.reserve(items.size() - std::min(items.size(), positions.size()));
    std::size_t removed = 0;
    // This mirrors InsertAt. Taking positions {0,2} out of X, A, Y, B leaves A, B and puts X, Y
    // into entries, which exactly undoes the InsertAt example.
    for (std::size_t at = 0; at < items.size(); ++at) {
        if (removed < positions.size() && positions[removed] == at) {
            entries.push_back(std::move(items[at]));
            ++removed;
        } else {
            kept.push_back(std::move(items[at]));
        }
    }
    items = std::move(kept);
}

bool CaptionBefore(const PictureEntry& a, const PictureEntry& b)
{
    // The bytes of Caption() order as CompareCaptions does. Both entries must hold an Order, as
    // NewEntry and Reset guarantee.
    return a.Order->Caption() < b.Order->Caption();
}

}  // namespace

PictureList::PictureList(std::size_t historyBudget) : historyBudget_(historyBudget) {}

void PictureList::IndexItems() const
{
    // The index is rebuilt lazily: every change that moves items or changes their count clears
    // indexed_.
    if (indexed_) {
        return;
    }
    byPath_.clear();
    byKey_.clear();
    byPath_.reserve(state_.Items.size());
    byKey_.reserve(state_.Items.size());
    repeats_ = false;
    for (std::size_t i = 0; i < state_.Items.size(); ++i) {
        // The first item of a path wins.
        repeats_ = !byPath_.emplace(state_.Items[i].Path, i).second || repeats_;
        // Keys come from nextKey_ in NewEntry and Reset, so each key maps to one item.
        byKey_.emplace(state_.Items[i].Key, i);
    }
    indexed_ = true;
    repeatsKnown_ = true;
}

bool PictureList::HasRepeatedPaths() const
{
    if (!repeatsKnown_) {
        // Clearing indexed_ forces a rebuild, because IndexItems is the only place repeats_ is
        // worked out.
        indexed_ = false;
        IndexItems();
    }
    return repeats_;
}

std::optional<std::size_t> PictureList::IndexOfPath(const std::string& path) const
{
    IndexItems();
    const auto found = byPath_.find(path);
    return found != byPath_.end() ? std::optional<std::size_t>(found->second) : std::nullopt;
}

std::optional<std::size_t> PictureList::IndexOfKey(uint64_t key) const
{
    IndexItems();
    const auto found = byKey_.find(key);
    return found != byKey_.end() ? std::optional<std::size_t>(found->second) : std::nullopt;
}

std::shared_ptr<const PathSortKey> PictureList::SortKeyOf(const std::string& path) const
{
    // A path already listed lends its key, so equal paths share one key and no collation is
    // repeated. Otherwise a new key is made under the current LC_COLLATE.
    if (const std::optional<std::size_t> index = IndexOfPath(path); index && state_.Items[*index].Order) {
        return state_.Items[*index].Order;
    }
    return std::make_shared<const PathSortKey>(path);
}

PictureEntry PictureList::NewEntry(std::string path)
{
    std::shared_ptr<const PathSortKey> order = SortKeyOf(path);
    // Each new entry gets a fresh key and the number "1".
    return {nextKey_++, std::move(path), "1", std::move(order)};
}

std::vector<std::string> PictureList::StripWith(const std::vector<std::string>& strip,
                                                const std::vector<std::string>& paths) const
{
    std::unordered_set<std::string_view> seen;
    std::vector<std::pair<std::shared_ptr<const PathSortKey>, const std::string*>> keyed;
    // Paths already in strip come first, and only the first copy of each path is kept. The views
    // and pointers point into both argument vectors, which outlive this call.
    for (const auto* from : {&strip, &paths}) {
        for (const std::string& path : *from) {
            if (seen.insert(path).second) {
                keyed.emplace_back(SortKeyOf(path), &path);
            }
        }
    }
    // An unstable sort is enough here: duplicates were dropped, and different paths never have
    // equal Strip() keys, so there are no ties. For example, strip {"b"} with paths {"a","b"}
    // gives "a", "b".
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return a.first->Strip() < b.first->Strip(); });
    std::vector<std::string> result;
    result.reserve(keyed.size());
    for (const auto& [key, path] : keyed) {
        result.push_back(*path);
    }
    return result;
}

PictureList::Step PictureList::BeginStep() const
{
    Step step;
    for (int c = 0; c < 2; ++c) {
        // Before and after both start as the current sort state. Commands change only the after
        // values, so Finish can tell whether anything changed.
        step.DescendingBefore[c] = step.DescendingAfter[c] = state_.ColumnDescending[c];
    }
    step.SortKeyBefore = step.SortKeyAfter = state_.SortKey;
    return step;
}

void PictureList::Open(const std::vector<std::string>& paths, bool toStrip)
{
    if (paths.empty() || frozen_) {
        return;
    }
    companions_.Forget();
    Step step = BeginStep();
    std::vector<PictureEntry>& items = state_.Items;
    // When the list is not already ascending by caption, the whole list is sorted first. The
    // permutation is kept in the step, so undo restores the former order before the additions are
    // taken out.
    if (state_.SortKey != ColumnSortKey(0, false)) {
        // Every added path re-sorts the list by path: once here, then each
        // new one only needs its place.
        std::vector<uint32_t> order(items.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&items](uint32_t a, uint32_t b) { return CaptionBefore(items[a], items[b]); });
        if (!IsIdentity(order)) {
            Permute(items, order);
            step.Order = std::move(order);
            indexed_ = false;
        }
    }
    std::vector<PictureEntry> added;
    added.reserve(paths.size());
    for (const std::string& path : paths) {
        added.push_back(NewEntry(path));
    }
    // Each new item after the last equal path, where a stable sort of it
    // appended would leave it: old items first among equals, the new ones in
    // the order they came.
    std::stable_sort(added.begin(), added.end(), CaptionBefore);
    std::vector<PictureEntry> merged;
    merged.reserve(items.size() + added.size());
    step.Adds = true;
    step.Positions.reserve(added.size());
    auto old = items.begin();
    for (PictureEntry& entry : added) {
        // Old items that do not sort after the new entry go first. For example, old {a,c} with
        // added {b,c} gives a, b, c(old), c(new), with Positions {1,3}.
        while (old != items.end() && !CaptionBefore(entry, *old)) {
            merged.push_back(std::move(*old++));
        }
        // Positions are indices in the merged list, ascending, as InsertAt and RemoveAt expect for
        // undo and redo.
        step.Positions.push_back(static_cast<uint32_t>(merged.size()));
        merged.push_back(std::move(entry));
    }
    std::move(old, items.end(), std::back_inserter(merged));
    items = std::move(merged);
    indexed_ = false;
    repeatsKnown_ = false;

    // The strip is replaced, not extended: it becomes the opened paths alone when toStrip is set,
    // and is emptied otherwise.
    std::vector<std::string> strip = toStrip ? StripWith({}, paths) : std::vector<std::string>{};
    if (strip != state_.Strip) {
        step.StripChanged = true;
        step.StripBefore = std::move(state_.Strip);
        step.StripAfter = strip;
        state_.Strip = std::move(strip);
    }
    // The list is now ascending by caption, so key 1 is recorded whatever key was in effect
    // before.
    state_.SortKey = step.SortKeyAfter = ColumnSortKey(0, false);
    Finish(std::move(step), {});
}

void PictureList::SetNumber(const std::vector<std::size_t>& indices, const std::string& number)
{
    // Validation comes before any change, so a bad number leaves the list as it was.
    if (!IsNumberText(number)) {
        throw std::invalid_argument("a picture's number is 1 to 6, not \"" + number + "\"");
    }
    Step step = BeginStep();
    step.NumberAfter = number;
    // An index given twice, or an item that already has the number, is not recorded. Undo then
    // restores only the items that really changed.
    std::vector<bool> seen(state_.Items.size());
    PictureListChange change{true, {}};
    for (std::size_t index : indices) {
        // Every index is checked before anything is assigned, so an out-of-range index changes
        // nothing. This check runs even when the list is frozen.
        if (index >= state_.Items.size()) {
            throw std::invalid_argument("no picture at index " + std::to_string(index));
        }
        const std::string& before = state_.Items[index].Number;
        if (before != number && !seen[index]) {
            seen[index] = true;
            step.Numbered.push_back(static_cast<uint32_t>(index));
            step.NumbersBefore.push_back(before);
            change.Indices.push_back(index);
        }
    }
    if (frozen_ || step.Numbered.empty()) {
        return;
    }
    for (uint32_t index : step.Numbered) {
        state_.Items[index].Number = number;
    }
    Finish(std::move(step), change);
}

void PictureList::SortByColumn(int column)
{
    if (column < 0 || column > 1 || frozen_) {
        return;
    }
    Step step = BeginStep();
    const std::vector<PictureEntry>& items = state_.Items;
    // ColumnDescending holds the direction the next click sorts in; it is flipped after sorting,
    // so clicks alternate.
    const bool descending = state_.ColumnDescending[column];
    std::vector<uint32_t> order(items.size());
    std::iota(order.begin(), order.end(), 0u);
    if (column == 0) {
        std::stable_sort(order.begin(), order.end(), [&items, descending](uint32_t a, uint32_t b) {
            return descending ? CaptionBefore(items[b], items[a]) : CaptionBefore(items[a], items[b]);
        });
    } else {
        // The few number texts ranked once by the caption comparison.
        std::map<std::string, int> rank;
        for (const PictureEntry& item : items) {
            rank.emplace(item.Number, 0);
        }
        std::vector<std::string> texts;
        for (const auto& [text, unused] : rank) {
            texts.push_back(text);
        }
        std::stable_sort(texts.begin(), texts.end(),
                         [](const std::string& a, const std::string& b) { return CompareCaptions(a, b) < 0; });
        for (std::size_t i = 0; i < texts.size(); ++i) {
            rank[texts[i]] = static_cast<int>(i);
        }
        std::vector<int> ranks(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            ranks[i] = rank[items[i].Number];
        }
        // The sort is stable, so items with equal numbers keep their current relative order in
        // either direction.
        std::stable_sort(order.begin(), order.end(), [&ranks, descending](uint32_t a, uint32_t b) {
            return descending ? ranks[b] < ranks[a] : ranks[a] < ranks[b];
        });
    }
    if (!IsIdentity(order)) {
        Permute(state_.Items, order);
        step.Order = std::move(order);
        indexed_ = false;
    }
    state_.ColumnDescending[column] = step.DescendingAfter[column] = !descending;
    // The key records the direction actually used for this sort, not the flipped value stored for
    // the next click.
    state_.SortKey = step.SortKeyAfter = ColumnSortKey(column, descending);
    PictureListChange change;
    change.OrderOnly = true;
    Finish(std::move(step), change);
}

void PictureList::ClearAll()
{
    if (frozen_) {
        return;
    }
    companions_.Forget();
    Step step = BeginStep();
    if (!state_.Items.empty()) {
        // All entries move into the step with positions 0 to n-1, which InsertAt uses to put every
        // one back on undo.
        step.Positions.resize(state_.Items.size());
        std::iota(step.Positions.begin(), step.Positions.end(), 0u);
        step.Entries = std::move(state_.Items);
        // The moved-from vector is cleared so the list is certainly empty.
        state_.Items.clear();
        indexed_ = false;
        repeatsKnown_ = false;
    }
    if (!state_.Strip.empty()) {
        step.StripChanged = true;
        step.StripBefore = std::move(state_.Strip);
        state_.Strip.clear();
    }
    // When the list and strip were already empty and the sort state did not change, Finish records
    // nothing.
    state_.SortKey = step.SortKeyAfter = ColumnSortKey(0, false);
    Finish(std::move(step), {});
}

void PictureList::AddAllToStrip()
{
    if (frozen_) {
        return;
    }
    Step step = BeginStep();
    std::vector<std::string> paths;
    paths.reserve(state_.Items.size());
    for (const PictureEntry& item : state_.Items) {
        paths.push_back(item.Path);
    }
    // Unlike Open, this keeps the current strip and adds every listed path to it.
    std::vector<std::string> strip = StripWith(state_.Strip, paths);
    if (strip != state_.Strip) {
        step.StripChanged = true;
        step.StripBefore = std::move(state_.Strip);
        step.StripAfter = strip;
        state_.Strip = std::move(strip);
    }
    Finish(std::move(step), {});
}

void PictureList::ShowAllInStrip()
{
    // This rebuilds the strip from the list alone, without recording a step and without checking
    // frozen_, so undo cannot take it back.
    std::vector<std::string> paths;
    paths.reserve(state_.Items.size());
    for (const PictureEntry& item : state_.Items) {
        paths.push_back(item.Path);
    }
    std::vector<std::string> strip = StripWith({}, paths);
    if (strip == state_.Strip) {
        return;
    }
    state_.Strip = std::move(strip);
    Notify({});
}

void PictureList::Reset(PictureListState state)
{
    // Pictures listed twice share their sort key.
    std::unordered_map<std::string_view, std::shared_ptr<const PathSortKey>> keys;
    for (PictureEntry& item : state.Items) {
        // Every item gets a fresh key, so keys never clash with those the list gave out before.
        item.Key = nextKey_++;
        std::shared_ptr<const PathSortKey>& key = keys[item.Path];
        if (!key) {
            key = std::make_shared<const PathSortKey>(item.Path);
        }
        item.Order = key;
    }
    state_ = std::move(state);
    indexed_ = false;
    repeatsKnown_ = false;
    // The history is dropped, because its steps refer to positions in the replaced list.
    undo_.clear();
    redo_.clear();
    historyBytes_ = 0;
    Notify({});
}

void PictureList::Finish(Step step, const PictureListChange& change)
{
    const bool sortStateSame = step.DescendingBefore[0] == step.DescendingAfter[0] &&
                               step.DescendingBefore[1] == step.DescendingAfter[1] &&
                               step.SortKeyBefore == step.SortKeyAfter;
    // A command that changed nothing leaves no step and tells no observer.
    if (step.Order.empty() && step.Positions.empty() && step.Numbered.empty() && !step.StripChanged && sortStateSame) {
        return;
    }
    // Shrinking happens before capacity() is counted, so the account matches what the step really
    // keeps.
    step.Order.shrink_to_fit();
    step.Positions.shrink_to_fit();
    step.Numbered.shrink_to_fit();
    step.NumbersBefore.shrink_to_fit();
    std::size_t bytes = sizeof(Step) + (step.Order.capacity() + step.Positions.capacity() + step.Numbered.capacity()) *
                                           sizeof(uint32_t);
    bytes += step.NumbersBefore.capacity() * sizeof(std::string) + PathsBytes(step.StripBefore) +
             PathsBytes(step.StripAfter);
    // The pictures a step added live in the list until it is taken back,
    // then in the step: counted either way.
    for (std::size_t i = 0; i < step.Positions.size(); ++i) {
        // For additions the entries are still in the list at Positions. For removals they are in
        // step.Entries, in the same order as Positions.
        bytes += EntryBytes(step.Adds ? state_.Items[step.Positions[i]] : step.Entries[i]);
    }
    step.Bytes = bytes;
    Record(std::move(step));
    Notify(change);
}

void PictureList::Record(Step step)
{
    // A new step discards the redo branch, and its bytes leave the account.
    for (const Step& dropped : redo_) {
        historyBytes_ -= dropped.Bytes;
    }
    redo_.clear();
    historyBytes_ += step.Bytes;
    undo_.push_back(std::move(step));
    // The oldest steps go first; the one just made stays.
    std::size_t drop = 0;
    // The oldest steps are dropped until the total fits, but the newest always stays even when it
    // alone exceeds the budget. For example, with a budget of 1000 and steps of 400, 500 and 300,
    // the 400 goes and 800 remains.
    while (historyBytes_ > historyBudget_ && undo_.size() - drop > 1) {
        historyBytes_ -= undo_[drop++].Bytes;
    }
    undo_.erase(undo_.begin(), undo_.begin() + static_cast<std::ptrdiff_t>(drop));
}

void PictureList::Apply(Step& step, bool forward)
{
    std::vector<PictureEntry>& items = state_.Items;
    if (forward) {
        // Forward replays the recording order: permute, then insert or remove, then set numbers.
        // Backward undoes these in reverse, so each part sees the list as it was when recorded.
        if (!step.Order.empty()) {
            Permute(items, step.Order);
        }
        if (!step.Positions.empty()) {
            if (step.Adds) {
                InsertAt(items, step.Positions, step.Entries);
            } else {
                RemoveAt(items, step.Positions, step.Entries);
            }
        }
        for (uint32_t index : step.Numbered) {
            items[index].Number = step.NumberAfter;
        }
        if (step.StripChanged) {
            state_.Strip = step.StripAfter;
        }
    } else {
        for (std::size_t i = 0; i < step.Numbered.size(); ++i) {
            items[step.Numbered[i]].Number = step.NumbersBefore[i];
        }
        if (!step.Positions.empty()) {
            if (step.Adds) {
                RemoveAt(items, step.Positions, step.Entries);
            } else {
                InsertAt(items, step.Positions, step.Entries);
            }
        }
        if (!step.Order.empty()) {
            Unpermute(items, step.Order);
        }
        if (step.StripChanged) {
            state_.Strip = step.StripBefore;
        }
    }
    for (int c = 0; c < 2; ++c) {
        state_.ColumnDescending[c] = forward ? step.DescendingAfter[c] : step.DescendingBefore[c];
    }
    state_.SortKey = forward ? step.SortKeyAfter : step.SortKeyBefore;
    // Any move or change of count makes the path and key index stale.
    if (!step.Order.empty() || !step.Positions.empty()) {
        indexed_ = false;
    }
    if (!step.Positions.empty()) {
        repeatsKnown_ = false;
    }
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
    // The step moves to the other stack, so redo after undo replays the same step.
    Step step = std::move(from.back());
    from.pop_back();
    Apply(step, forward);
    PictureListChange change;
    if (!step.Numbered.empty()) {
        change.NumbersOnly = true;
        change.Indices.assign(step.Numbered.begin(), step.Numbered.end());
    }
    // A step that only permuted the list, or changed only the sort state, is reported as a change
    // of order alone.
    change.OrderOnly = step.Numbered.empty() && step.Positions.empty() && !step.StripChanged;
    to.push_back(std::move(step));
    Notify(change);
    return true;
}

int PictureList::Subscribe(Observer observer)
{
    observers_.emplace_back(nextHandle_, std::move(observer));
    // Handles only grow, so a handle that has been unsubscribed is never given out again.
    return nextHandle_++;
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
