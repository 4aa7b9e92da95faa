// SPDX-License-Identifier: GPL-3.0-or-later
// The worst case over the hostile files of the malformed-file tests: time per
// file of the reader (one reading, everything decoded) and of the thumbnail
// extractor (search, copy, decode), each the fastest of several rounds so
// that a busy machine does not decide; the info text and report are shown
// beside them. Memory is the peak of the heap during one reading, counted at
// operator new. The decoder's refusals (thousands of scans, a huge frame) are
// timed the same way. The recompression bombs (a cut-short huge frame, a
// hundred and one scans, a real picture cut in half) go through what a
// recompressed copy does, a strict decode and an encode, each in a child
// process of its own that reports its time and peak resident memory.
// The windows' loaders (view window and strip) meet a 14000 x 14000
// progressive file of 99 scans, and the copy a real 196-megapixel picture
// (recompressed, scaled, and stopped half way), each in a child as well.
//
//   malformed_bench [ROUNDS]    (default 20; run a release build)
//
// Targets: at most 5 ms per file for the reader and for the extractor, below
// 20 MiB of heap for one reading, and at most 0.5 s and 100 MiB per
// recompression bomb; the loaders refuse the 99-scan file within 1 s; the
// copy of the 196-megapixel picture stays within 3 bytes per pixel + 64 MiB
// and ends within 1 s of a stop. Exit 1 when one is missed.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "../tests/common/child_cost.h"
#include "../tests/imaging/malformed_jpegs.h"
#include "../tests/metadata/malformed_files.h"
#include "../tests/workspace/report_lines.h"
#include "camera_summary.h"
#include "copy_run.h"
#include "exif/endind.h"
#include "exif/imgdata.h"
#include "jpeg_decode.h"
#include "jpeg_encode.h"
#include "picture_pipeline.h"
#include "thumbnail.h"

namespace {

// Heap in use and its peak since the last reset, through operator new.
std::atomic<std::size_t> heapNow{0};
std::atomic<std::size_t> heapPeak{0};

void CountAllocation(std::size_t n)
{
    const std::size_t now = heapNow += n;
    std::size_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
}

}  // namespace

// Each block carries its size in front, so delete knows what to give back.
void* operator new(std::size_t n)
{
    void* p = std::malloc(n + 16);
    if (!p)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = n;
    CountAllocation(n);
    return static_cast<char*>(p) + 16;
}

