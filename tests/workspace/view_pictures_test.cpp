// SPDX-License-Identifier: GPL-3.0-or-later
#include "view_pictures.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A picture as the tests hold it: which key and size it was decoded for.
struct FakePicture {
    uint64_t Key = 0;
    ViewSize Cover;
};

// A window over a list of pictures 0 .. count-1 (keys and paths alike): the
// picture it is at, one more in compare, its neighbours, and the decodes it
// started, completed by the test in the order it likes.
class FakeWindow {
public:
    explicit FakeWindow(int count)
        : count_(count),
          pictures_(ViewPictures<FakePicture>::Decoder{[this](const ViewDecode& decode) { started_.push_back(decode); },
                                                       [this](const ViewPartDecode& decode) {
                                                           parts_.push_back(decode);
                                                       }},
                    [this] { return Sight(); }, [this] { return cover_; })
    {}

    ViewPictures<FakePicture>& Pictures() { return pictures_; }
    std::vector<ViewDecode>& Started() { return started_; }
    std::vector<ViewPartDecode>& Parts() { return parts_; }

    void Zoom(bool full) { cover_ = full ? kViewFullSize : ViewSize{600, 400}; }
    void Compare(bool on)
    {
        compare_ = on;
        pictures_.SetComparing(on);
        pictures_.ReadAhead();
    }

    // A step to the picture at index, as the view window takes it.
    void Step(int index)
    {
        at_ = index;
        pictures_.Want(Key(index), Path(index));
        pictures_.Request(Key(index), Path(index), kViewShownPriority);
        Take();
    }

    // The oldest decode still started, ended: its result handed on where its
    // ticket still stands, else its memory let go.
    void Finish(std::size_t which = 0, const std::string& error = {})
    {
        const ViewDecode decode = started_.at(which);
        started_.erase(started_.begin() + static_cast<std::ptrdiff_t>(which));
        if (decode.Ticket->load()) {
            pictures_.Loaded(decode, FakePicture{decode.Key, decode.Cover}, error);
            Take();
        } else {
            pictures_.DropFinished(decode);
        }
    }

    void Take()
    {
        for (const auto& taken : pictures_.Take()) {
            shown_.push_back(taken.What.Key);
        }
        pictures_.ReadAhead();
    }

    const std::vector<uint64_t>& Shown() const { return shown_; }
    static uint64_t Key(int index) { return static_cast<uint64_t>(index) + 100; }
    static std::string Path(int index) { return "/p/" + std::to_string(index) + ".jpg"; }

private:
    ViewSight Sight() const
    {
        ViewSight sight;
        if (at_ < 0) {
            return sight;
        }
        sight.Shown = Key(at_);
        int other = -1;
        if (compare_ && at_ + 1 < count_) {
            other = at_ + 1;
            sight.Other = ViewSight::Entry{Key(other), Path(other)};
        }
        for (const int neighbour : {std::max(at_, other) + 1, at_ - 1}) {
            if (neighbour >= 0 && neighbour < count_) {
                sight.Neighbours.push_back({Key(neighbour), Path(neighbour)});
            }
        }
        return sight;
    }

    int count_;
    int at_ = -1;
    bool compare_ = false;
    ViewSize cover_{600, 400};
    ViewPictures<FakePicture> pictures_;
    std::vector<ViewDecode> started_;
    std::vector<ViewPartDecode> parts_;
    std::vector<uint64_t> shown_;
};

TEST(ViewPictures, AtFitThePictureShownComesFirstThenTheNextThenTheOneBefore)
{
    FakeWindow window(10);
    window.Step(5);
    ASSERT_EQ(window.Started().size(), 1u);
    EXPECT_EQ(window.Started()[0].Key, FakeWindow::Key(5));
    EXPECT_EQ(window.Started()[0].Priority, kViewShownPriority);
    EXPECT_FALSE(window.Started()[0].Full);
    // The neighbours wait until it is shown.
    window.Finish();
    EXPECT_EQ(window.Shown(), std::vector<uint64_t>{FakeWindow::Key(5)});
    ASSERT_EQ(window.Started().size(), 2u);
    EXPECT_EQ(window.Started()[0].Key, FakeWindow::Key(6));
    EXPECT_EQ(window.Started()[0].Priority, kViewNextPriority);
    EXPECT_EQ(window.Started()[1].Key, FakeWindow::Key(4));
    // A step to a neighbour being decoded asks for nothing new; the picture
    // that went is let go once the neighbours are asked for.
    window.Step(6);
    ASSERT_EQ(window.Started().size(), 2u);
    EXPECT_TRUE(window.Started()[0].Ticket->load());
    EXPECT_FALSE(window.Started()[1].Ticket->load());  // 4 is no neighbour of 6
    window.Finish();
    EXPECT_EQ(window.Shown().back(), FakeWindow::Key(6));
    EXPECT_TRUE(window.Pictures().Decoded(FakeWindow::Key(5)));
    ASSERT_EQ(window.Started().size(), 2u);
    EXPECT_EQ(window.Started()[1].Key, FakeWindow::Key(7));
}

