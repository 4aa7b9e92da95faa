// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The pictures a window that shows one or two pictures of the list at a time
// holds and decodes, without the window: the pictures asked to be shown (in
// their order), those decoded and held, the decodes on their way, the
// neighbours read ahead, and the bound on the pictures at full size in
// memory (decodes under way and dropped decodes not yet over counted). The
// window says what it is at (a ViewSight) and which size it wants; the
// decodes themselves run wherever the Decoder sends them, and their results
// come back through Loaded, PartLoaded and DropFinished, on the thread that
// owns this object. Only the tickets are shared with the decodes.

// A picture size a decode is asked to cover.
struct ViewSize {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const ViewSize&, const ViewSize&) = default;
};

// The covering size asked of a decode at full size: larger than any JPEG.
inline constexpr int kViewFullSide = 65536;
inline constexpr ViewSize kViewFullSize{kViewFullSide, kViewFullSide};

inline bool IsFullSize(ViewSize cover)
{
    return cover.Width >= kViewFullSide && cover.Height >= kViewFullSide;
}

// A picture decoded to cover had serves an area of wanted.
inline bool CoversSize(ViewSize had, ViewSize wanted)
{
    return had.Width >= wanted.Width && had.Height >= wanted.Height;
}

// A wish that a decode may still be dropped: cleared, the decode is skipped
// if it has not started, stopped between rows if it has, and its result is
// not handed on.
using ViewTicket = std::shared_ptr<std::atomic<bool>>;

inline ViewTicket NewViewTicket()
{
    return std::make_shared<std::atomic<bool>>(true);
}

// A decode to start.
struct ViewDecode {
    uint64_t Key = 0;
    std::string Path;  // the file name's bytes, as the list holds them
    ViewSize Cover;
    int Priority = 0;  // higher first
    ViewTicket Ticket;
    bool Full = false;  // at full size: counted against the bound
};

// A decode of the part in sight of a pane's picture, ahead of the whole.
struct ViewPartDecode {
    int Pane = 0;
    uint64_t Key = 0;
    std::string Path;
    ViewTicket Ticket;
};

// What the window is at.
struct ViewSight {
    struct Entry {
        uint64_t Key = 0;
        std::string Path;
    };
    // The left pane's picture (also once it left the list).
    std::optional<uint64_t> Shown;
    // The right pane's picture, while comparing.
    std::optional<Entry> Other;
    // The focused pane's neighbours, the likelier first.
    std::vector<Entry> Neighbours;
};

// Loads ahead: the picture asked for first, then the next, then the one
// before; a part in sight before them all.
inline constexpr int kViewShownPriority = 2;
inline constexpr int kViewNextPriority = 1;
inline constexpr int kViewPreviousPriority = 0;
inline constexpr int kViewPartPriority = 3;

template <class Picture>
class ViewPictures {
public:
    struct Decoder {
        std::function<void(const ViewDecode&)> Start;
        std::function<void(const ViewPartDecode&)> StartPart;
    };
    // A decode's result: its picture, or why there is none.
    struct Held {
        ViewSize Cover;
        Picture Pixels{};
        std::string Error;
        bool Failed() const { return !Error.empty(); }
    };
    // A picture asked to be shown.
    struct Wanted {
        uint64_t Key = 0;
        std::string Path;
        // Asked for by a double click: its failure ends the pictures asked
        // for with it.
        bool FromList = false;
    };
    // A picture asked to be shown, with what came of it.
    struct Taken {
        Wanted What;
        Held Result;
    };

    // sight says what the window is at, cover the size decodes are asked
    // for: the picture area at fit, kViewFullSize at a zoom.
    ViewPictures(Decoder decoder, std::function<ViewSight()> sight, std::function<ViewSize()> cover)
        : decoder_(std::move(decoder)), sight_(std::move(sight)), cover_(std::move(cover))
    {}
    ViewPictures(const ViewPictures&) = delete;
    ViewPictures& operator=(const ViewPictures&) = delete;
    ~ViewPictures() { DropAll(); }

