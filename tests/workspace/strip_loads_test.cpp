// SPDX-License-Identifier: GPL-3.0-or-later
#include "strip_loads.h"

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

// A thumbnail as the tests hold it: whose it is and how many bytes it takes.
struct FakeThumb {
    std::string Path;
    std::size_t Size = 0;
};

constexpr std::size_t kThumbBytes = 1000;

using Loads = StripLoads<FakeThumb>;

Loads MakeLoads(std::size_t budget = std::size_t{1} << 30)
{
    return Loads(budget, [](const FakeThumb& thumb) { return thumb.Size; });
}

std::vector<std::string> Paths(int count, const std::string& prefix = "/p/")
{
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        std::string number = std::to_string(i);
        paths.push_back(prefix + std::string(3 - number.size(), '0') + number + ".jpg");
    }
    return paths;
}

// Every load the loads hand on, without a bound on those under way.
std::vector<StripLoad> StartAll(Loads& loads, int maxUnderWay = 1 << 20)
{
    std::vector<StripLoad> started;
    while (std::optional<StripLoad> load = loads.Next(maxUnderWay)) {
        started.push_back(*load);
    }
    return started;
}

void Make(Loads& loads, const StripLoad& load)
{
    loads.Loaded(load.Id, FakeThumb{load.Path, kThumbBytes});
}

int RowIn(const std::vector<std::string>& rows, const std::string& path)
{
    return static_cast<int>(std::find(rows.begin(), rows.end(), path) - rows.begin());
}

}  // namespace

TEST(StripLoads, LoadsStartInSightThenBelowThenAboveAndOnlyThoseOutOfSightWaitForAWorker)
{
    const std::vector<std::string> rows = Paths(60);
    Loads loads = MakeLoads();
    loads.SetRows(&rows);
    EXPECT_EQ(loads.Pending(), 60);
    loads.SetSight(25, 27);
    // Two workers' worth out of sight: the rows in sight go on regardless.
    std::vector<StripLoad> started = StartAll(loads, 2);
    ASSERT_EQ(started.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(started[static_cast<std::size_t>(i)].Path, rows[static_cast<std::size_t>(25 + i)]);
        EXPECT_TRUE(started[static_cast<std::size_t>(i)].InSight);
    }
    EXPECT_FALSE(loads.Next(3).has_value());
    const std::vector<StripLoad> more = StartAll(loads);
    started.insert(started.end(), more.begin(), more.end());
    std::vector<std::string> expected;
    for (int row = 25; row < 60; ++row) {
        expected.push_back(rows[static_cast<std::size_t>(row)]);
    }
    for (int row = 24; row >= 0; --row) {
        expected.push_back(rows[static_cast<std::size_t>(row)]);
    }
    ASSERT_EQ(started.size(), expected.size());
    for (std::size_t i = 0; i < started.size(); ++i) {
        EXPECT_EQ(started[i].Path, expected[i]) << i;
        EXPECT_EQ(started[i].InSight, i < 3) << i;
    }
    EXPECT_EQ(std::vector<std::string>(loads.StartedLoads().begin(), loads.StartedLoads().end()), expected);
    EXPECT_EQ(loads.UnderWay(), 60);
    EXPECT_EQ(loads.Pending(), 60);

    // Results in any order; the last one settles the strip.
    for (std::size_t i = 0; i < started.size(); ++i) {
        const StripLoad& load = started[started.size() - 1 - i];
        const int row = i % 2 == 0 ? loads.Loaded(load.Id, FakeThumb{load.Path, kThumbBytes})
                                   : loads.Failed(load.Id, "Cannot open file");
        EXPECT_EQ(row, RowIn(rows, load.Path));
        EXPECT_EQ(loads.StateAt(row), i % 2 == 0 ? StripState::Shown : StripState::Failed);
    }
    EXPECT_EQ(loads.Pending(), 0);
    EXPECT_EQ(loads.UnderWay(), 0);
    EXPECT_EQ(loads.ErrorAt(RowIn(rows, started[started.size() - 2].Path)), "Cannot open file");
    EXPECT_FALSE(loads.Next(100).has_value());
}