// Steps in every order of the decodes' ends, at full size, one pane and
// two: the pictures at full size in memory (held, under way, dropped and not
// yet over) never pass the bound, and every picture stepped to is shown.
TEST(ViewPictures, TheBoundOfFullSizePicturesIsNeverPassedWhileStepping)
{
    for (const bool compare : {false, true}) {
        SCOPED_TRACE(compare ? "compare" : "one pane");
        std::mt19937 random(compare ? 7 : 3);
        FakeWindow window(30);
        window.Zoom(true);
        window.Step(0);
        window.Compare(compare);
        const int bound = compare ? 4 : 3;
        EXPECT_EQ(window.Pictures().FullSizeBound(), bound);
        int index = 0;
        int highest = 0;
        for (int round = 0; round < 400; ++round) {
            const unsigned what = random() % 4;
            if (what == 0) {
                index = std::clamp(index + (random() % 3 == 0 ? -1 : 1), 0, 29);
                window.Step(index);
            } else if (!window.Started().empty()) {
                window.Finish(random() % window.Started().size());
            }
            highest = std::max(highest, window.Pictures().FullSizeHeld());
            ASSERT_LE(window.Pictures().FullSizeHeld(), bound) << "round " << round;
        }
        EXPECT_EQ(highest, bound);
        // Everything ends: the picture at index is shown.
        while (!window.Started().empty()) {
            window.Finish();
        }
        EXPECT_FALSE(window.Pictures().Waiting());
        EXPECT_TRUE(window.Pictures().Decoded(FakeWindow::Key(index)));
        EXPECT_EQ(window.Pictures().Draining(), 0);
    }
}

TEST(ViewPictures, ADroppedDecodeIsCountedUntilItEnds)
{
    FakeWindow window(20);
    window.Zoom(true);
    window.Step(5);
    window.Finish();  // 5 shown; 6 and 4 on their way
    ASSERT_EQ(window.Started().size(), 2u);
    const ViewTicket next = window.Started()[0].Ticket;
    const ViewTicket before = window.Started()[1].Ticket;
    EXPECT_EQ(window.Pictures().FullSizeHeld(), 3);

    // Far away: 5 goes, 6 and 4 are dropped (their tickets cleared) but
    // still count while their decodes run; 9 is asked for at once (a
    // picture to show waits only while the dropped ones fill the bound).
    window.Step(9);
    EXPECT_FALSE(next->load());
    EXPECT_FALSE(before->load());
    EXPECT_EQ(window.Pictures().Draining(), 2);
    EXPECT_EQ(window.Pictures().FullSizeHeld(), 3);
    ASSERT_EQ(window.Started().size(), 3u);
    EXPECT_EQ(window.Started()[2].Key, FakeWindow::Key(9));

    // 9 comes; its neighbours wait for room until a dropped decode ends,
    // then take its place one by one: the next first, the one before after.
    window.Finish(2);
    EXPECT_EQ(window.Shown().back(), FakeWindow::Key(9));
    EXPECT_EQ(window.Started().size(), 2u);
    window.Finish(0);
    EXPECT_EQ(window.Pictures().Draining(), 1);
    ASSERT_EQ(window.Started().size(), 2u);
    EXPECT_EQ(window.Started()[1].Key, FakeWindow::Key(10));
    EXPECT_EQ(window.Pictures().FullSizeHeld(), 3);
    window.Finish(0);
    EXPECT_EQ(window.Pictures().Draining(), 0);
    ASSERT_EQ(window.Started().size(), 2u);
    EXPECT_EQ(window.Started()[1].Key, FakeWindow::Key(8));
    EXPECT_EQ(window.Pictures().FullSizeHeld(), 3);
}

TEST(ViewPictures, AFailureFromTheListEndsThePicturesAskedWithIt)
{
    FakeWindow window(10);
    using Wanted = ViewPictures<FakePicture>::Wanted;
    window.Pictures().ShowFromList({Wanted{FakeWindow::Key(1), FakeWindow::Path(1), true},
                                    Wanted{FakeWindow::Key(2), FakeWindow::Path(2), true},
                                    Wanted{FakeWindow::Key(3), FakeWindow::Path(3), true}});
    ASSERT_EQ(window.Started().size(), 3u);
    const ViewTicket third = window.Started()[2].Ticket;
    window.Finish(0);
    EXPECT_EQ(window.Shown(), std::vector<uint64_t>{FakeWindow::Key(1)});
    window.Finish(0, "Cannot open file");
    EXPECT_EQ(window.Shown().back(), FakeWindow::Key(2));
    // The third is dropped, and the failed one is not held.
    EXPECT_FALSE(third->load());
    EXPECT_FALSE(window.Pictures().Waiting());
    EXPECT_EQ(window.Pictures().Find(FakeWindow::Key(2)), nullptr);
}

