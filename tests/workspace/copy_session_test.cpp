// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../common/temp_folder.h"
#include "copy_session.h"
#include "jpeg_encode.h"

namespace {

namespace fs = std::filesystem;

// A small real picture, so that a recompressed copy differs from its source.
std::string SmallJpeg(int seed)
{
    RgbImage image;
    image.Width = 48;
    image.Height = 32;
    image.Pixels.resize(static_cast<std::size_t>(image.Width) * image.Height * 3);
    for (std::size_t i = 0; i < image.Pixels.size(); ++i)
        image.Pixels[i] = static_cast<uint8_t>(i * 7 + seed);
    const std::vector<uint8_t> bytes = EncodeJpeg(image, kScaleSettings);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::string> Listing(const fs::path& folder)
{
    std::vector<std::string> names;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class CopySessionTest : public testing::Test {
protected:
    // count pictures numbered 1, copied by one worker (so that they go in
    // list order) into the target.
    CopyRequest Request(int count)
    {
        CopyRequest request;
        for (int i = 0; i < count; ++i)
            request.Items.push_back({folder_.Write("sources/p" + std::to_string(i) + ".jpg", SmallJpeg(i)), "1"});
        request.Target = target_.string();
        request.Jobs = 1;
        return request;
    }

    TempFolder folder_{"sortiva-session"};
    const fs::path target_ = [this] {
        fs::create_directories(folder_.Path() / "target");
        return folder_.Path() / "target";
    }();
};

// A stop at each moment of a run: before it starts, when the second file is
// taken up (from the run's own worker), by the owner's extra stop (a
// signal's) at the same moment, and once the last file is done. The run
// stops between files only; a stop after the last one changes nothing.
TEST_F(CopySessionTest, AStopAtEachMomentKeepsWhatWasFinished)
{
    enum class Moment { BeforeStart, SecondFile, SignalAtSecondFile, AfterLastFile };
    struct Case {
        const char* Name;
        Moment When;
        std::size_t Copied;
        const char* Heading;
    };
    for (const Case& c : {Case{"before start", Moment::BeforeStart, 0, "Copy stopped: 0 of 3 pictures copied"},
                          Case{"second file", Moment::SecondFile, 1, "Copy stopped: 1 of 3 pictures copied"},
                          Case{"signal", Moment::SignalAtSecondFile, 1, "Copy stopped: 1 of 3 pictures copied"},
                          Case{"after the last", Moment::AfterLastFile, 3, "Copy finish"}}) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(target_ / "1");
        CopySession* self = nullptr;
        std::atomic<bool> signal{false};
        CopySessionEvents events;
        events.FileStarted = [&](std::size_t index, std::size_t, const std::string&, const std::string&) {
            if (index == 1 && c.When == Moment::SecondFile)
                self->RequestStop();
            if (index == 1 && c.When == Moment::SignalAtSecondFile)
                signal = true;
        };
        events.Progress = [&](const CopyProgress& progress) {
            if (c.When == Moment::AfterLastFile && progress.Finished == progress.Count)
                self->RequestStop();
        };
        events.StopAsked = [&] { return signal.load(); };
        CopySession session(Request(3), events);
        self = &session;
        if (c.When == Moment::BeforeStart)
            session.RequestStop();
        session.Start();
        session.Wait();
        ASSERT_TRUE(session.Ended());
        const CopyOutcome outcome = session.TakeOutcome();
        ASSERT_FALSE(outcome.Failure);
        EXPECT_FALSE(outcome.Aborted);
        EXPECT_EQ(outcome.Heading.English(), c.Heading);
        EXPECT_EQ(outcome.Result.Copied, c.Copied);
        EXPECT_EQ(outcome.Result.Count, 3u);
        EXPECT_TRUE(outcome.Result.Notes.empty());
        // Whole copies only, no temporary file beside them.
        const std::vector<std::string> names = Listing(target_ / "1");
        EXPECT_EQ(names.size(), c.Copied);
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(ReadAll(target_ / "1" / names[i]), SmallJpeg(static_cast<int>(i)));
        EXPECT_TRUE(session.StopRequested());
    }
}

// Progress comes in order: the pictures done and the share of the run never
// go back, the last report is the whole run, LastProgress holds it, and
// Ended comes after every report.
TEST_F(CopySessionTest, ProgressComesInOrderAndEndedLast)
{
    std::mutex mutex;
    std::vector<CopyProgress> reports;
    std::size_t reportsAtEnd = 0;
    bool endedTwice = false;
    bool ended = false;
    CopySessionEvents events;
    events.Progress = [&](const CopyProgress& progress) {
        const std::lock_guard lock(mutex);
        reports.push_back(progress);
    };
    events.Ended = [&] {
        const std::lock_guard lock(mutex);
        endedTwice = ended;
        ended = true;
        reportsAtEnd = reports.size();
    };
    CopyRequest request = Request(6);
    request.Jobs = 2;
    CopySession session(std::move(request), events);
    EXPECT_EQ(session.Count(), 6u);
    EXPECT_EQ(session.LastProgress().Finished, 0u);
    EXPECT_FALSE(session.Ended());
    session.Start();
    session.Wait();
    const CopyOutcome outcome = session.TakeOutcome();
    EXPECT_EQ(outcome.Heading.English(), "Copy finish");
    EXPECT_EQ(outcome.Result.Copied, 6u);

    const std::lock_guard lock(mutex);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reportsAtEnd, reports.size());
    EXPECT_TRUE(ended);
    EXPECT_FALSE(endedTwice);
    for (std::size_t i = 1; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(reports[i].Finished, reports[i - 1].Finished);
        EXPECT_GE(reports[i].Fraction, reports[i - 1].Fraction);
        EXPECT_EQ(reports[i].Count, 6u);
    }
    EXPECT_EQ(reports.back().Finished, 6u);
    EXPECT_DOUBLE_EQ(reports.back().Fraction, 1.0);
    EXPECT_EQ(session.LastProgress().Finished, 6u);
}

// The controls the owner sets during the run reach the files taken up after
// the change, not those before.
TEST_F(CopySessionTest, ControlsSetDuringTheRunReachTheFilesAfter)
{
    CopySession* self = nullptr;
    CopySessionEvents events;
    events.FileStarted = [&](std::size_t index, std::size_t, const std::string&, const std::string&) {
        if (index == 0)
            self->SetControls({true, 0, 0});
    };
    CopySession session(Request(2), events);
    self = &session;
    EXPECT_FALSE(session.Controls().Compress);
    session.Start();
    session.Wait();
    EXPECT_EQ(session.TakeOutcome().Heading.English(), "Copy finish");
    EXPECT_EQ(ReadAll(target_ / "1" / "p0.jpg"), SmallJpeg(0));
    const std::string second = ReadAll(target_ / "1" / "p1.jpg");
    EXPECT_FALSE(second.empty());
    EXPECT_NE(second, SmallJpeg(1));
}

// The three ends besides a plain finish: a numbered folder that cannot be
// made (the files before it are copied, its message heads the outcome), a
// run refused before its first file, and a failure noted per file.
TEST_F(CopySessionTest, AbortRefusalAndNotesReachTheOutcome)
{
    {
        SCOPED_TRACE("aborted");
        WriteAll(target_ / "2", "a file where the folder would go");
        CopyRequest request = Request(2);
        request.Items[1].Number = "2";
        CopySession session(std::move(request));
        session.Start();
        session.Wait();
        const CopyOutcome outcome = session.TakeOutcome();
        EXPECT_TRUE(outcome.Aborted);
        EXPECT_FALSE(outcome.Failure);
        EXPECT_EQ(outcome.Heading.English(), "Cannot create folder \"" + target_.string() + "/2\": File exists");
        EXPECT_EQ(outcome.Result.Copied, 1u);
        EXPECT_EQ(Listing(target_ / "1"), std::vector<std::string>{"p0.jpg"});
    }
    {
        SCOPED_TRACE("refused");
        CopyRequest request = Request(1);
        request.Target = (folder_.Path() / "missing").string();
        CopySession session(std::move(request));
        session.Start();
        session.Wait();
        const CopyOutcome outcome = session.TakeOutcome();
        ASSERT_TRUE(outcome.Failure);
        EXPECT_THROW(std::rethrow_exception(outcome.Failure), CopyRunRefused);
        EXPECT_FALSE(fs::exists(folder_.Path() / "missing"));
    }
    {
        SCOPED_TRACE("a file that fails");
        CopyRequest request = Request(2);
        fs::remove(request.Items[0].Path);
        CopySession session(std::move(request));
        session.Start();
        session.Wait();
        const CopyOutcome outcome = session.TakeOutcome();
        EXPECT_EQ(outcome.Heading.English(), "Copy finish");
        ASSERT_EQ(outcome.Result.Notes.size(), 1u);
        EXPECT_EQ(outcome.Result.Notes[0].Text, "cannot open: No such file or directory");
        EXPECT_TRUE(outcome.Result.Failed());
    }
}

// A session that goes while its run is under way (the program ends another
// way) stops the run and waits for its end: the first file, held until the
// stop is asked, is dropped and nothing half-written stays.
TEST_F(CopySessionTest, DestroyingARunningSessionStopsAndWaits)
{
    CopySession* self = nullptr;
    std::atomic<bool> ended{false};
    CopySessionEvents events;
    events.FileStarted = [&](std::size_t, std::size_t, const std::string&, const std::string&) {
        while (!self->StopRequested())
            std::this_thread::yield();
    };
    events.Ended = [&] { ended = true; };
    {
        CopySession session(Request(3), events);
        self = &session;
        session.Start();
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(fs::is_directory(target_ / "1"));
    EXPECT_TRUE(Listing(target_ / "1").empty());
}

TEST_F(CopySessionTest, StartsOnceAndHasNoOutcomeBeforeItsEnd)
{
    CopySession session(Request(1));
    EXPECT_THROW(session.TakeOutcome(), std::logic_error);
    session.Start();
    EXPECT_THROW(session.Start(), std::logic_error);
    session.Wait();
    EXPECT_EQ(session.TakeOutcome().Heading.English(), "Copy finish");
}

}  // namespace