TEST(StripLoads, ChangedRowsKeepWhatTheyHadDropLoadsOfPathsThatWentAndRememberPathsShownOnce)
{
    const std::vector<std::string> first = {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg"};
    Loads loads = MakeLoads();
    loads.SetRows(&first);
    loads.SetSight(0, 3);
    const std::vector<StripLoad> started = StartAll(loads);
    ASSERT_EQ(started.size(), 4u);
    Make(loads, started[0]);                    // a: shown
    loads.Failed(started[1].Id, "not a JPEG");  // b: failed
    // c and d are under way when the strip changes: c stays, d goes, e comes.
    const std::vector<std::string> second = {"/p/a.jpg", "/p/b.jpg", "/p/bb.jpg", "/p/c.jpg"};
    EXPECT_FALSE(loads.SetRows(&second));
    EXPECT_TRUE(started[2].Ticket->load());
    EXPECT_FALSE(started[3].Ticket->load());
    EXPECT_EQ(loads.StateAt(0), StripState::Shown);
    EXPECT_EQ(loads.StateAt(1), StripState::Failed);
    EXPECT_EQ(loads.StateAt(2), StripState::Loading);
    EXPECT_EQ(loads.StateAt(3), StripState::Loading);
    EXPECT_EQ(loads.RowOf("/p/c.jpg"), 3);
    EXPECT_EQ(loads.RowOf("/p/d.jpg"), -1);
    EXPECT_EQ(loads.Pending(), 2);
    // The dropped load's late result goes nowhere; its worker is freed.
    EXPECT_EQ(loads.UnderWay(), 2);
    loads.Dropped(started[3].Id);
    EXPECT_EQ(loads.UnderWay(), 1);
    // Only the new row waits; c's load still counts.
    std::vector<StripLoad> next = StartAll(loads);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].Path, "/p/bb.jpg");
    EXPECT_EQ(loads.Loaded(started[2].Id, FakeThumb{"/p/c.jpg", kThumbBytes}), 3);
    // The last waiting thumbnail settles the strip.
    EXPECT_EQ(loads.Pending(), 1);
    Make(loads, next[0]);
    EXPECT_EQ(loads.Pending(), 0);

    // Emptied and given back (undo of "Clear all"): what was shown is shown
    // at once from what is held, what failed is tried again.
    const std::vector<std::string> none;
    EXPECT_FALSE(loads.SetRows(&none));
    EXPECT_TRUE(loads.StartedLoads().empty());
    loads.SetRows(&second);
    EXPECT_EQ(loads.StateAt(0), StripState::Shown);
    EXPECT_NE(loads.PictureAt(0), nullptr);
    EXPECT_EQ(loads.StateAt(1), StripState::Loading);
    EXPECT_EQ(loads.Pending(), 1);
    loads.SetSight(0, 3);
    next = StartAll(loads);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].Path, "/p/b.jpg");
    // Its path leaving the rows while the rest is shown settles the strip.
    const std::vector<std::string> without = {"/p/a.jpg", "/p/c.jpg"};
    EXPECT_TRUE(loads.SetRows(&without));
    EXPECT_FALSE(next[0].Ticket->load());
    EXPECT_TRUE(loads.SameRows(without));
    EXPECT_FALSE(loads.SameRows(second));
}

TEST(StripLoads, PicturesOutOfSightAreDroppedBeyondTheBudgetAndMadeAgainInSight)
{
    const std::vector<std::string> rows = Paths(100);
    // Room for 30 thumbnails; the sight and the rows near it hold 3 + 8.
    const std::size_t budget = 30 * kThumbBytes;
    Loads loads = MakeLoads(budget);
    loads.SetRows(&rows);
    loads.SetSight(0, 2);
    for (const StripLoad& load : StartAll(loads)) {
        Make(loads, load);
        EXPECT_LE(loads.Bytes(), budget);
    }
    EXPECT_EQ(loads.HeldCount(), 30);
    // The oldest out of sight went; those in and near sight stayed.
    for (int row = 0; row < 11; ++row) {
        EXPECT_NE(loads.PictureAt(row), nullptr) << row;
    }
    EXPECT_EQ(loads.PictureAt(20), nullptr);
    EXPECT_EQ(loads.StateAt(20), StripState::Shown);
    EXPECT_NE(loads.PictureAt(99), nullptr);

    // Scrolled to row 20: its rows are made again, the rows near the old
    // sight are no longer kept by it.
    loads.SetSight(20, 22);
    std::vector<StripLoad> again = StartAll(loads);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[0].Path, rows[20]);
    EXPECT_TRUE(again[0].InSight);
    for (const StripLoad& load : again) {
        EXPECT_GE(RowIn(rows, load.Path), 12);
        EXPECT_LE(RowIn(rows, load.Path), 30);
        Make(loads, load);
    }
    for (int row = 12; row <= 30; ++row) {
        EXPECT_NE(loads.PictureAt(row), nullptr) << row;
    }
    EXPECT_LE(loads.Bytes(), budget);

    // A budget smaller than the rows near sight: those stay all the same.
    Loads tight = MakeLoads(2 * kThumbBytes);
    tight.SetRows(&rows);
    tight.SetSight(0, 2);
    for (const StripLoad& load : StartAll(tight, 11)) {
        Make(tight, load);
    }
    EXPECT_EQ(tight.HeldCount(), 11);
}

