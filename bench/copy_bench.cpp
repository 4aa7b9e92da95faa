// SPDX-License-Identifier: GPL-3.0-or-later
// The numbered copy against the tools a user would otherwise script:
//   1. 20 pictures of 12 megapixels copied and recompressed by one worker per
//      core, against "djpeg -ppm | cjpeg -progressive -quality 47" run on each
//      file in turn: at most 0.6 times the pipeline's time;
//   2. 1 GiB of pictures copied plainly, against cp followed by a sync of
//      the copies and their folder (a run flushes both before it ends);
//   3. the peak memory of the recompressing run, against 3 bytes per pixel of
//      the largest picture per worker plus 64 MiB;
//   4. the recompressing run once more over its own results, against stat(1)
//      of the sources and the results: a result in place costs its
//      directory entry, not a decode (at most 3 times the stat);
//   5. 100 pictures with a RAW file and an XMP sidecar each, copied plainly
//      with their companions, against cp of all of them and a sync (at most
//      1.2 times, as the plain copy);
//   6. 1,000 pictures copied plainly with each number written into a new XMP
//      sidecar beside its copy, against the same plain copy without
//      sidecars: the sidecars cost at most a tenth of the copy's time;
//   7. segments and scaling, one worker against one file after the other:
//      (a) 6 pictures carrying a large IPTC segment and XMP (a standard
//      packet and extended pieces, written by exiftool) copied with
//      recompression, against the same pictures without them: keeping the
//      segments costs nothing measurable (at most 1.05 times);
//      (b) the same pictures without segments recompressed and fitted into
//      a box of 2000 x 1333, against the tools doing the same work:
//      "djpeg | cjpeg -progressive -quality 47", then "djpeg -scale M/8" of
//      that, "pamscale -filter=box" to the same size and "cjpeg -quality 90"
//      (at most 1.2 times); the scaling step alone (the scaled run less the
//      recompressing one) is shown against the second pipeline.
// Every run is measured in a child process (so its peak memory is its own).
// The two sides run alternately for several rounds; the verdict is the median
// of the per-round ratios, which a busy machine sways least.
//
// Usage: copy_bench [WORK_DIR [CASE...]]   (default: a new folder under
// $TMPDIR or /tmp; CASE: recompress, plain, companions, xmp, segments; all by default, and
// the second run over its own results goes with recompress)
// Exit 0 when all targets are met, 1 otherwise.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "camera_pictures.h"
#include "camera_segments.h"
#include "copy_run.h"
#include "jpeg_decode.h"
#include "resize.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kPictureCount = 20;
constexpr int kCompanionPictures = 100;
constexpr int kXmpPictures = 1000;
// A RAW file of a 12-megapixel camera is some 10 to 25 MB.
constexpr int kSegmentPictures = 6;
constexpr int kBoxLong = 2000;
constexpr int kBoxShort = 1333;
constexpr std::size_t kRawBytes = 12u << 20;
constexpr uint64_t kPlainCopyBytes = uint64_t{1} << 30;
constexpr int kRounds = 5;
// The plain copy takes about a second and varies most with the machine's
// other work, so it gets more rounds.
constexpr int kPlainRounds = 9;