    bool AtFit() const { return !IsFullSize(cover_()); }
    // Two panes: one more picture shown, and so held.
    void SetComparing(bool on) { comparing_ = on; }

    // The pictures at full size that may be in memory at a time, decodes
    // under way and dropped decodes not yet over counted: those shown and
    // two neighbours.
    int FullSizeBound() const { return (comparing_ ? 2 : 1) + 2; }
    // The pictures at full size in memory now, counted so; a part in sight
    // is not counted (only its rows in sight take memory).
    int FullSizeHeld() const
    {
        int held = draining_;
        for (const auto& [key, picture] : held_) {
            held += !picture.Failed() && IsFullSize(picture.Cover) ? 1 : 0;
        }
        for (const auto& [key, load] : loading_) {
            held += load.Full ? 1 : 0;
        }
        return held;
    }
    // Dropped full-size decodes not yet over.
    int Draining() const { return draining_; }

    // Pictures asked to be shown still to come.
    bool Waiting() const { return !queue_.empty(); }
    // The first of them.
    std::optional<uint64_t> FirstWanted() const
    {
        return queue_.empty() ? std::nullopt : std::optional<uint64_t>(queue_.front().Key);
    }
    // The picture held for key; null when none.
    const Held* Find(uint64_t key) const
    {
        const auto found = held_.find(key);
        return found == held_.end() ? nullptr : &found->second;
    }
    // The picture of key is held at the size wanted now.
    bool Decoded(uint64_t key) const
    {
        const Held* held = Find(key);
        return held != nullptr && !held->Failed() && CoversSize(held->Cover, cover_());
    }
    bool Decoding(uint64_t key) const { return loading_.count(key) != 0; }
    // A part in sight is on its way for the pane.
    bool PartUnderWay(int pane, uint64_t key) const
    {
        return parts_[pane].Key == key && parts_[pane].Ticket != nullptr;
    }

    // Shows these pictures one after the other (a double click): each read
    // anew, since the file may have changed.
    void ShowFromList(std::vector<Wanted> wanted)
    {
        queue_.assign(std::make_move_iterator(wanted.begin()), std::make_move_iterator(wanted.end()));
        for (const Wanted& picture : queue_) {
            held_.erase(picture.Key);
        }
        for (const Wanted& picture : std::vector<Wanted>(queue_.begin(), queue_.end())) {
            Request(picture.Key, picture.Path, kViewShownPriority);
        }
    }
    // The one picture to show next (a step); asked for by the caller, after
    // a part in sight where it wants one.
    void Want(uint64_t key, const std::string& path) { queue_.assign({Wanted{key, path, false}}); }

    // Asks for the picture at the size wanted, unless it is held so or on
    // its way. At full size only where the bound leaves room: for a picture
    // to show (priority kViewShownPriority) neighbours are let go to make
    // room; otherwise it is asked for again once there is room (ReadAhead).
    void Request(uint64_t key, const std::string& path, int priority)
    {
        const ViewSize cover = cover_();
        if (const Held* held = Find(key)) {
            // Decoded for a smaller area, it may hold fewer pixels than the
            // picture has: decoded anew, and shown meanwhile.
            if (held->Failed() || CoversSize(held->Cover, cover)) {
                return;
            }
        }
        if (loading_.count(key) != 0) {
            return;
        }
        const bool full = IsFullSize(cover);
        if (full && !MakeRoom(priority >= kViewShownPriority)) {
            return;
        }
        const ViewTicket ticket = NewViewTicket();
        loading_[key] = InFlight{ticket, full};
        decoder_.Start(ViewDecode{key, path, cover, priority, ticket, full});
    }