TEST(ViewPictures, APartInSightComesFirstAtAZoomAndIsDroppedAtFit)
{
    FakeWindow window(10);
    window.Step(3);
    window.Finish();
    window.Zoom(true);
    window.Pictures().Want(FakeWindow::Key(3), FakeWindow::Path(3));
    ASSERT_TRUE(window.Pictures().RequestPart(0, FakeWindow::Key(3), FakeWindow::Path(3)));
    ASSERT_EQ(window.Parts().size(), 1u);
    EXPECT_TRUE(window.Pictures().PartUnderWay(0, FakeWindow::Key(3)));
    // Asked again while on its way: nothing new.
    EXPECT_TRUE(window.Pictures().RequestPart(0, FakeWindow::Key(3), FakeWindow::Path(3)));
    EXPECT_EQ(window.Parts().size(), 1u);
    // Back to fit: the part is stopped.
    window.Zoom(false);
    window.Pictures().ReadAhead();
    EXPECT_FALSE(window.Parts()[0].Ticket->load());
    EXPECT_FALSE(window.Pictures().RequestPart(0, FakeWindow::Key(3), FakeWindow::Path(3)));
}

// Decodes on threads of their own that stop between "rows" once their
// ticket is cleared, their ends handed back to the owner's thread: stepping
// far and fast ends every dropped decode early, and the bound holds.
TEST(ViewPictures, DroppedDecodesOnWorkersStopBetweenRows)
{
    std::mutex lock;
    std::condition_variable ended;
    std::deque<std::pair<ViewDecode, bool>> results;  // the decode, whether it ran to its end
    std::vector<std::thread> workers;
    int stopped = 0;

    ViewSize cover = kViewFullSize;
    int at = 0;
    std::unique_ptr<ViewPictures<FakePicture>> pictures;
    pictures = std::make_unique<ViewPictures<FakePicture>>(
        ViewPictures<FakePicture>::Decoder{[&](const ViewDecode& decode) {
                                               workers.emplace_back([&, decode] {
                                                   bool whole = true;
                                                   for (int row = 0; row < 2000; ++row) {
                                                       if (!decode.Ticket->load()) {
                                                           whole = false;
                                                           break;
                                                       }
                                                       std::this_thread::sleep_for(std::chrono::microseconds(50));
                                                   }
                                                   const std::lock_guard<std::mutex> hold(lock);
                                                   results.emplace_back(decode, whole);
                                                   ended.notify_one();
                                               });
                                           },
                                           [](const ViewPartDecode&) {}},
        [&] {
            ViewSight sight;
            sight.Shown = FakeWindow::Key(at);
            sight.Neighbours = {{FakeWindow::Key(at + 1), FakeWindow::Path(at + 1)}};
            return sight;
        },
        [&] { return cover; });

    const auto handOn = [&](bool wait) {
        std::unique_lock<std::mutex> hold(lock);
        if (wait) {
            ended.wait(hold, [&] { return !results.empty(); });
        }
        while (!results.empty()) {
            const auto [decode, whole] = results.front();
            results.pop_front();
            hold.unlock();
            if (decode.Ticket->load()) {
                pictures->Loaded(decode, FakePicture{decode.Key, decode.Cover}, {});
                pictures->Take();
                pictures->ReadAhead();
            } else {
                stopped += whole ? 0 : 1;
                pictures->DropFinished(decode);
            }
            hold.lock();
        }
    };
    for (int step = 0; step < 12; step += 3) {
        at = step;
        pictures->Want(FakeWindow::Key(at), FakeWindow::Path(at));
        pictures->Request(FakeWindow::Key(at), FakeWindow::Path(at), kViewShownPriority);
        handOn(false);
        ASSERT_LE(pictures->FullSizeHeld(), pictures->FullSizeBound());
    }
    while (pictures->Waiting() || pictures->Draining() > 0) {
        handOn(true);
        ASSERT_LE(pictures->FullSizeHeld(), pictures->FullSizeBound());
    }
    EXPECT_TRUE(pictures->Decoded(FakeWindow::Key(at)));
    EXPECT_GT(stopped, 0);
    pictures->DropAll();
    for (std::thread& worker : workers) {
        worker.join();
    }
}

}  // namespace
