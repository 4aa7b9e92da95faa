// SPDX-License-Identifier: GPL-3.0-or-later
// The sharpness scores of a card of 24-megapixel pictures against the floor
// of the same reduced decodes, measured in one run on the same threads.
//
//   sharpness_bench [PICTURES [DISTINCT [THREADS [ROUNDS [DIR]]]]]
//       Makes DISTINCT camera-like JPEGs of 6000 x 4000 (default 12) in DIR
//       (a new folder under $TMPDIR unless given; kept pictures are used
//       again) and PICTURES names for them (default 400, links taken in
//       turn), then times, each in turn and ROUNDS times (default 3, the
//       best kept):
//         - the scorer (SharpnessScorer, THREADS threads, default 2, no
//           cache) scoring every name;
//         - the floor in this process: the same reduced decode
//           (DecodeJpegReduced at the scale the score takes) of every name
//           on as many threads;
//         - the floor as a program: `djpeg -scale M/8` of every name, THREADS
//           at a time (xargs -P), its output dropped;
//         - a second scorer run through a filled cache (a reopened card);
//         - on this thread alone, for each of the first 100 names the
//           reduced decode and then the score right after it, so that both
//           see the same load of a busy machine (the sums compared).
//       Prints the times and the ratios of the scorer to each floor.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "camera_pictures.h"
#include "file_bytes.h"
#include "jpeg_decode.h"
#include "sharpness.h"
#include "sharpness_cache.h"
#include "sharpness_scorer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

double TimeScorer(const std::vector<std::string>& names, int threads, SharpnessCache* cache)
{
    const Clock::time_point start = Clock::now();
    std::atomic<int> scored{0};
    {
        SharpnessScorer scorer({.Threads = threads, .Cache = cache}, [&](const SharpnessResult& r) {
            if (r.Score)
                ++scored;
        });
        scorer.Add(names);
        scorer.WaitIdle();
    }
    const double seconds = Seconds(start);
    if (scored != static_cast<int>(names.size()))
        std::fprintf(stderr, "only %d of %zu scored\n", scored.load(), names.size());
    return seconds;
}

// The reduced decode of one picture as the floor does it.
void ReducedDecode(const std::string& name)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(name);
    const JpegSize frame = ReadJpegSize(bytes.data(), bytes.size());
    const int eighths = SharpnessDecodeEighths(frame.Width, frame.Height);
    const RgbImage image = DecodeJpegReduced(bytes.data(), bytes.size(), (frame.Width * eighths + 7) / 8,
                                             (frame.Height * eighths + 7) / 8, kShowJpegDecode);
    if (image.Empty())
        std::abort();
}

double TimeReducedDecodes(const std::vector<std::string>& names, int threads)
{
    const Clock::time_point start = Clock::now();
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < names.size();)
                ReducedDecode(names[i]);
        });
    }
    for (std::thread& w : workers)
        w.join();
    return Seconds(start);
}

// The score and the floor of each picture one right after the other on
// this thread, so that both see the same load: the sums of each.
std::pair<double, double> TimePaired(const std::vector<std::string>& names)
{
    double score = 0, floor = 0;
    for (const std::string& name : names) {
        Clock::time_point start = Clock::now();
        ReducedDecode(name);
        floor += Seconds(start);
        start = Clock::now();
        if (MeasureJpegFileSharpness(name, UINT64_MAX, kShowJpegDecode).Score <= 0)
            std::abort();
        score += Seconds(start);
    }
    return {score, floor};
}

double TimeDjpeg(const fs::path& list, int eighths, int threads)
{
    const std::string command = "xargs -0 -P " + std::to_string(threads) + " -n 1 djpeg -scale " +
                                std::to_string(eighths) + "/8 -outfile /dev/null < '" + list.string() + "'";
    const Clock::time_point start = Clock::now();
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "djpeg failed\n");
    return Seconds(start);
}

}  // namespace

int main(int argc, char** argv)
{
    const int pictures = argc > 1 ? std::atoi(argv[1]) : 400;
    const int distinct = argc > 2 ? std::atoi(argv[2]) : 12;
    const int threads = argc > 3 ? std::atoi(argv[3]) : 2;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;
    const fs::path dir = BenchWorkFolder(argc > 5 ? argv[5] : nullptr, "sharpness_bench");
    if (pictures < 1 || distinct < 1 || threads < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: sharpness_bench [PICTURES [DISTINCT [THREADS [ROUNDS [DIR]]]]]\n");
        return 2;
    }
    const std::vector<fs::path> files = MakeCameraPictures(dir, distinct, 6000, 4000, "camera");
    const fs::path links = dir / "card";
    fs::create_directories(links);
    std::vector<std::string> names;
    std::string nulList;
    for (int i = 0; i < pictures; ++i) {
        const fs::path link = links / ("IMG_" + std::to_string(10000 + i) + ".jpg");
        if (!fs::is_symlink(link))
            fs::create_symlink(files[std::size_t(i % distinct)], link);
        names.push_back(link.string());
        nulList += link.string() + '\0';
    }
    const fs::path list = dir / "card.list";
    std::ofstream(list, std::ios::binary) << nulList;

    const std::vector<uint8_t> first = ReadFileBytes(files[0].string());
    const JpegSize frame = ReadJpegSize(first.data(), first.size());
    const int eighths = SharpnessDecodeEighths(frame.Width, frame.Height);
    std::printf("%d pictures (%d distinct, %d x %d, %.1f MB each), %d threads, best of %d rounds; score and floor at "
                "scale %d/8\n",
                pictures, distinct, frame.Width, frame.Height, first.size() / 1e6, threads, rounds, eighths);

    double scorer = 1e30, inProcess = 1e30, djpeg = 1e30;
    for (int round = 0; round < rounds; ++round) {
        inProcess = std::min(inProcess, TimeReducedDecodes(names, threads));
        scorer = std::min(scorer, TimeScorer(names, threads, nullptr));
        djpeg = std::min(djpeg, TimeDjpeg(list, eighths, threads));
        std::fflush(stdout);
    }
    // Paired on one thread over the first names (at most 100).
    const std::vector<std::string> some(names.begin(), names.begin() + std::min<std::size_t>(names.size(), 100));
    const auto [pairedScore, pairedFloor] = TimePaired(some);
    SharpnessCache cache((dir / "cache").string());
    TimeScorer(names, threads, &cache);  // fills the cache
    SharpnessCache reopened((dir / "cache").string());
    const double cached = TimeScorer(names, threads, &reopened);

    std::printf("scorer:                       %7.2f s  %6.1f ms a picture\n", scorer, 1e3 * scorer / pictures);
    std::printf("floor, reduced decode here:   %7.2f s  %6.1f ms a picture  scorer / floor %.3f\n", inProcess,
                1e3 * inProcess / pictures, scorer / inProcess);
    std::printf("floor, djpeg -scale %d/8:      %7.2f s  %6.1f ms a picture  scorer / floor %.3f\n", eighths, djpeg,
                1e3 * djpeg / pictures, scorer / djpeg);
    std::printf(
        "paired, one thread, %zu pictures: score %.1f ms, reduced decode %.1f ms a picture: score / floor %.3f\n",
        some.size(), 1e3 * pairedScore / some.size(), 1e3 * pairedFloor / some.size(), pairedScore / pairedFloor);
    std::printf("reopened card (cache):        %7.3f s  %6.3f ms a picture\n", cached, 1e3 * cached / pictures);
    return 0;
}
