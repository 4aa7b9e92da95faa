// SPDX-License-Identifier: GPL-3.0-or-later
// The EXIF thumbnail extractor over the corpus JPEGs.
//
//   thumbnail_bench [benchmark flags]
//       First checks, file by file, that the extractor reads nothing of the
//       main image (it stops before the entropy-coded data after the start of
//       scan) and prints the bytes read; then runs the benchmarks: finding and
//       copying the thumbnail of every file, and finding, copying and decoding
//       the 160 x 120 thumbnails to RGB.
//   thumbnail_bench --write-to DIR FILE...
//       Writes each FILE's thumbnail to DIR/<name>-thumb.jpg: one process for
//       many files, to set against exiv2 -et (see thumbnail_vs_exiv2.sh).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "thumbnail.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> CorpusJpegs()
{
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(SORTIVA_CORPUS_DIR)) {
        if (entry.path().extension() == ".jpg")
            paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Where the main image's entropy-coded data begins: just after the first
// start-of-scan segment. A plain walk of the segment chain, independent of
// the extractor's.
uint64_t MainImageStart(const std::vector<uint8_t>& file)
{
    std::size_t pos = 2;
    while (pos + 4 <= file.size()) {
        if (file[pos] != 0xFF)
            break;
        if (file[pos + 1] == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        const std::size_t length = std::size_t{file[pos + 2]} << 8 | file[pos + 3];
        if (file[pos + 1] == 0xDA)
            return pos + 2 + length;
        pos += 2 + length;
    }
    return file.size();
}

uint64_t ProcessBytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return 0;
}

// Prints the bytes read per file; false when any read reached the main image.
bool CheckNothingOfTheMainImageIsRead(const std::vector<std::string>& paths)
{
    bool ok = true;
    uint64_t totalRead = 0;
    uint64_t totalSize = 0;
    std::printf("%-32s %10s %10s %10s %10s %s\n", "file", "size", "read", "furthest", "main image", "thumbnail");
    const uint64_t before = ProcessBytesRead();
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        const uint64_t mainImage = MainImageStart(bytes);

        FileByteStream stream(path);
        std::vector<uint8_t> thumbnail;
        const bool found = ReadExifThumbnail(stream, thumbnail);
        const bool clean = stream.FurthestRead() <= mainImage;
        ok = ok && clean;
        totalRead += stream.BytesRead();
        totalSize += bytes.size();
        std::printf("%-32s %10zu %10llu %10llu %10llu %s%s\n", fs::path(path).filename().c_str(), bytes.size(),
                    static_cast<unsigned long long>(stream.BytesRead()),
                    static_cast<unsigned long long>(stream.FurthestRead()), static_cast<unsigned long long>(mainImage),
                    found ? std::to_string(thumbnail.size()).c_str() : "-", clean ? "" : "  READ INTO THE MAIN IMAGE");
    }
    // The whole-file reads above for the check count too; the extractor's
    // own reads are the rest.
    const uint64_t processRead = ProcessBytesRead() - before - totalSize;
    std::printf("%zu files, %llu bytes in all; the extractor read %llu bytes (%.2f%%), "
                "the process %llu bytes beyond the check's own reads\n\n",
                paths.size(), static_cast<unsigned long long>(totalSize), static_cast<unsigned long long>(totalRead),
                100.0 * totalRead / totalSize, static_cast<unsigned long long>(processRead));
    return ok;
}

void SetPerFileCounters(benchmark::State& state, std::size_t files)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * files));
    state.counters["per_file"] = benchmark::Counter(
        static_cast<double>(files), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FindAndCopy(benchmark::State& state, const std::vector<std::string>& paths)
{
    std::vector<uint8_t> thumbnail;
    for (auto _ : state) {
        for (const std::string& path : paths) {
            FileByteStream stream(path);
            benchmark::DoNotOptimize(ReadExifThumbnail(stream, thumbnail));
        }
    }
    SetPerFileCounters(state, paths.size());
}

void BM_FindCopyAndDecode(benchmark::State& state, const std::vector<std::string>& paths)
{
    RgbImage picture;
    for (auto _ : state) {
        for (const std::string& path : paths)
            benchmark::DoNotOptimize(LoadExifThumbnail(path, picture));
    }
    SetPerFileCounters(state, paths.size());
}

int WriteThumbnails(const std::string& folder, int count, char** files)
{
    int missing = 0;
    std::vector<uint8_t> thumbnail;
    for (int i = 0; i < count; ++i) {
        try {
            FileByteStream stream(files[i]);
            if (!ReadExifThumbnail(stream, thumbnail)) {
                ++missing;
                continue;
            }
        } catch (const FileOpenError&) {
            ++missing;
            continue;
        }
        const fs::path out = fs::path(folder) / (fs::path(files[i]).stem().string() + "-thumb.jpg");
        if (std::FILE* f = std::fopen(out.c_str(), "wb")) {
            std::fwrite(thumbnail.data(), 1, thumbnail.size(), f);
            std::fclose(f);
        }
    }
    return missing == count ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--write-to")
        return WriteThumbnails(argv[2], argc - 3, argv + 3);

    benchmark::Initialize(&argc, argv);
    const std::vector<std::string> all = CorpusJpegs();
    if (!CheckNothingOfTheMainImageIsRead(all)) {
        std::fprintf(stderr, "the extractor read into a main image\n");
        return 1;
    }
    std::vector<std::string> typical;  // thumbnails of 160 x 120
    for (const std::string& path : all) {
        RgbImage picture;
        if (LoadExifThumbnail(path, picture) && picture.Width == 160 && picture.Height == 120)
            typical.push_back(path);
    }
    // Wall time: the work is mostly system calls, and the machine is shared.
    benchmark::RegisterBenchmark("FindAndCopy/all_corpus_jpegs", BM_FindAndCopy, all)->UseRealTime();
    benchmark::RegisterBenchmark("FindCopyAndDecode/160x120_thumbnails", BM_FindCopyAndDecode, typical)->UseRealTime();
    std::printf("%zu corpus JPEGs, %zu with a 160 x 120 thumbnail\n", all.size(), typical.size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