    // Asks for the part in sight of the pane's picture ahead of the whole,
    // at a zoom; false where the whole picture is to be asked for at once
    // (at fit, held at full size, on its way whole, or the part done).
    bool RequestPart(int pane, uint64_t key, const std::string& path)
    {
        PartLoad& load = parts_[pane];
        if (load.Key == key && (load.Ticket || load.Done)) {
            // Under way, or done and the whole picture next.
            return load.Ticket != nullptr;
        }
        const Held* held = Find(key);
        const bool ready = held != nullptr && (held->Failed() || CoversSize(held->Cover, cover_()));
        if (AtFit() || ready || loading_.count(key) != 0) {
            return false;
        }
        const ViewTicket ticket = NewViewTicket();
        load = PartLoad{key, ticket, false};
        decoder_.StartPart(ViewPartDecode{pane, key, path, ticket});
        return true;
    }

    // The results of the pictures asked to be shown that have come, in
    // their order, up to the first still to come. A failed one is no longer
    // held (the next visit reads the file again); after one asked for from
    // the list, the rest of those asked for with it are dropped and it is
    // the last taken.
    std::vector<Taken> Take()
    {
        std::vector<Taken> taken;
        while (!queue_.empty()) {
            const Wanted wanted = queue_.front();
            const auto held = held_.find(wanted.Key);
            const ViewSize cover = cover_();
            if (held == held_.end() || (!held->second.Failed() && !CoversSize(held->second.Cover, cover))) {
                break;
            }
            queue_.pop_front();
            taken.push_back(Taken{wanted, held->second});
            if (!held->second.Failed()) {
                continue;
            }
            held_.erase(held);
            if (wanted.FromList) {
                for (const Wanted& dropped : queue_) {
                    if (const auto load = loading_.find(dropped.Key); load != loading_.end()) {
                        DropLoad(load);
                    }
                }
                queue_.clear();
                break;
            }
        }
        return taken;
    }

    // Decodes the neighbours of the picture the window is at (and the
    // pictures waiting for room) and forgets every other picture: what went
    // is let go before anything new is asked for.
    void ReadAhead()
    {
        const ViewSight sight = sight_();
        DropParts(sight);
        std::set<uint64_t> keep = ShownKeys(sight);
        for (const ViewSight::Entry& neighbour : sight.Neighbours) {
            keep.insert(neighbour.Key);
        }
        for (auto held = held_.begin(); held != held_.end();) {
            held = keep.count(held->first) != 0 ? std::next(held) : held_.erase(held);
        }
        for (auto load = loading_.begin(); load != loading_.end();) {
            if (keep.count(load->first) != 0) {
                ++load;
            } else {
                DropLoad(load++);
            }
        }
        // The pictures to show that wait for room (a part in sight on its
        // way comes first).
        for (const Wanted& wanted : std::vector<Wanted>(queue_.begin(), queue_.end())) {
            if (!PartUnderWay(0, wanted.Key)) {
                Request(wanted.Key, wanted.Path, kViewShownPriority);
            }
        }
        // The other pane's picture, after its part in sight where that is
        // on its way.
        if (sight.Other && !RequestPart(1, sight.Other->Key, sight.Other->Path)) {
            Request(sight.Other->Key, sight.Other->Path, kViewShownPriority);
        }
        // The neighbours wait while a picture asked for is still being
        // decoded: it then has the workers' share to itself (this runs again
        // once it is shown). At full size each waits, too, until the bound
        // leaves room for it.
        if (!queue_.empty()) {
            return;
        }
        int priority = kViewNextPriority;
        for (const ViewSight::Entry& neighbour : sight.Neighbours) {
            Request(neighbour.Key, neighbour.Path, priority);
            priority = kViewPreviousPriority;
        }
    }

