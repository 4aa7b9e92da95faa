// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharpness_scorer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/burst_frames.h"
#include "../common/temp_folder.h"
#include "../common/test_paths.h"
#include "sharpness.h"
#include "sharpness_cache.h"

namespace {

// Small pictures cut from a camera picture, each blurred a little more.
std::vector<std::string> WritePictures(const TempFolder& folder, int count)
{
    const RgbImage base = DecodeJpegFile(CorpusDir() + "/canon_hdr_NO.jpg");
    const RgbImage scene = burst_frames::Crop(base, 600, 400, 160, 120);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        const RgbImage frame = i == 0 ? scene : burst_frames::GaussianBlur(scene, 0.4 * i);
        paths.push_back(folder.Write("frame" + std::to_string(i) + ".jpg", burst_frames::Encoded(frame)));
    }
    return paths;
}

// Collects the results in the order they come.
struct Results {
    std::mutex Mutex;
    std::vector<SharpnessResult> List;
    void Add(const SharpnessResult& r)
    {
        std::lock_guard lock(Mutex);
        List.push_back(r);
    }
    std::map<std::string, SharpnessResult> ByPath()
    {
        std::lock_guard lock(Mutex);
        std::map<std::string, SharpnessResult> map;
        for (const SharpnessResult& r : List)
            map[r.Path] = r;
        return map;
    }
};

TEST(SharpnessScorer, ScoresEveryPictureAndSaysWhyOneCannotBe)
{
    TempFolder folder("scorer");
    std::vector<std::string> paths = WritePictures(folder, 6);
    const std::string broken = folder.Write("broken.jpg", "\xFF\xD8 not really");
    const std::string missing = (folder.Path() / "missing.jpg").string();
    Results results;
    {
        SharpnessScorer scorer({.Threads = 2}, [&](const SharpnessResult& r) { results.Add(r); });
        scorer.Add(paths);
        scorer.Add({broken, missing, paths[0]});  // paths[0] is queued or done: at most once more
        scorer.WaitIdle();
        EXPECT_EQ(scorer.Pending(), 0u);
    }
    auto byPath = results.ByPath();
    for (const std::string& path : paths) {
        ASSERT_TRUE(byPath[path].Score) << path;
        EXPECT_EQ(*byPath[path].Score, MeasureJpegFileSharpness(path, 1 << 20).Score);
        EXPECT_FALSE(byPath[path].Cached);
    }
    // Sharper first: the frames were blurred more and more.
    for (std::size_t i = 1; i < paths.size(); ++i)
        EXPECT_LT(*byPath[paths[i]].Score, *byPath[paths[i - 1]].Score) << i;
    EXPECT_FALSE(byPath[broken].Score);
    EXPECT_FALSE(byPath[broken].Error.Empty());
    EXPECT_FALSE(byPath[missing].Score);
    EXPECT_NE(byPath[missing].Error.English().find("missing.jpg"), std::string::npos)
        << byPath[missing].Error.English();
}

TEST(SharpnessScorer, PicturesPreferredComeFirst)
{
    TempFolder folder("scorer");
    const std::vector<std::string> paths = WritePictures(folder, 8);
    Results results;
    std::promise<void> firstDone, preferred;
    std::shared_future<void> preferredDone = preferred.get_future().share();
    SharpnessScorer scorer({.Threads = 1}, [&](const SharpnessResult& r) {
        // The first result waits until the test has preferred others, so the
        // one worker holds the rest of the queue untouched meanwhile.
        if (r.Path == paths[0]) {
            firstDone.set_value();
            preferredDone.wait();
        }
        results.Add(r);
    });
    scorer.Add(paths);
    // The worker takes paths[0] first; wait until it has, then prefer.
    firstDone.get_future().wait();
    scorer.Prefer({paths[6], paths[3], paths[6]});
    preferred.set_value();
    scorer.WaitIdle();
    std::vector<std::string> order;
    for (const SharpnessResult& r : results.List)
        order.push_back(r.Path);
    EXPECT_EQ(order, (std::vector<std::string>{paths[0], paths[6], paths[3], paths[1], paths[2], paths[4], paths[5],
                                               paths[7]}));
}

TEST(SharpnessScorer, AReopenedCardComesFromTheCacheSaveAChangedFile)
{
    TempFolder folder("scorer");
    const std::vector<std::string> paths = WritePictures(folder, 4);
    const std::string cacheFile = (folder.Path() / "cache" / "sharpness").string();
    std::map<std::string, SharpnessResult> first;
    {
        SharpnessCache cache(cacheFile);
        Results results;
        SharpnessScorer scorer({.Threads = 2, .Cache = &cache}, [&](const SharpnessResult& r) { results.Add(r); });
        scorer.Add(paths);
        scorer.WaitIdle();
        first = results.ByPath();
    }
    // The file's time changes (a picture edited in place): measured again.
    const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    ASSERT_EQ(::utimensat(AT_FDCWD, paths[2].c_str(), times, 0), 0);

    SharpnessCache cache(cacheFile);  // as the next start of the program reads it
    Results results;
    SharpnessScorer scorer({.Threads = 2, .Cache = &cache}, [&](const SharpnessResult& r) { results.Add(r); });
    scorer.Add(paths);
    scorer.WaitIdle();
    auto again = results.ByPath();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(again[paths[i]].Cached, i != 2) << i;
        EXPECT_EQ(again[paths[i]].Score, first[paths[i]].Score) << i;
    }
}

TEST(SharpnessScorer, AStopEndsTheRunSoon)
{
    TempFolder folder("scorer");
    const std::string big =
        folder.Write("big.jpg", burst_frames::Encoded(DecodeJpegFile(CorpusDir() + "/canon_hdr_NO.jpg")));
    Results results;
    SharpnessScorer scorer({.Threads = 2}, [&](const SharpnessResult& r) { results.Add(r); });
    // Distinct names for one file: a queue of 200 pictures.
    std::vector<std::string> many(200);
    for (int i = 0; i < 200; ++i) {
        const std::string link = (folder.Path() / ("link" + std::to_string(i) + ".jpg")).string();
        ASSERT_EQ(::symlink(big.c_str(), link.c_str()), 0);
        many[std::size_t(i)] = link;
    }
    scorer.Add(many);
    scorer.RequestStop();
    scorer.WaitIdle();
    // The queue is gone; at most the two pictures in flight remain.
    EXPECT_LE(scorer.Pending(), 2u);
    scorer.Add({big});
    scorer.Prefer({big});
    EXPECT_LE(scorer.Pending(), 2u);
    std::lock_guard lock(results.Mutex);
    EXPECT_LT(results.List.size(), many.size());
}

}  // namespace