void operator delete(void* p) noexcept
{
    if (!p)
        return;
    void* block = static_cast<char*>(p) - 16;
    heapNow -= *static_cast<std::size_t*>(block);
    std::free(block);
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

void* operator new[](std::size_t n)
{
    return operator new(n);
}

void operator delete[](void* p) noexcept
{
    operator delete(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    operator delete(p);
}

namespace {

using Clock = std::chrono::steady_clock;

// The fastest of rounds runs of work, in milliseconds.
double Fastest(int rounds, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

// Peak heap above what was in use before, for one run of work.
std::size_t PeakHeap(const std::function<void()>& work)
{
    heapPeak = heapNow.load();
    const std::size_t before = heapNow;
    work();
    return heapPeak - before;
}

void ReadOnce(const malformed::File& f)
{
    TimgData reading(DecodeAll);
    reading.ReadData(f.FileName, f.Bytes);
}

void ExtractOnce(const std::string& bytes)
{
    MemoryByteStream stream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    RgbImage picture;
    LoadThumbnailFromStream(stream, picture);
}

void ReportOnce(const malformed::File& f)
{
    FormatCameraSummary(ReadCameraSummaryData(f.FileName, f.Bytes));
    try {
        ReportData(f.FileName, f.Bytes, [](const std::string&) {});
    } catch (const DecodeFailure&) {
    }
}

// The malformed decoder inputs: 5000 repeated scans, a 60000 x 60000 frame.
std::vector<std::pair<std::string, std::vector<uint8_t>>> DecoderCases()
{
    std::vector<uint8_t> huge = malformed_jpeg::SmallPicture(true, 8);
    malformed_jpeg::SetFrameSize(huge, 60000, 60000);
    return {{"progressive file with 5000 scans", malformed_jpeg::ManyScans(5000, 8)},
            {"frame of 60000 x 60000 pixels", huge}};
}

// A 14000 x 14000 picture (196 megapixels) of real pixels, baseline, written
// row by row so that it is never whole in memory.
std::string WriteHugePicture(const std::filesystem::path& folder)
{
    constexpr int kSide = 14000;
    std::vector<uint8_t> row(kSide * 3);
    int y = 0;
    const std::vector<uint8_t> jpeg = EncodeJpegRows(kSide, kSide,
                                                     [&] {
                                                         for (int x = 0; x < kSide; ++x) {
                                                             row[x * 3] = static_cast<uint8_t>(x ^ y);
                                                             row[x * 3 + 1] = static_cast<uint8_t>((x + y) >> 4);
                                                             row[x * 3 + 2] = static_cast<uint8_t>(y >> 6);
                                                         }
                                                         ++y;
                                                         return row.data();
                                                     },
                                                     {90, false});
    const std::filesystem::path path = folder / "huge.jpg";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    return path.string();
}

// A copy run as the windows drive it: the controls, and a stop that a timer
// may set.
struct BenchHooks : CopyRunHooks {
    CopyControls Controls;
    std::atomic<bool> Stop{false};
    CopyControls ReadControls() override { return Controls; }
    bool StopRequested() override { return Stop; }
};

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::vector<malformed::File> files = malformed::Files();

    std::printf("%-66s %9s %9s %9s %10s\n", "file", "read ms", "thumb ms", "report ms", "heap KiB");
    double worstRead = 0, worstThumb = 0;
    std::size_t worstHeap = 0;
    std::string worstReadFile, worstThumbFile, worstHeapFile;
    for (const malformed::File& f : files) {
        const double read = Fastest(rounds, [&] { ReadOnce(f); });
        const double thumb = Fastest(rounds, [&] { ExtractOnce(f.Bytes); });
        const double report = Fastest(std::max(1, rounds / 4), [&] { ReportOnce(f); });
        const std::size_t heap = PeakHeap([&] { ReadOnce(f); });
        std::printf("%-66s %9.3f %9.3f %9.3f %10.1f\n", f.What.c_str(), read, thumb, report, heap / 1024.0);
        if (read > worstRead) {
            worstRead = read;
            worstReadFile = f.What;
        }
        if (thumb > worstThumb) {
            worstThumb = thumb;
            worstThumbFile = f.What;
        }
        if (heap > worstHeap) {
            worstHeap = heap;
            worstHeapFile = f.What;
        }
    }

    bool copyOk = true;
    double worstDecode = 0;
    for (const auto& [what, bytes] : DecoderCases()) {
        std::string message = "decoded";
        // A named reference, as clang before 16 cannot capture a structured
        // binding in a lambda.
        const auto& jpeg = bytes;
        const double ms = Fastest(std::max(1, rounds / 4), [&] {
            try {
                DecodeJpeg(jpeg.data(), jpeg.size());
            } catch (const ImagingError& e) {
                message = e.what();
            }
        });
        worstDecode = std::max(worstDecode, ms);
        std::printf("decoder, %-40s %9.3f ms: %s\n", what.c_str(), ms, message.c_str());
    }

    // The recompression of each bomb as a copy does it: the slowest of a few
    // runs, each in a fresh child so that its peak memory is its own.
    double worstBombMs = 0;
    long worstBombKiB = 0;
    for (const malformed_jpeg::Case& bomb :
         malformed_jpeg::RecompressionBombs(std::string(SORTIVA_CORPUS_DIR) + "/DSCN0010.jpg")) {
        ChildCost worst;
        for (int i = 0; i < std::max(1, rounds / 4); ++i) {
            const ChildCost cost = CostInChild([&] {
                try {
                    const RgbImage picture = DecodeJpeg(bomb.Bytes.data(), bomb.Bytes.size(), kStrictJpegDecode);
                    return "recompressed to " + std::to_string(EncodeJpeg(picture, kRecompressSettings).size()) +
                           " bytes";
                } catch (const ImagingError& e) {
                    return std::string("refused: ") + e.what();
                }
            });
            worst.Milliseconds = std::max(worst.Milliseconds, cost.Milliseconds);
            worst.PeakGrowthKiB = std::max(worst.PeakGrowthKiB, cost.PeakGrowthKiB);
            worst.Outcome = cost.Outcome;
        }
        worstBombMs = std::max(worstBombMs, worst.Milliseconds);
        worstBombKiB = std::max(worstBombKiB, worst.PeakGrowthKiB);
        std::printf("recompression, %-50s %9.3f ms %8.1f MiB: %s\n", bomb.What.c_str(), worst.Milliseconds,
                    worst.PeakGrowthKiB / 1024.0, worst.Outcome.c_str());
    }

    // The windows' loaders and the 14000 x 14000 file of 99 scans.
    double worstShowMs = 0;
    {
        namespace fs = std::filesystem;
        const fs::path folder = fs::temp_directory_path() / ("sortiva-malformed-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const std::vector<uint8_t> costly = malformed_jpeg::ManyScans(99, 14000);
        const std::string path = (folder / "costly.jpg").string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(costly.data()), static_cast<std::streamsize>(costly.size()));
        for (const bool strip : {false, true}) {
            const ChildCost cost = CostInChild([&] {
                try {
                    PictureRequest request;
                    request.CoverWidth = strip ? 200 : 1200;
                    request.CoverHeight = strip ? 200 : 900;
                    PicturePipeline().Load(path, request);
                    return std::string("shown");
                } catch (const std::exception& e) {
                    return std::string("refused: ") + e.what();
                }
            });
            worstShowMs = std::max(worstShowMs, cost.Milliseconds);
            std::printf("%-14s 14000 x 14000, 99 scans %9.3f ms %8.1f MiB: %s\n", strip ? "strip" : "view window",
                        cost.Milliseconds, cost.PeakGrowthKiB / 1024.0, cost.Outcome.c_str());
        }

        // The copy of a 196-megapixel picture: recompressed, then also
        // scaled, then stopped seven seconds in (inside its progressive encode).
        std::printf("writing a 14000 x 14000 picture ...\n");
        const std::string huge = WriteHugePicture(folder);
        const double boundMiB = 3.0 * 14000 * 14000 / 1048576.0 + 64;
        struct CopyCase {
            const char* What;
            CopyControls Controls;
            bool Stop;
        };
        for (const CopyCase& c : {CopyCase{"recompressed", {true, 0, 0}, false},
                                  CopyCase{"recompressed and scaled", {true, 1600, 1200}, false},
                                  CopyCase{"stopped 7 s into it", {true, 1600, 1200}, true}}) {
            const fs::path target = folder / "target";
            fs::remove_all(target);
            fs::create_directories(target);
            const ChildCost cost = CostInChild([&] {
                BenchHooks hooks;
                hooks.Controls = c.Controls;
                std::chrono::steady_clock::time_point asked;
                std::jthread stopper;
                if (c.Stop)
                    stopper = std::jthread([&] {
                        std::this_thread::sleep_for(std::chrono::seconds(7));
                        asked = std::chrono::steady_clock::now();
                        hooks.Stop = true;
                    });
                const CopyRunResult result = RunNumberedCopy({{huge, "1"}}, target.string(), hooks, 1);
                const double afterStop =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
                std::string outcome = CopyFinishText(result);
                if (c.Stop)
                    outcome += " (" + std::to_string(static_cast<int>(afterStop)) + " ms after the stop)";
                return outcome;
            });
            const bool withinBound = cost.PeakGrowthKiB / 1024.0 <= boundMiB;
            copyOk = copyOk && withinBound;
            if (c.Stop) {
                const std::size_t at = cost.Outcome.find(" ms after the stop");
                const std::size_t from = cost.Outcome.rfind('(', at);
                const double ms = at == std::string::npos ? 1e9 : std::atof(cost.Outcome.c_str() + from + 1);
                copyOk = copyOk && ms <= 1000;
            }
            std::printf("copy of 196 MP, %-24s %9.0f ms %8.1f MiB (bound %.0f MiB): %s\n", c.What, cost.Milliseconds,
                        cost.PeakGrowthKiB / 1024.0, boundMiB, cost.Outcome.c_str());
        }
        fs::remove_all(folder);
    }
    const bool showOk = worstShowMs <= 1000.0;

    const bool readOk = worstRead <= 5.0, thumbOk = worstThumb <= 5.0, heapOk = worstHeap < (20u << 20);
    const bool decodeOk = worstDecode < 1000.0;
    const bool bombsOk = worstBombMs <= 500.0 && worstBombKiB <= 100 * 1024;
    std::printf("\n%zu hostile files, fastest of %d rounds each\n", files.size(), rounds);
    std::printf("reader:    worst %.3f ms per file (%s), target 5 ms: %s\n", worstRead, worstReadFile.c_str(),
                readOk ? "met" : "MISSED");
    std::printf("extractor: worst %.3f ms per file (%s), target 5 ms: %s\n", worstThumb, worstThumbFile.c_str(),
                thumbOk ? "met" : "MISSED");
    std::printf("memory:    peak heap of one reading %.2f MiB (%s), target below 20 MiB: %s\n", worstHeap / 1048576.0,
                worstHeapFile.c_str(), heapOk ? "met" : "MISSED");
    std::printf("decoder:   refusals within %.3f ms, target 1 s: %s\n", worstDecode, decodeOk ? "met" : "MISSED");
    std::printf("recompression bombs: worst %.3f ms and %.1f MiB, target 500 ms and 100 MiB: %s\n", worstBombMs,
                worstBombKiB / 1024.0, bombsOk ? "met" : "MISSED");
    std::printf("windows' loaders: the 99-scan 14000 x 14000 file within %.3f ms, target 1 s: %s\n", worstShowMs,
                showOk ? "met" : "MISSED");
    std::printf("copy of 196 MP: within 3 bytes per pixel + 64 MiB and 1 s from a stop: %s\n",
                copyOk ? "met" : "MISSED");
    return readOk && thumbOk && heapOk && decodeOk && bombsOk && showOk && copyOk ? 0 : 1;
}