    // A decode's result, on the owner's thread (not for dropped decodes).
    void Loaded(const ViewDecode& decode, Picture picture, std::string error)
    {
        loading_.erase(decode.Key);
        held_[decode.Key] = Held{decode.Cover, std::move(picture), std::move(error)};
    }
    // A dropped decode is over and its memory gone: a neighbour may take its
    // place.
    void DropFinished(const ViewDecode& decode)
    {
        if (decode.Full && draining_ > 0) {
            --draining_;
            ReadAhead();
        }
    }
    // The part in sight of the pane's picture came (or failed): the whole
    // picture is next.
    void PartLoaded(int pane, uint64_t key) { parts_[pane] = PartLoad{key, {}, true}; }

    // Stops every decode: all tickets cleared, nothing held or waiting.
    // Dropped full-size decodes are still counted until DropFinished.
    void DropAll()
    {
        while (!loading_.empty()) {
            DropLoad(loading_.begin());
        }
        for (PartLoad& load : parts_) {
            if (load.Ticket) {
                load.Ticket->store(false);
            }
            load = PartLoad{};
        }
        held_.clear();
        queue_.clear();
    }

private:
    struct InFlight {
        ViewTicket Ticket;
        bool Full = false;
    };
    struct PartLoad {
        uint64_t Key = 0;
        ViewTicket Ticket;  // while under way
        bool Done = false;  // shown (or failed): the whole picture next
    };

    std::set<uint64_t> ShownKeys(const ViewSight& sight) const
    {
        std::set<uint64_t> shown;
        for (const Wanted& wanted : queue_) {
            shown.insert(wanted.Key);
        }
        if (sight.Shown) {
            shown.insert(*sight.Shown);
        }
        if (sight.Other) {
            shown.insert(sight.Other->Key);
        }
        return shown;
    }

    // Whether a decode at full size may start: the pictures at full size
    // in memory leave room for it. For a picture to show, neighbours are let
    // go to make room; it waits only for dropped decodes not yet over.
    bool MakeRoom(bool shown)
    {
        const auto full = [this] { return FullSizeHeld() >= FullSizeBound(); };
        if (!full()) {
            return true;
        }
        if (!shown) {
            return false;
        }
        const std::set<uint64_t> showing = ShownKeys(sight_());
        for (auto held = held_.begin(); held != held_.end() && full();) {
            const bool neighbour =
                showing.count(held->first) == 0 && !held->second.Failed() && IsFullSize(held->second.Cover);
            held = neighbour ? held_.erase(held) : std::next(held);
        }
        for (auto load = loading_.begin(); load != loading_.end() && full();) {
            if (showing.count(load->first) == 0 && load->second.Full) {
                DropLoad(load++);
            } else {
                ++load;
            }
        }
        // Dropped decodes stop between rows: the picture waits for them.
        return !full() || draining_ == 0;
    }

    // Clears the load's ticket; a full-size one is counted until it is over.
    void DropLoad(typename std::map<uint64_t, InFlight>::iterator load)
    {
        load->second.Ticket->store(false);
        if (load->second.Full) {
            ++draining_;
        }
        loading_.erase(load);
    }

    // Stops the part-first decodes of pictures no longer in their pane, or
    // all of them at fit.
    void DropParts(const ViewSight& sight)
    {
        for (int pane = 0; pane < 2; ++pane) {
            PartLoad& load = parts_[pane];
            if (!load.Ticket && !load.Done) {
                continue;
            }
            const std::optional<uint64_t> shown =
                pane == 0 ? sight.Shown : (sight.Other ? std::optional<uint64_t>(sight.Other->Key) : std::nullopt);
            if (AtFit() || shown != load.Key) {
                if (load.Ticket) {
                    load.Ticket->store(false);
                }
                load = PartLoad{};
            }
        }
    }

    Decoder decoder_;
    std::function<ViewSight()> sight_;
    std::function<ViewSize()> cover_;
    bool comparing_ = false;
    std::deque<Wanted> queue_;
    std::map<uint64_t, Held> held_;
    std::map<uint64_t, InFlight> loading_;
    int draining_ = 0;
    PartLoad parts_[2];
};