TEST(StripLoads, AScrollDropsTheLoadsStartedInSightThatAreNowFarFromIt)
{
    const std::vector<std::string> rows = Paths(500);
    Loads loads = MakeLoads();
    loads.SetRows(&rows);
    loads.SetSight(0, 2);
    const std::vector<StripLoad> top = StartAll(loads, 0);
    ASSERT_EQ(top.size(), 3u);
    // Near the old sight they stay; far from it they are dropped and their
    // rows wait again.
    loads.SetSight(5, 7);
    for (const StripLoad& load : top) {
        EXPECT_TRUE(load.Ticket->load());
    }
    loads.SetSight(300, 302);
    for (const StripLoad& load : top) {
        EXPECT_FALSE(load.Ticket->load());
    }
    EXPECT_EQ(loads.UnderWay(), 3);
    const std::vector<StripLoad> there = StartAll(loads, 3);
    ASSERT_EQ(there.size(), 3u);
    EXPECT_EQ(there[0].Path, rows[300]);
    // A late result of a dropped load counts for nothing.
    EXPECT_EQ(loads.Loaded(top[0].Id, FakeThumb{rows[0], kThumbBytes}), -1);
    EXPECT_EQ(loads.StateAt(0), StripState::Loading);
    for (const StripLoad& load : top) {
        loads.Dropped(load.Id);
    }
    EXPECT_EQ(loads.UnderWay(), 3);
    // Back at the top, they are loaded again.
    loads.SetSight(0, 2);
    EXPECT_EQ(StartAll(loads, 0).size(), 3u);
}

// Workers make the loads on their own threads and stop at a cleared ticket,
// while the owner scrolls and changes the rows: the tickets are all they
// share with it.
TEST(StripLoads, WorkersOnThreadsStopAtTheirTickets)
{
    const std::vector<std::string> all = Paths(300);
    const std::vector<std::string> half(all.begin(), all.begin() + 150);
    Loads loads = MakeLoads(40 * kThumbBytes);
    loads.SetRows(&all);

    struct Done {
        StripLoad Load;
        bool Made = false;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<StripLoad> work;
    std::deque<Done> results;
    bool stop = false;
    std::vector<std::thread> workers;
    for (int i = 0; i < 2; ++i) {
        workers.emplace_back([&] {
            for (;;) {
                StripLoad load;
                {
                    std::unique_lock lock(mutex);
                    wake.wait(lock, [&] { return stop || !work.empty(); });
                    if (stop) {
                        return;
                    }
                    load = std::move(work.front());
                    work.pop_front();
                }
                // "Decodes" a few rows, stopping as soon as the ticket asks.
                bool made = true;
                for (int row = 0; row < 20 && made; ++row) {
                    made = load.Ticket->load();
                    std::this_thread::sleep_for(std::chrono::microseconds(20));
                }
                made = made && load.Ticket->load();
                std::lock_guard lock(mutex);
                results.push_back({std::move(load), made});
            }
        });
    }
    std::mt19937 random(7);
    int made = 0;
    const auto handOn = [&] {
        std::deque<Done> done;
        {
            std::lock_guard lock(mutex);
            done.swap(results);
        }
        for (const Done& result : done) {
            // The owner hands on a result only while its ticket stands (the
            // ticket is cleared on this thread only).
            if (result.Made && result.Load.Ticket->load()) {
                loads.Loaded(result.Load.Id, FakeThumb{result.Load.Path, kThumbBytes});
                ++made;
            } else {
                loads.Dropped(result.Load.Id);
            }
        }
    };
    for (int step = 0; step < 400; ++step) {
        if (step == 200) {
            loads.SetRows(&half);
        }
        const int first = static_cast<int>(random() % static_cast<unsigned>(loads.Rows()));
        loads.SetSight(first, std::min(loads.Rows() - 1, first + 2));
        {
            std::lock_guard lock(mutex);
            while (std::optional<StripLoad> load = loads.Next(8)) {
                work.push_back(std::move(*load));
            }
        }
        wake.notify_all();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        handOn();
        EXPECT_LE(loads.Bytes(), 40 * kThumbBytes + 3 * kThumbBytes + 16 * kThumbBytes);
    }
    // Every load handed on comes back once, made or dropped.
    while (loads.UnderWay() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        handOn();
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notify_all();
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_GT(made, 0);
    EXPECT_EQ(loads.Rows(), 150);
}
