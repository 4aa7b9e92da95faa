// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// What the strip of thumbnails holds and loads, without the window: for each
// path (the file name's bytes, as the picture list holds them) whether its
// thumbnail is being made, shown or could not be made; the thumbnails held,
// the least recently used dropped first once their pixels pass a budget,
// except those of the rows in and near sight; and which load to start next:
// the rows in sight first, then those below them, then those above. A load
// handed on because its row was in sight is dropped (its ticket cleared)
// once the row is far out of sight again, so that a fast scroll over many
// rows does not leave the workers making thumbnails nobody sees.
//
// The rows are the strip's paths in their order, read where the list keeps
// them (SetRows), not copied; the loads themselves run wherever the caller
// sends them, and their results come back through Loaded, Failed and
// Dropped on the thread that owns this object. Only the tickets are shared
// with the loads.

enum class StripState { Loading, Shown, Failed };

// A wish that a load may still be dropped: cleared, the load is skipped if
// it has not started, stopped between rows if it has, and its result is not
// handed on.
using StripTicket = std::shared_ptr<std::atomic<bool>>;

// A load to start.
struct StripLoad {
    uint64_t Id = 0;
    std::string Path;
    // Its row was in sight: started at once, whatever else is under way.
    bool InSight = false;
    StripTicket Ticket;
};

template <class Picture>
class StripLoads {
public:
    using SizeOf = std::function<std::size_t(const Picture&)>;

    // Rows above and below those in sight whose pictures are kept, and
    // decoded again when they come near.
    static constexpr int kNearRows = 8;
    // Loads started so far remembered for StartedLoads.
    static constexpr std::size_t kStartedKept = 256;

    StripLoads(std::size_t budget, SizeOf sizeOf) : budget_(budget), sizeOf_(std::move(sizeOf)) {}

    StripLoads(const StripLoads&) = delete;
    StripLoads& operator=(const StripLoads&) = delete;

    ~StripLoads() { DropAll(); }

    // The rows from now on: rows must stay as it is until the next call (the
    // caller calls again after each change of it); null for none. Paths kept
    // stay as they were; a new path whose thumbnail was made once is shown
    // (from the held picture, or made again when it comes near sight), any
    // other waits for its load. Loads of paths that went are dropped.
    // Answers whether every waiting thumbnail has now settled where some
    // were waiting before.
    bool SetRows(const std::vector<std::string>* rows)
    {
        const int pendingBefore = pending_;
        rows_ = rows;
        ++generation_;
        waiting_.clear();
        pending_ = 0;
        bool keepsAny = false;
        const std::size_t count = rows_ != nullptr ? rows_->size() : 0;
        for (std::size_t row = 0; row < count; ++row) {
            auto [at, added] = entries_.try_emplace((*rows_)[row]);
            Entry& entry = at->second;
            keepsAny = keepsAny || entry.Row >= 0;
            entry.Row = static_cast<int>(row);
            entry.Generation = generation_;
            if (entry.State == StripState::Loading) {
                ++pending_;
                if (entry.LoadId == 0) {
                    waiting_.insert(entry.Row);
                }
            }
        }
        for (auto at = entries_.begin(); at != entries_.end();) {
            Entry& entry = at->second;
            if (entry.Generation == generation_) {
                ++at;
                continue;
            }
            entry.Row = -1;
            DropLoad(entry);
            // A path shown once is remembered (an undo of "Clear all" gives
            // it back shown); one that failed or was never made is not.
            if (entry.State == StripState::Shown) {
                ++at;
            } else {
                at = entries_.erase(at);
            }
        }
        if (!keepsAny) {
            started_.clear();
        }
        shownRows_ = static_cast<int>(count);
        ClampSight();
        return pendingBefore > 0 && pending_ == 0;
    }