struct Measure {
    double Seconds = 0;
    long MaxRssKiB = 0;
    int Status = -1;
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs argv as a child and measures its wall time and its own peak memory.
Measure Spawn(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Measure m;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        std::perror(args[0]);
        return m;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    m.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.MaxRssKiB = usage.ru_maxrss;
    m.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

Measure Shell(const std::string& script)
{
    return Spawn({"/bin/sh", "-c", script});
}

std::string Quoted(const fs::path& p)
{
    std::string out = "'";
    for (char c : p.string())
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The child: one numbered copy run, every picture numbered 1; with
// "numbered" and "xmp" the numbers 1 to 6 in turn, with "xmp" each written
// into a sidecar; "compress1" and "scaled1" on one worker, "scaled1" into
// the box of kBoxLong x kBoxShort.
class FixedControls : public CopyRunHooks {
public:
    FixedControls(bool compress, bool xmp, bool scaled = false)
        : controls_{compress, scaled ? kBoxLong : 0, scaled ? kBoxShort : 0}
    {
        controls_.WriteXmp = xmp;
    }
    CopyControls ReadControls() override { return controls_; }

private:
    CopyControls controls_;
};

int ChildRun(int argc, char** argv)
{
    const std::string mode = argv[2];
    const bool oneWorker = mode == "compress1" || mode == "scaled1";
    FixedControls hooks(mode == "compress" || oneWorker, mode == "xmp", mode == "scaled1");
    std::vector<CopyItem> items;
    for (int i = 4; i < argc; ++i)
        items.push_back({argv[i], mode == "xmp" || mode == "numbered" ? std::to_string(1 + i % 6) : "1"});
    const CopyRunResult result = RunNumberedCopy(items, argv[3], hooks, oneWorker ? 1 : 0);
    for (const CopyNote& note : result.Notes)
        std::fprintf(stderr, "%s: %s\n", note.Path.c_str(), note.Text.c_str());
    return result.Failed() ? 1 : 0;
}

// Before every measurement both sides' outputs are removed and earlier
// writes flushed, so that neither run pays for the other's page cache or
// write-back.
void Fresh(const std::vector<fs::path>& dirs)
{
    for (const fs::path& dir : dirs) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    sync();
}

// Both sides' measurements of every round. A round runs ours, then the
// peer, about a second apart, so the ratio within a round sees nearly the
// same load on the machine; the verdict takes the median of these ratios.
struct RoundTimes {
    std::vector<Measure> Ours, Theirs;

    void Add(const Measure& ours, const Measure& theirs)
    {
        Ours.push_back(ours);
        Theirs.push_back(theirs);
    }
    bool AllSucceeded() const
    {
        return std::all_of(Ours.begin(), Ours.end(), [](const Measure& m) { return m.Status == 0; }) &&
               std::all_of(Theirs.begin(), Theirs.end(), [](const Measure& m) { return m.Status == 0; });
    }
    static double Best(const std::vector<Measure>& runs)
    {
        double best = runs.front().Seconds;
        for (const Measure& m : runs)
            best = std::min(best, m.Seconds);
        return best;
    }
    double MedianRatio() const
    {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < Ours.size(); ++i)
            ratios.push_back(Ours[i].Seconds / Theirs[i].Seconds);
        std::sort(ratios.begin(), ratios.end());
        return ratios[ratios.size() / 2];
    }
    long PeakKiB() const
    {
        long peak = 0;
        for (const Measure& m : Ours)
            peak = std::max(peak, m.MaxRssKiB);
        return peak;
    }
};

bool Report(const char* what, const RoundTimes& rounds, double target)
{
    const double ratio = rounds.MedianRatio();
    const bool ok = ratio <= target && rounds.AllSucceeded();
    std::printf("%-24s best: sortiva %7.3f s, peer %7.3f s (ratio %.3f); median ratio of %zu rounds %.3f "
                "(target <= %.2f)  %s\n",
                what, RoundTimes::Best(rounds.Ours), RoundTimes::Best(rounds.Theirs),
                RoundTimes::Best(rounds.Ours) / RoundTimes::Best(rounds.Theirs), rounds.Ours.size(), ratio, target,
                ok ? "met" : "MISSED");
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::string(argv[1]) == "--child")
        return ChildRun(argc, argv);

    const fs::path work = BenchWorkFolder(argc >= 2 ? argv[1] : nullptr, "sortiva-copy-bench");
    const std::vector<std::string> cases(argv + std::min(argc, 2), argv + argc);
    const auto wanted = [&cases](const std::string& name) {
        return cases.empty() || std::find(cases.begin(), cases.end(), name) != cases.end();
    };
    const std::string self = fs::canonical("/proc/self/exe").string();
    const fs::path pictures = work / "pictures";
    fs::create_directories(pictures);
    std::printf("Preparing %d pictures of %d x %d in %s\n", kPictureCount, kCameraLongSide, kCameraShortSide,
                pictures.c_str());
    const std::vector<fs::path> sources = MakeCameraPictures(pictures, kPictureCount);
    bool allMet = true;

    // 1. Recompression.
    if (wanted("recompress")) {
        const fs::path ours = work / "ours";
        const fs::path theirs = work / "theirs";
        std::vector<std::string> child{self, "--child", "compress", ours.string()};
        std::string pipeline;
        for (const fs::path& s : sources) {
            child.push_back(s.string());
            pipeline += "djpeg -ppm " + Quoted(s) + " | cjpeg -progressive -quality 47 > " +
                        Quoted(theirs / s.filename()) + " || exit 1\n";
        }
        RoundTimes rounds;
        for (int round = 0; round < kRounds; ++round) {
            Fresh({ours, theirs});
            const Measure o = Spawn(child);
            Fresh({ours, theirs});
            rounds.Add(o, Shell(pipeline));
        }
        allMet &= Report("recompress 20 x 12 MP", rounds, 0.6);
        // The pipeline's output of the last round is still there; one more
        // run of ours, untimed, to compare with it byte for byte.
        fs::remove_all(ours);
        fs::create_directories(ours);
        Spawn(child);
        for (const fs::path& s : sources) {
            if (ReadAll(ours / "1" / s.filename()) != ReadAll(theirs / s.filename())) {
                std::printf("  output differs from the pipeline for %s\n", s.filename().c_str());
                allMet = false;
            }
        }
        const uint64_t maxPixels = uint64_t{kCameraLongSide} * kCameraShortSide;
        const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
        const double limitMiB = workers * (3.0 * maxPixels) / (1 << 20) + 64;
        const double peakMiB = rounds.PeakKiB() / 1024.0;
        const bool memoryOk = peakMiB < limitMiB;
        std::printf("%-24s peak %.1f MiB   limit %.1f MiB  %s\n", "memory, recompressing", peakMiB, limitMiB,
                    memoryOk ? "met" : "MISSED");
        allMet &= memoryOk;

        // 4. Once more over its own results: each is known from the journal
        //    and its directory entry.
        std::string stat = "stat -c %s";
        for (const fs::path& s : sources)
            stat += " " + Quoted(s) + " " + Quoted(ours / "1" / s.filename());
        stat += " > /dev/null";
        RoundTimes again;
        for (int round = 0; round < kRounds; ++round)
            again.Add(Spawn(child), Shell(stat));
        allMet &= Report("again over its results", again, 3.0);
        fs::remove_all(ours);
        fs::remove_all(theirs);
    }

    // 2. Plain copy of 1 GiB: hard links to the pictures, so that the sources
    //    take no extra disk space but are files of their own names.
    if (wanted("plain")) {
        const fs::path many = work / "many";
        fs::remove_all(many);
        fs::create_directories(many);
        std::vector<std::string> child{self, "--child", "plain", (work / "ours").string()};
        uint64_t bytes = 0;
        for (int i = 0; bytes < kPlainCopyBytes; ++i) {
            const fs::path& s = sources[static_cast<std::size_t>(i) % sources.size()];
            const fs::path link = many / ("copy" + std::to_string(i) + ".jpg");
            fs::create_hard_link(s, link);
            child.push_back(link.string());
            bytes += fs::file_size(s);
        }
        // A run flushes every copy and its folder before it ends; cp does
        // not, so the flush of exactly those files and that folder follows.
        const fs::path copies = work / "theirs" / "1";
        const std::string cp = "cp " + Quoted(many) + "/*.jpg " + Quoted(copies) + " && sync " + Quoted(copies) +
                               "/*.jpg " + Quoted(copies);
        RoundTimes rounds;
        for (int round = 0; round < kPlainRounds; ++round) {
            Fresh({work / "ours", work / "theirs" / "1"});
            const Measure o = Spawn(child);
            Fresh({work / "ours", work / "theirs" / "1"});
            rounds.Add(o, Shell(cp));
        }
        std::printf("plain copy: %zu files, %.2f GiB\n", child.size() - 4, bytes / double(1 << 30));
        allMet &= Report("plain copy 1 GiB", rounds, 1.2);
        fs::remove_all(work / "ours");
        fs::remove_all(work / "theirs");
        fs::remove_all(many);
    }
    // 5. Pictures with their companions: hard links again, to the pictures
    //    and to one RAW file's bytes.
    if (wanted("companions")) {
        const fs::path card = work / "card";
        fs::remove_all(card);
        fs::create_directories(card);
        const fs::path raw = work / "raw.bytes";
        {
            std::string bytes(kRawBytes, '\0');
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
            std::ofstream(raw, std::ios::binary) << bytes;
        }
        std::vector<std::string> child{self, "--child", "plain", (work / "ours").string()};
        uint64_t bytes = 0;
        for (int i = 0; i < kCompanionPictures; ++i) {
            const std::string stem = "DSC_" + std::to_string(1000 + i);
            const fs::path& s = sources[static_cast<std::size_t>(i) % sources.size()];
            fs::create_hard_link(s, card / (stem + ".JPG"));
            fs::create_hard_link(raw, card / (stem + ".NEF"));
            std::ofstream(card / (stem + ".xmp")) << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>\n";
            child.push_back((card / (stem + ".JPG")).string());
            bytes += fs::file_size(s) + kRawBytes;
        }
        const fs::path copies = work / "theirs" / "1";
        const std::string cp =
            "cp " + Quoted(card) + "/* " + Quoted(copies) + " && sync " + Quoted(copies) + "/* " + Quoted(copies);
        RoundTimes rounds;
        for (int round = 0; round < kRounds; ++round) {
            Fresh({work / "ours", copies});
            const Measure o = Spawn(child);
            Fresh({work / "ours", copies});
            rounds.Add(o, Shell(cp));
        }
        std::printf("with companions: %d pictures, %d RAW files, %d sidecars, %.2f GiB\n", kCompanionPictures,
                    kCompanionPictures, kCompanionPictures, bytes / double(1 << 30));
        allMet &= Report("100 with companions", rounds, 1.2);
        fs::remove_all(work / "ours");
        fs::remove_all(work / "theirs");
        fs::remove_all(card);
        fs::remove(raw);
    }
    // 6. Numbers into new sidecars: the same 1,000 hard links to the
    //    pictures copied by both sides, ours making a sidecar beside each
    //    copy, the peer not; both into the same six numbered folders. The
    //    order of the two alternates between rounds.
    if (wanted("xmp")) {
        const fs::path card = work / "card";
        fs::remove_all(card);
        fs::create_directories(card);
        std::vector<std::string> withXmp{self, "--child", "xmp", (work / "ours").string()};
        std::vector<std::string> plain{self, "--child", "numbered", (work / "theirs").string()};
        uint64_t bytes = 0;
        for (int i = 0; i < kXmpPictures; ++i) {
            const fs::path& s = sources[static_cast<std::size_t>(i) % sources.size()];
            const fs::path link = card / ("IMG_" + std::to_string(1000 + i) + ".JPG");
            fs::create_hard_link(s, link);
            withXmp.push_back(link.string());
            plain.push_back(link.string());
            bytes += fs::file_size(s);
        }
        // Our run, and the sidecars it left (counted before they go).
        std::size_t fewestSidecars = SIZE_MAX;
        const auto ours = [&] {
            const Measure m = Spawn(withXmp);
            std::size_t sidecars = 0;
            for (const auto& folder : fs::directory_iterator(work / "ours"))
                if (folder.is_directory())
                    for (const auto& entry : fs::directory_iterator(folder.path()))
                        sidecars += entry.path().extension() == ".xmp" ? 1 : 0;
            fewestSidecars = std::min(fewestSidecars, sidecars);
            return m;
        };
        // Mostly the disk's work, which sways most with the machine's other
        // work: as many rounds as the plain copy.
        RoundTimes rounds;
        for (int round = 0; round < kPlainRounds; ++round) {
            Fresh({work / "ours", work / "theirs"});
            if (round % 2 == 0) {
                const Measure o = ours();
                Fresh({work / "ours", work / "theirs"});
                rounds.Add(o, Spawn(plain));
            } else {
                const Measure t = Spawn(plain);
                Fresh({work / "ours", work / "theirs"});
                rounds.Add(ours(), t);
            }
        }
        std::printf("numbers into sidecars: %d pictures (%.2f GiB), at least %zu sidecars written in every run\n",
                    kXmpPictures, bytes / double(1 << 30), fewestSidecars);
        std::printf("  rounds:");
        for (std::size_t i = 0; i < rounds.Ours.size(); ++i)
            std::printf(" %.3f", rounds.Ours[i].Seconds / rounds.Theirs[i].Seconds);
        std::printf("\n");
        allMet &= Report("1000 with sidecars", rounds, 1.1) && fewestSidecars == std::size_t{kXmpPictures};
        fs::remove_all(work / "ours");
        fs::remove_all(work / "theirs");
        fs::remove_all(card);
    }
    // 7. Segments and scaling.
    if (wanted("segments")) {
        const fs::path tagged = work / "tagged";
        fs::remove_all(tagged);
        fs::create_directories(tagged);
        // An agency's IPTC (some 15 KB: a full caption, 200 keywords) and
        // XMP of some 120 KB, which exiftool splits into a standard packet
        // and extended pieces.
        const fs::path description = work / "description.txt";
        std::ofstream(description) << std::string(120000, 'x');
        std::string exiftool = "exiftool -q -overwrite_original '-IPTC:Caption-Abstract=" + std::string(2000, 'c') +
                               "' '-IPTC:By-line=Jane Doe' '-XMP-dc:Creator=Jane Doe' "
                               "'-XMP-dc:Description<=" + description.string() + "'";
        for (int k = 0; k < 200; ++k)
            exiftool += " -IPTC:Keywords=keyword" + std::to_string(k) + std::string(50, 'k');
        std::vector<fs::path> plainPictures, taggedPictures;
        for (int i = 0; i < kSegmentPictures; ++i) {
            plainPictures.push_back(sources[static_cast<std::size_t>(i) % sources.size()]);
            taggedPictures.push_back(tagged / plainPictures.back().filename());
            fs::copy_file(plainPictures.back(), taggedPictures.back(), fs::copy_options::overwrite_existing);
            exiftool += " " + Quoted(taggedPictures.back());
        }
        if (Shell(exiftool).Status != 0) {
            std::printf("exiftool could not tag the pictures\n");
            return 1;
        }
        std::vector<std::string> plainRun{self, "--child", "compress1", (work / "ours").string()};
        std::vector<std::string> taggedRun{self, "--child", "compress1", (work / "ours").string()};
        std::vector<std::string> scaledRun{self, "--child", "scaled1", (work / "ours").string()};
        const fs::path theirs = work / "theirs";
        std::string recompress, scale;
        uint64_t taggedBytes = 0;
        for (int i = 0; i < kSegmentPictures; ++i) {
            const fs::path& s = plainPictures[static_cast<std::size_t>(i)];
            plainRun.push_back(s.string());
            scaledRun.push_back(s.string());
            taggedRun.push_back(taggedPictures[static_cast<std::size_t>(i)].string());
            taggedBytes += fs::file_size(taggedPictures[static_cast<std::size_t>(i)]) - fs::file_size(s);
            // The same fitting and the same eighth as the copy: the smallest
            // that still covers the fitted size.
            const std::string bytes = ReadAll(s);
            const JpegSize full = ReadJpegSize(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            const FittedSize fitted = FitIntoBox(full.Width, full.Height, kBoxLong, kBoxShort);
            int eighths = 1;
            while (eighths < 8 && ((full.Width * eighths + 7) / 8 < fitted.Width ||
                                   (full.Height * eighths + 7) / 8 < fitted.Height))
                ++eighths;
            const fs::path recompressed = theirs / ("r" + s.filename().string());
            recompress += "djpeg -ppm " + Quoted(s) + " | cjpeg -progressive -quality 47 > " + Quoted(recompressed) +
                          " || exit 1\n";
            scale += "djpeg -ppm -scale " + std::to_string(eighths) + "/8 " + Quoted(recompressed) +
                     " | pamscale -filter=box -xsize " + std::to_string(fitted.Width) + " -ysize " +
                     std::to_string(fitted.Height) + " | cjpeg -quality 90 > " + Quoted(theirs / s.filename()) +
                     " || exit 1\n";
        }
        RoundTimes segments, scaled, step;
        for (int round = 0; round < kRounds; ++round) {
            Fresh({work / "ours", theirs});
            const Measure plain = Spawn(plainRun);
            Fresh({work / "ours", theirs});
            const Measure withSegments = Spawn(taggedRun);
            segments.Add(withSegments, plain);
            Fresh({work / "ours", theirs});
            const Measure ours = Spawn(scaledRun);
            Fresh({work / "ours"});
            const Measure first = Shell(recompress);
            const Measure second = Shell(scale);
            Measure both = first;
            both.Seconds += second.Seconds;
            both.Status = first.Status != 0 ? first.Status : second.Status;
            scaled.Add(ours, both);
            Measure ourStep = ours;
            ourStep.Seconds -= plain.Seconds;
            step.Add(ourStep, second);
        }
        std::printf("segments: %d pictures, %.0f KiB of IPTC and XMP each\n", kSegmentPictures,
                    taggedBytes / 1024.0 / kSegmentPictures);
        // What was measured is what it claims: the scaled copies are of the
        // pipeline's size (its output of the last round is still there), and
        // the tagged copies carry their IPTC and XMP.
        Spawn(scaledRun);
        for (const fs::path& s : plainPictures) {
            const std::string a = ReadAll(work / "ours" / "1" / s.filename());
            const std::string b = ReadAll(theirs / s.filename());
            const JpegSize ours = ReadJpegSize(reinterpret_cast<const uint8_t*>(a.data()), a.size());
            const JpegSize peer = ReadJpegSize(reinterpret_cast<const uint8_t*>(b.data()), b.size());
            if (ours.Width != peer.Width || ours.Height != peer.Height) {
                std::printf("  %s: scaled to %d x %d, the pipeline to %d x %d\n", s.filename().c_str(), ours.Width,
                            ours.Height, peer.Width, peer.Height);
                allMet = false;
            }
        }
        Fresh({work / "ours"});
        Spawn(taggedRun);
        const auto kept = [](const std::string& bytes) {
            std::vector<std::vector<uint8_t>> found;
            for (const DescribingSegment& d :
                 ReadDescribingSegments(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
                if (d.Which != DescribingSegment::Kind::Exif)
                    found.push_back(d.Data);
            return found;
        };
        for (const fs::path& t : taggedPictures) {
            const auto original = kept(ReadAll(t));
            if (original.size() < 3 || kept(ReadAll(work / "ours" / "1" / t.filename())) != original) {
                std::printf("  %s: the copy does not carry the original's IPTC and XMP\n", t.filename().c_str());
                allMet = false;
            }
        }
        allMet &= Report("with segments, 1 worker", segments, 1.05);
        allMet &= Report("scaled into 2000 x 1333", scaled, 1.2);
        std::printf("  the scaling step alone against djpeg -scale | pamscale | cjpeg (not a target):\n  ");
        Report("scaling step", step, 1.2);
        fs::remove_all(work / "ours");
        fs::remove_all(theirs);
        fs::remove_all(tagged);
        fs::remove(description);
    }
    if (argc < 2)
        fs::remove_all(work);
    return allMet ? 0 : 1;
}