    // Whether rows holds the paths SetRows was last given, in that order
    // (the strip left as it was by a change of the list).
    bool SameRows(const std::vector<std::string>& rows) const
    {
        if (static_cast<int>(rows.size()) != shownRows_) {
            return false;
        }
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const auto found = entries_.find(rows[row]);
            if (found == entries_.end() || found->second.Row != static_cast<int>(row)) {
                return false;
            }
        }
        return true;
    }

    // The rows SetRows was last given.
    int Rows() const { return shownRows_; }

    // The rows in sight, first and last; last < first for none. Loads
    // handed on for rows in sight that are now far from it are dropped.
    void SetSight(int first, int last)
    {
        first_ = first;
        last_ = last;
        ClampSight();
        for (auto& [id, load] : underWay_) {
            if (!load.InSight || !load.Ticket->load()) {
                continue;
            }
            const auto found = entries_.find(load.Path);
            if (found != entries_.end() && !NearSight(found->second.Row)) {
                DropLoad(found->second);
            }
        }
    }

    std::pair<int, int> Sight() const { return {first_, last_}; }

    StripState StateAt(int row) const
    {
        const Entry* entry = EntryAt(row);
        return entry != nullptr ? entry->State : StripState::Failed;
    }

    // The path's row, -1 where it is not in the rows.
    int RowOf(const std::string& path) const
    {
        const auto found = entries_.find(path);
        return found != entries_.end() ? found->second.Row : -1;
    }

    // The thumbnail of the row, marked as used now; null when it is not made
    // or not held.
    const Picture* PictureAt(int row)
    {
        Entry* entry = EntryAt(row);
        if (entry == nullptr || !entry->Held) {
            return nullptr;
        }
        held_.splice(held_.begin(), held_, entry->Use);
        return &entry->Pixels;
    }

    // Why the row's thumbnail could not be made.
    std::string ErrorAt(int row) const
    {
        const Entry* entry = EntryAt(row);
        return entry != nullptr ? entry->Error : std::string();
    }

    // The next load to start and its ticket, marked as under way; none when
    // no row waits, or when only rows out of sight wait and maxUnderWay
    // loads are under way already.
    std::optional<StripLoad> Next(int maxUnderWay)
    {
        const std::optional<int> row = NextRow();
        if (!row) {
            return std::nullopt;
        }
        const bool inSight = *row >= first_ && *row <= last_;
        if (!inSight && static_cast<int>(underWay_.size()) >= maxUnderWay) {
            return std::nullopt;
        }
        Entry& entry = *EntryAt(*row);
        waiting_.erase(*row);
        StripLoad load{nextId_++, (*rows_)[static_cast<std::size_t>(*row)], inSight,
                       std::make_shared<std::atomic<bool>>(true)};
        entry.LoadId = load.Id;
        underWay_.emplace(load.Id, Running{load.Path, load.Ticket, inSight});
        if (started_.size() >= kStartedKept) {
            started_.pop_front();
        }
        started_.push_back(load.Path);
        return load;
    }

    // The load id made picture; answers its row, -1 where it is no longer
    // shown (its picture is held all the same, as the budget allows).
    int Loaded(uint64_t id, Picture picture)
    {
        const auto found = Settle(id, StripState::Shown, {});
        if (found == entries_.end()) {
            return -1;
        }
        Hold(found->first, found->second, std::move(picture));
        return found->second.Row;
    }

    // The load id could not make a picture, for reason; answers its row as
    // Loaded does.
    int Failed(uint64_t id, std::string reason)
    {
        const auto found = Settle(id, StripState::Failed, std::move(reason));
        if (found == entries_.end()) {
            return -1;
        }
        Release(found->second);
        return found->second.Row;
    }

    // A dropped load is over: it no longer holds memory nor a worker.
    void Dropped(uint64_t id) { underWay_.erase(id); }

    // The rows whose thumbnail is still to be made for the first time.
    int Pending() const { return pending_; }
    // Loads handed on and not yet over, dropped ones included.
    int UnderWay() const { return static_cast<int>(underWay_.size()); }
    // The paths of the loads started, oldest first (the last kStartedKept);
    // emptied when no row stays.
    const std::deque<std::string>& StartedLoads() const { return started_; }

    std::size_t Bytes() const { return bytes_; }
    std::size_t Budget() const { return budget_; }
    int HeldCount() const { return static_cast<int>(held_.size()); }

    // Drops every load under way (at the end).
    void DropAll()
    {
        for (auto& [id, load] : underWay_) {
            load.Ticket->store(false);
        }
    }

private:
    struct Entry {
        StripState State = StripState::Loading;
        int Row = -1;
        uint64_t Generation = 0;  // of the SetRows that last met it
        // The load under way for it (and not dropped), 0 for none.
        uint64_t LoadId = 0;
        bool Held = false;
        Picture Pixels{};
        std::size_t Size = 0;
        std::list<const std::string*>::iterator Use;
        std::string Error;
    };
    using Entries = std::unordered_map<std::string, Entry>;
    struct Running {
        std::string Path;
        StripTicket Ticket;
        bool InSight = false;
    };

    Entry* EntryAt(int row)
    {
        if (rows_ == nullptr || row < 0 || row >= shownRows_ || static_cast<std::size_t>(row) >= rows_->size()) {
            return nullptr;
        }
        const auto found = entries_.find((*rows_)[static_cast<std::size_t>(row)]);
        return found != entries_.end() ? &found->second : nullptr;
    }
    const Entry* EntryAt(int row) const { return const_cast<StripLoads*>(this)->EntryAt(row); }

    void ClampSight()
    {
        const int count = Rows();
        first_ = std::clamp(first_, 0, std::max(0, count - 1));
        last_ = std::min(last_, count - 1);
    }

    bool NearSight(int row) const
    {
        return row >= 0 && last_ >= first_ && row >= first_ - kNearRows && row <= last_ + kNearRows;
    }

    // A row whose picture is to be made: its load not under way, and never
    // made, or made before and no longer held.
    bool WantsPicture(int row) const
    {
        const Entry* entry = EntryAt(row);
        return entry != nullptr && entry->LoadId == 0 &&
               (entry->State == StripState::Loading || (entry->State == StripState::Shown && !entry->Held));
    }

    std::optional<int> NextRow() const
    {
        if (last_ < first_) {
            return std::nullopt;
        }
        // The rows in sight, then those near it: a bounded look.
        for (int row = first_; row <= last_; ++row) {
            if (WantsPicture(row)) {
                return row;
            }
        }
        for (int row = last_ + 1; row <= std::min(Rows() - 1, last_ + kNearRows); ++row) {
            if (WantsPicture(row)) {
                return row;
            }
        }
        // Rows shown before and dropped since, just above the sight (those
        // never started wait in the queue, below before above).
        for (int row = first_ - 1; row >= std::max(0, first_ - kNearRows); --row) {
            if (StateAt(row) == StripState::Shown && WantsPicture(row)) {
                return row;
            }
        }
        // Then the waiting rows: the first below the sight, else the nearest
        // above it.
        const auto below = waiting_.lower_bound(last_);
        if (below != waiting_.end()) {
            return *below;
        }
        if (!waiting_.empty()) {
            return *std::prev(waiting_.end());
        }
        return std::nullopt;
    }

    // The entry whose load id was, if that load is still its own; end
    // otherwise.
    typename Entries::iterator Finish(uint64_t id)
    {
        const auto load = underWay_.find(id);
        if (load == underWay_.end()) {
            return entries_.end();
        }
        const std::string path = std::move(load->second.Path);
        underWay_.erase(load);
        const auto found = entries_.find(path);
        if (found == entries_.end() || found->second.LoadId != id) {
            return entries_.end();
        }
        found->second.LoadId = 0;
        return found;
    }

    // Finish, and the entry then in state with error (a row in sight no
    // longer waits for it).
    typename Entries::iterator Settle(uint64_t id, StripState state, std::string error)
    {
        const auto found = Finish(id);
        if (found == entries_.end()) {
            return found;
        }
        Entry& entry = found->second;
        if (entry.State == StripState::Loading && entry.Row >= 0) {
            --pending_;
        }
        entry.State = state;
        entry.Error = std::move(error);
        return found;
    }

    // Clears the ticket of the entry's load under way; the row waits again.
    void DropLoad(Entry& entry)
    {
        if (entry.LoadId == 0) {
            return;
        }
        const auto load = underWay_.find(entry.LoadId);
        if (load != underWay_.end()) {
            load->second.Ticket->store(false);
        }
        entry.LoadId = 0;
        if (entry.Row >= 0 && entry.State == StripState::Loading) {
            waiting_.insert(entry.Row);
        }
    }

    void Release(Entry& entry)
    {
        if (!entry.Held) {
            return;
        }
        bytes_ -= entry.Size;
        held_.erase(entry.Use);
        entry.Held = false;
        entry.Pixels = Picture{};
        entry.Size = 0;
    }

    // Holds picture for entry and drops the least recently used pictures
    // beyond the budget, except those of rows near sight.
    void Hold(const std::string& path, Entry& entry, Picture picture)
    {
        Release(entry);
        entry.Size = sizeOf_(picture);
        entry.Pixels = std::move(picture);
        entry.Held = true;
        // The key lives as long as the entry (the map's nodes stay where
        // they are), and a held entry is never erased.
        held_.push_front(&path);
        entry.Use = held_.begin();
        bytes_ += entry.Size;
        // Pinned pictures go to the front as they are met; each is met at
        // most once, so the walk ends.
        std::size_t looked = 0;
        const std::size_t count = held_.size();
        while (bytes_ > budget_ && looked++ < count && held_.size() > 1) {
            Entry& last = entries_.find(*held_.back())->second;
            if (NearSight(last.Row)) {
                held_.splice(held_.begin(), held_, std::prev(held_.end()));
                continue;
            }
            Release(last);
        }
    }

    std::size_t budget_;
    SizeOf sizeOf_;
    const std::vector<std::string>* rows_ = nullptr;
    Entries entries_;
    // The paths of the held pictures, the most recently used first.
    std::list<const std::string*> held_;
    std::size_t bytes_ = 0;
    // Rows waiting for their first load, in row order.
    std::set<int> waiting_;
    std::unordered_map<uint64_t, Running> underWay_;
    std::deque<std::string> started_;
    uint64_t nextId_ = 1;
    uint64_t generation_ = 0;
    int pending_ = 0;
    int shownRows_ = 0;
    int first_ = 0;
    int last_ = -1;
};
