// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../common/case_name.h"
#include "../common/temp_folder.h"
#include "../common/test_paths.h"
#include "../metadata/exif_fixture.h"
#include "camera_segments.h"
#include "copy_journal.h"
#include "copy_run.h"
#include "jpeg_decode.h"
#include "jpeg_encode.h"
#include "pending_file.h"
#include "stretch.h"
#include "xmp_packet.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = CorpusDir();

// A picture of the given size as JPEG bytes, with some structure so that the
// encoders have something to do.
std::string SyntheticJpeg(int width, int height, const JpegEncodeSettings& settings = kScaleSettings)
{
    RgbImage image;
    image.Width = width;
    image.Height = height;
    image.Pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.Pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<uint8_t>(x * 7 + y);
            p[1] = static_cast<uint8_t>((x ^ y) & 0xF0);
            p[2] = static_cast<uint8_t>(y * 3);
        }
    const std::vector<uint8_t> bytes = EncodeJpeg(image, settings);
    return {bytes.begin(), bytes.end()};
}

// What Debian's tools make of a source: decoded to PPM and encoded again.
std::string Pipeline(const fs::path& source, const fs::path& work, const std::string& cjpegOptions)
{
    const fs::path out = work / "pipeline.jpg";
    const std::string command =
        "djpeg -ppm '" + source.string() + "' 2>/dev/null | cjpeg " + cjpegOptions + " > '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string bytes = ReadAll(out);
    fs::remove(out);
    return bytes;
}

// A segment before the scan: its marker code, where it starts (at 0xFF)
// and its whole size with marker and length.
struct SegmentAt {
    int Code;
    std::size_t Pos;
    std::size_t Size;
};

// The segments of a JPEG file up to (not including) the start of scan.
std::vector<SegmentAt> Segments(const std::string& jpeg)
{
    std::vector<SegmentAt> segments;
    std::size_t pos = 2;
    while (pos + 4 <= jpeg.size() && static_cast<uint8_t>(jpeg[pos]) == 0xFF) {
        const int code = static_cast<uint8_t>(jpeg[pos + 1]);
        if (code == 0xDA)
            break;
        const std::size_t size = 2 + static_cast<uint8_t>(jpeg[pos + 2]) * 256u + static_cast<uint8_t>(jpeg[pos + 3]);
        segments.push_back({code, pos, size});
        pos += size;
    }
    return segments;
}

// The data of every segment with the given marker (DQT 0xDB: the
// quantization tables; APP1 0xE1), in file order.
std::vector<std::string> SegmentData(const std::string& jpeg, int code)
{
    std::vector<std::string> found;
    for (const SegmentAt& s : Segments(jpeg))
        if (s.Code == code)
            found.push_back(jpeg.substr(s.Pos + 4, s.Size - 4));
    return found;
}

std::vector<std::string> QuantTables(const std::string& jpeg)
{
    return SegmentData(jpeg, 0xDB);
}
std::vector<std::string> AppSegments(const std::string& jpeg, int code)
{
    return SegmentData(jpeg, code);
}

// The file without its APPn segments.
std::string WithoutAppSegments(const std::string& jpeg)
{
    std::string rest = jpeg.substr(0, 2);
    std::size_t end = 2;
    for (const SegmentAt& s : Segments(jpeg)) {
        if (s.Code < 0xE0 || s.Code > 0xEF)
            rest += jpeg.substr(s.Pos, s.Size);
        end = s.Pos + s.Size;
    }
    return rest + jpeg.substr(end);
}

// The frame marker: 0xC0 baseline, 0xC2 progressive (the file's own frame,
// not one of a thumbnail inside its EXIF segment).
int FrameMarker(const std::string& jpeg)
{
    for (const SegmentAt& s : Segments(jpeg))
        if (s.Code == 0xC0 || s.Code == 0xC2)
            return s.Code;
    return 0;
}

// Names in a folder, so that a left-over temporary file shows; the target's
// journal of copies is not among them.
std::vector<std::string> Listing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != CopyJournal::kFileName)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// While it lives, every file this process writes is limited to the given
// size (RLIMIT_FSIZE), and a write past it fails with EFBIG rather than
// raising SIGXFSZ. Both are restored when it goes, also when the run throws.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (::getrlimit(RLIMIT_FSIZE, &old_) != 0)
            return;
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        Set = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
        saved_ = true;
    }
    ~FileSizeLimit()
    {
        if (!saved_)
            return;
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Set = false;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool saved_ = false;
};

// Controls and reactions scripted by the test; records what the run reports.
struct ScriptedHooks : CopyRunHooks {
    CopyControls Controls;
    std::function<void(std::size_t index)> OnFileStarted;
    std::vector<std::string> Destinations;
    std::vector<std::pair<uint64_t, uint64_t>> ProgressCalls;
    int Fallbacks = 0;
    int ControlReads = 0;
    std::function<bool()> Stop;

    CopyControls ReadControls() override
    {
        ++ControlReads;
        return Controls;
    }
    void FileStarted(std::size_t index, std::size_t, const std::string&, const std::string& destination) override
    {
        Destinations.push_back(destination);
        if (OnFileStarted)
            OnFileStarted(index);
    }
    std::function<void()> OnProgress;
    // Byte progress of files, as (file size, bytes done); the overall share
    // of every call.
    std::vector<double> Fractions;
    void Progress(const CopyProgress& progress) override
    {
        Fractions.push_back(progress.Fraction);
        if (progress.FileTotal == 0 && progress.FileDone == 0)
            return;
        ProgressCalls.emplace_back(progress.FileTotal, progress.FileDone);
        if (OnProgress)
            OnProgress();
    }
    void BeforeFallback() override { ++Fallbacks; }
    bool StopRequested() override { return Stop && Stop(); }
};

class CopyRun : public testing::Test {
protected:
    void SetUp() override
    {
        sources_ = root_ / "sources";
        target_ = root_ / "target";
        fs::create_directories(sources_);
        fs::create_directories(target_);
    }
    void TearDown() override
    {
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
    }

    fs::path Source(const std::string& name, const std::string& bytes)
    {
        return folder_.Write("sources/" + name, bytes);
    }

    // A small tmpfs at path; false where this machine does not allow mounting.
    bool MountTmpfs(const fs::path& path, const std::string& options)
    {
        fs::create_directories(path);
        if (::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return false;
        mounts_.push_back(path);
        return true;
    }

    // One worker, so that hooks see the files in list order.
    std::vector<CopyNote> Run(const std::vector<CopyItem>& items, const std::string& target = {})
    {
        return RunNumberedCopy(items, target.empty() ? target_.string() : target, hooks_, 1).Notes;
    }

    TempFolder folder_{"sortiva-copy"};
    const fs::path& root_ = folder_.Path();
    fs::path sources_, target_;
    std::vector<fs::path> mounts_;
    ScriptedHooks hooks_;
};

TEST_F(CopyRun, EveryItemLandsInTheFolderOfItsNumber)
{
    const std::string a = ReadAll(kCorpus / "Canon_40D.jpg");
    const std::string b = ReadAll(kCorpus / "Nikon_D70.jpg");
    const std::string c = ReadAll(kCorpus / "DSCN0010.jpg");
    fs::create_directory(target_ / "3");
    WriteAll(target_ / "3" / "kept.txt", "earlier");
    ::chmod(Source("a.jpg", a).c_str(), 0640);

    const auto failures = Run(
        {{(sources_ / "a.jpg").string(), "1"}, {Source("b.jpg", b).string(), "1"}, {Source("c.jpg", c).string(), "3"}});

    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(Listing(target_), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(Listing(target_ / "1"), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(Listing(target_ / "3"), (std::vector<std::string>{"c.jpg", "kept.txt"}));
    EXPECT_EQ(ReadAll(target_ / "1" / "a.jpg"), a);
    EXPECT_EQ(ReadAll(target_ / "1" / "b.jpg"), b);
    EXPECT_EQ(ReadAll(target_ / "3" / "c.jpg"), c);
    EXPECT_EQ(fs::status(target_ / "1" / "a.jpg").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Progress of the last file: from 0 to its size.
    ASSERT_FALSE(hooks_.ProgressCalls.empty());
    EXPECT_EQ(hooks_.ProgressCalls.back(), std::make_pair(uint64_t{c.size()}, uint64_t{c.size()}));
    // The controls are read before the run and again for every file.
    EXPECT_EQ(hooks_.ControlReads, 4);

    // A hidden named temporary file gives the copy the same mode.
    SetPendingFileSeams({.UnnamedFiles = false});
    EXPECT_TRUE(Run({{(sources_ / "a.jpg").string(), "2"}}).empty());
    SetPendingFileSeams({});
    EXPECT_EQ(fs::status(target_ / "2" / "a.jpg").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// What a file system offers for temporary files: everything (ext4, tmpfs),
// no unnamed files (FAT through the kernel's driver: hidden names, then a
// rename that does not replace), and nothing of that (FAT and exFAT through
// FUSE: the name is reserved, then renamed over).
struct FileSystemCase {
    const char* Description;
    PendingFileSeams Seams;
};
const FileSystemCase kFileSystems[] = {
    {"unnamed", {}},
    {"hidden named", {.UnnamedFiles = false}},
    {"FUSE FAT", {.UnnamedFiles = false, .RenameNoReplace = false, .HardLinks = false}},
};

// Name clashes on every kind of file system alike: no picture is ever
// replaced, the same bytes are never written twice.
class NameClash : public CopyRun, public testing::WithParamInterface<FileSystemCase> {
protected:
    void SetUp() override
    {
        CopyRun::SetUp();
        SetPendingFileSeams(GetParam().Seams);
    }
    void TearDown() override
    {
        SetPendingFileSeams({});
        CopyRun::TearDown();
    }
};

TEST_P(NameClash, TwoPicturesOfOneNameBothArriveAndASecondRunAddsNothing)
{
    const std::string first = ReadAll(kCorpus / "Canon_40D.jpg");
    const std::string second = ReadAll(kCorpus / "Nikon_D70.jpg");
    const fs::path a = Source("card1/DSC_0001.jpg", first);
    const fs::path b = Source("card2/DSC_0001.jpg", second);
    const fs::path c = Source("card2/README", "no extension");
    const fs::path d = Source("card1/README", "another text");
    const std::vector<CopyItem> items{{a.string(), "1"}, {b.string(), "1"}, {c.string(), "1"}, {d.string(), "1"}};

    const auto notes = Run(items);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].Path, b.string());
    EXPECT_EQ(notes[0].Text, "copied as DSC_0001 (2).jpg (a different picture of that name was there)");
    EXPECT_FALSE(notes[0].Failure);
    EXPECT_EQ(notes[1].Text, "copied as README (2) (a different picture of that name was there)");
    EXPECT_EQ(ReadAll(target_ / "1" / "DSC_0001.jpg"), first);
    EXPECT_EQ(ReadAll(target_ / "1" / "DSC_0001 (2).jpg"), second);
    EXPECT_EQ(ReadAll(target_ / "1" / "README (2)"), "another text");

    // The same list again: every picture is there already.
    const CopyRunResult again = RunNumberedCopy(items, target_.string(), hooks_, 1);
    EXPECT_TRUE(again.Notes.empty());
    EXPECT_EQ(again.Copied, 4u);
    EXPECT_EQ(Listing(target_ / "1"),
              (std::vector<std::string>{"DSC_0001 (2).jpg", "DSC_0001.jpg", "README", "README (2)"}));

    // A third picture of that name takes the next free number; the first two stay.
    const fs::path e = Source("card3/DSC_0001.jpg", ReadAll(kCorpus / "DSCN0010.jpg"));
    const auto third = Run({{e.string(), "1"}});
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].Text, "copied as DSC_0001 (3).jpg (a different picture of that name was there)");
    EXPECT_EQ(ReadAll(target_ / "1" / "DSC_0001.jpg"), first);
    EXPECT_EQ(ReadAll(target_ / "1" / "DSC_0001 (2).jpg"), second);
    EXPECT_EQ(ReadAll(target_ / "1" / "DSC_0001 (3).jpg"), ReadAll(e));
}

TEST_P(NameClash, AFileThatAppearsDuringTheCopyIsNotReplaced)
{
    const std::string picture = ReadAll(kCorpus / "Canon_40D.jpg");
    const fs::path a = Source("a.jpg", picture);
    // Another program writes a.jpg into the numbered folder while the copy
    // is under way, after any check the run could have made before it.
    hooks_.OnProgress = [this] {
        if (!fs::exists(target_ / "2" / "a.jpg"))
            WriteAll(target_ / "2" / "a.jpg", "written meanwhile");
    };
    for (const bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "recompressed" : "plain");
        fs::remove_all(target_ / "2");
        hooks_.Controls.Compress = compress;
        const auto notes = Run({{a.string(), "2"}});
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_FALSE(notes[0].Failure);
        EXPECT_EQ(ReadAll(target_ / "2" / "a.jpg"), "written meanwhile");
        const std::string copy = ReadAll(target_ / "2" / "a (2).jpg");
        EXPECT_EQ(FrameMarker(copy), compress ? 0xC2 : FrameMarker(picture));
        EXPECT_EQ(Listing(target_ / "2"), (std::vector<std::string>{"a (2).jpg", "a.jpg"}));
    }
}

INSTANTIATE_TEST_SUITE_P(TempFiles, NameClash, testing::ValuesIn(kFileSystems),
                         [](const auto& info) { return CaseName(info.param.Description); });

TEST_F(CopyRun, CopiesKeepTheSourcesModificationTime)
{
    const fs::path a = Source("a.jpg", ReadAll(kCorpus / "DSCN0010.jpg"));
    const auto taken =
        fs::file_time_type::clock::now() - std::chrono::hours(24 * 400) + std::chrono::nanoseconds(123456789);
    fs::last_write_time(a, taken);
    for (const CopyControls controls :
         {CopyControls{false, 0, 0}, CopyControls{true, 0, 0}, CopyControls{true, 64, 48}}) {
        hooks_.Controls = controls;
        fs::remove_all(target_ / "1");
        ASSERT_TRUE(Run({{a.string(), "1"}}).empty());
        EXPECT_EQ(fs::last_write_time(target_ / "1" / "a.jpg"), fs::last_write_time(a))
            << controls.Compress << " " << controls.LongSide;
    }
}

TEST_F(CopyRun, ProgressReachesTheSizeOfAFileOfManyChunks)
{
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31 / 7);
    EXPECT_TRUE(Run({{Source("big.bin", big).string(), "1"}}).empty());
    EXPECT_EQ(ReadAll(target_ / "1" / "big.bin"), big);
    ASSERT_GE(hooks_.ProgressCalls.size(), 3u);
    EXPECT_EQ(hooks_.ProgressCalls.front(), std::make_pair(uint64_t{big.size()}, uint64_t{0}));
    EXPECT_EQ(hooks_.ProgressCalls.back(), std::make_pair(uint64_t{big.size()}, uint64_t{big.size()}));
    for (std::size_t i = 1; i < hooks_.ProgressCalls.size(); ++i)
        EXPECT_GT(hooks_.ProgressCalls[i].second, hooks_.ProgressCalls[i - 1].second);
}

TEST_F(CopyRun, TargetGetsExactlyOneSeparator)
{
    const fs::path source = Source("a.jpg", "x");
    for (const std::string& target : {target_.string(), target_.string() + "/", target_.string() + "///"}) {
        hooks_.Destinations.clear();
        EXPECT_TRUE(Run({{source.string(), "4"}}, target).empty());
        EXPECT_EQ(hooks_.Destinations, std::vector<std::string>{target_.string() + "/4/a.jpg"}) << target;
    }
    EXPECT_EQ(TargetWithSeparator("/"), "/");
    EXPECT_EQ(TargetWithSeparator("//"), "/");
    EXPECT_EQ(TargetWithSeparator("rel"), "rel/");
    EXPECT_THROW(TargetWithSeparator(""), std::invalid_argument);
}

// Recompressed copies are what libjpeg's own tools make of the source; one
// field 0 recompresses without scaling.
TEST_F(CopyRun, RecompressedCopyEqualsDjpegCjpegPipeline)
{
    hooks_.Controls = {true, 640, 0};
    std::vector<CopyItem> items;
    std::vector<fs::path> sources;
    for (const char* name : {"Canon_40D.jpg", "DSCN0010.jpg", "87_OSError.jpg", "et-Canon.jpg"})
        sources.push_back(kCorpus / name);
    // A progressive source, too.
    sources.push_back(Source("progressive.jpg", SyntheticJpeg(333, 222, kRecompressSettings)));
    for (const fs::path& source : sources)
        items.push_back({source.string(), "5"});

    EXPECT_TRUE(Run(items).empty());
    for (const fs::path& source : sources) {
        SCOPED_TRACE(source.filename().string());
        const std::string copy = ReadAll(target_ / "5" / source.filename());
        EXPECT_EQ(WithoutAppSegments(copy), WithoutAppSegments(Pipeline(source, root_, "-quality 47 -progressive")));
        EXPECT_EQ(FrameMarker(copy), 0xC2);
        // The camera data goes along: the copy's APP1 segments are the
        // source's first EXIF segment, stating the copy's size, and its XMP.
        const std::string original = ReadAll(source);
        CameraSegments camera =
            ReadCameraSegments(reinterpret_cast<const uint8_t*>(original.data()), original.size());
        const JpegSize size = ReadJpegSize(reinterpret_cast<const uint8_t*>(copy.data()), copy.size());
        camera.SetPixelSize(static_cast<uint32_t>(size.Width), static_cast<uint32_t>(size.Height));
        std::vector<std::string> kept;
        bool exif = false;
        for (const std::string& app1 : AppSegments(original, 0xE1))
            if (app1.rfind(std::string("Exif\0\0", 6), 0) == 0 && !std::exchange(exif, true))
                kept.emplace_back(camera.Exif.begin(), camera.Exif.end());
            else if (app1.rfind("http://ns.adobe.com/", 0) == 0)
                kept.push_back(app1);
        EXPECT_EQ(AppSegments(copy, 0xE1), kept);
    }
}

struct ScaleCase {
    const char* Description;
    bool Stretch;
    int Width, Height;
    int ExpectedWidth, ExpectedHeight;
};

class ScaledCopy : public CopyRun, public testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaledCopy, HasItsSizeAndQuality90Baseline)
{
    const ScaleCase& c = GetParam();
    hooks_.Controls = {true, 640, 480, true, c.Stretch};
    const fs::path source = Source("pic.jpg", SyntheticJpeg(c.Width, c.Height));
    ASSERT_TRUE(Run({{source.string(), "6"}}).empty());

    const std::string copy = ReadAll(target_ / "6" / "pic.jpg");
    const RgbImage decoded = DecodeJpeg(reinterpret_cast<const uint8_t*>(copy.data()), copy.size());
    EXPECT_EQ(decoded.Width, c.ExpectedWidth);
    EXPECT_EQ(decoded.Height, c.ExpectedHeight);
    EXPECT_EQ(FrameMarker(copy), 0xC0);
    EXPECT_EQ(QuantTables(copy), QuantTables(Pipeline(source, root_, "-quality 90 -baseline")));
    EXPECT_EQ(Listing(target_ / "6"), std::vector<std::string>{"pic.jpg"});
}

// Fitted into the box 640 x 480 (the long side against 640), proportions
// kept with the other side rounded to the nearest pixel; stretched to the
// fields exactly. 3000 x 2000 fits at 640 x 426.67, 1024 x 700 at
// 640 x 437.5 (libjpeg's scaling by 5/8 alone), 999 x 800 at 599.4 x 480.
INSTANTIATE_TEST_SUITE_P(Orientations, ScaledCopy,
                         testing::Values(ScaleCase{"landscape", false, 3000, 2000, 640, 427},
                                         ScaleCase{"portrait", false, 2000, 3000, 427, 640},
                                         ScaleCase{"square", false, 900, 900, 480, 480},
                                         ScaleCase{"eighths", false, 1024, 700, 640, 438},
                                         ScaleCase{"shortSideLimits", false, 999, 800, 599, 480},
                                         ScaleCase{"stretchedLandscape", true, 3000, 2000, 640, 480},
                                         ScaleCase{"stretchedPortrait", true, 2000, 3000, 480, 640},
                                         ScaleCase{"stretchedSquare", true, 900, 900, 480, 640},
                                         ScaleCase{"stretchedUp", true, 320, 200, 640, 480}),
                         [](const auto& info) { return std::string(info.param.Description); });

// A picture inside the box already is not enlarged: its recompressed copy
// stands for the scaled one.
TEST_F(CopyRun, APictureInsideTheBoxIsNotEnlarged)
{
    const fs::path source = Source("small.jpg", SyntheticJpeg(400, 300));
    hooks_.Controls = {true, 0, 0};
    ASSERT_TRUE(Run({{source.string(), "1"}}).empty());
    hooks_.Controls = {true, 640, 480};
    ASSERT_TRUE(Run({{source.string(), "2"}}).empty());
    EXPECT_EQ(ReadAll(target_ / "2" / "small.jpg"), ReadAll(target_ / "1" / "small.jpg"));
}

// The stretch is the pixel dropping it always was: the recompressed copy's
// pixels, every destination pixel one source pixel, encoded at quality 90.
// The fitted copy averages: a picture of one-pixel stripes becomes grey.
TEST_F(CopyRun, StretchDropsPixelsAndTheFittedCopyAverages)
{
    RgbImage stripes;
    stripes.Width = 800;
    stripes.Height = 600;
    stripes.Pixels.resize(800 * 600 * 3);
    for (std::size_t i = 0; i < stripes.Pixels.size(); ++i)
        stripes.Pixels[i] = (i / 3) % 2 == 0 ? 0 : 255;
    const std::vector<uint8_t> encoded = EncodeJpeg(stripes, {100, false});
    const fs::path source = Source("stripes.jpg", std::string(encoded.begin(), encoded.end()));
    hooks_.Controls = {true, 0, 0};
    ASSERT_TRUE(Run({{source.string(), "1"}}).empty());
    const std::string recompressed = ReadAll(target_ / "1" / "stripes.jpg");

    hooks_.Controls = {true, 300, 200, true, true};
    ASSERT_TRUE(Run({{source.string(), "2"}}).empty());
    const RgbImage stretched =
        StretchPixels(DecodeJpeg(reinterpret_cast<const uint8_t*>(recompressed.data()), recompressed.size()), 300, 200);
    const std::vector<uint8_t> expected = EncodeJpeg(stretched, kScaleSettings);
    EXPECT_EQ(ReadAll(target_ / "2" / "stripes.jpg"), std::string(expected.begin(), expected.end()));

    hooks_.Controls = {true, 300, 200};
    ASSERT_TRUE(Run({{source.string(), "3"}}).empty());
    const std::string fitted = ReadAll(target_ / "3" / "stripes.jpg");
    const RgbImage grey = DecodeJpeg(reinterpret_cast<const uint8_t*>(fitted.data()), fitted.size());
    ASSERT_EQ(grey.Width, 267);
    ASSERT_EQ(grey.Height, 200);
    double sum = 0;
    int far = 0;
    for (uint8_t v : grey.Pixels) {
        sum += v;
        far += std::abs(v - 128) > 40;
    }
    EXPECT_NEAR(sum / static_cast<double>(grey.Pixels.size()), 128, 10);
    EXPECT_LT(far, static_cast<int>(grey.Pixels.size() / 100));
}

TEST_F(CopyRun, ControlsAreReadAnewForEveryFile)
{
    const std::string original = SyntheticJpeg(64, 48);
    // Compression goes on after the first file has started.
    hooks_.OnFileStarted = [this](std::size_t index) {
        if (index == 0)
            hooks_.Controls.Compress = true;
    };
    EXPECT_TRUE(Run({{Source("a.jpg", original).string(), "1"}, {Source("b.jpg", original).string(), "1"}}).empty());
    EXPECT_EQ(ReadAll(target_ / "1" / "a.jpg"), original);
    EXPECT_EQ(FrameMarker(ReadAll(target_ / "1" / "b.jpg")), 0xC2);
}

TEST_F(CopyRun, SourceInsideItsOwnDestinationIsNeverWritten)
{
    // Target /x with /x/1/a.jpg numbered 1: the destination is the source.
    const std::string original = ReadAll(kCorpus / "Canon_40D.jpg");
    fs::create_directory(target_ / "1");
    WriteAll(target_ / "1" / "a.jpg", original);
    fs::create_hard_link(target_ / "1" / "a.jpg", target_ / "1" / "hard.jpg");
    const auto before = fs::last_write_time(target_ / "1" / "a.jpg");
    hooks_.Controls = {true, 64, 48};

    const auto failures = Run({{(target_ / "1" / "a.jpg").string(), "1"},
                               {(target_ / "1" / "hard.jpg").string(), "1"},
                               {(target_ / "1" / "a.jpg").string(), "2"}});

    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].Path, (target_ / "1" / "a.jpg").string());
    EXPECT_EQ(failures[1].Path, (target_ / "1" / "hard.jpg").string());
    EXPECT_NE(failures[0].Text.find("itself"), std::string::npos);
    EXPECT_EQ(ReadAll(target_ / "1" / "a.jpg"), original);
    EXPECT_EQ(fs::last_write_time(target_ / "1" / "a.jpg"), before);
    EXPECT_EQ(Listing(target_ / "1"), (std::vector<std::string>{"a.jpg", "hard.jpg"}));
    // The copy into another number is made as usual.
    EXPECT_EQ(FrameMarker(ReadAll(target_ / "2" / "a.jpg")), 0xC0);
}

TEST_F(CopyRun, SourceDeletedMidwayFailsThatFileOnly)
{
    const fs::path a = Source("a.jpg", "aaa");
    const fs::path b = Source("b.jpg", "bbb");
    const fs::path c = Source("c.jpg", "ccc");
    hooks_.OnFileStarted = [&](std::size_t index) {
        if (index == 0)
            fs::remove(b);
    };
    const auto failures = Run({{a.string(), "1"}, {b.string(), "1"}, {c.string(), "1"}});

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Path, b.string());
    EXPECT_NE(failures[0].Text.find("No such file"), std::string::npos) << failures[0].Text;
    EXPECT_EQ(hooks_.Fallbacks, 1);
    EXPECT_EQ(Listing(target_ / "1"), (std::vector<std::string>{"a.jpg", "c.jpg"}));
}

// A run over a destination where writes stop at some size: every file either
// arrives complete or is reported, and no temporary file stays behind.
void ExpectCompleteOrReported(const std::vector<CopyNote>& failures, const std::vector<fs::path>& sources,
                              const fs::path& folder, const std::string& expectedReason)
{
    for (const fs::path& source : sources) {
        const fs::path copy = folder / source.filename();
        const bool failed =
            std::any_of(failures.begin(), failures.end(), [&](const CopyNote& f) { return f.Path == source.string(); });
        if (failed)
            EXPECT_FALSE(fs::exists(copy)) << copy;
        else
            EXPECT_EQ(ReadAll(copy), ReadAll(source)) << copy;
    }
    for (const CopyNote& f : failures)
        EXPECT_NE(f.Text.find(expectedReason), std::string::npos) << f.Text;
    for (const std::string& name : Listing(folder))
        EXPECT_EQ(name.find(".sortiva-"), std::string::npos) << "left over: " << name;
}

TEST_F(CopyRun, FullDiskLeavesNoPartialFile)
{
    const fs::path disk = root_ / "disk";
    if (!MountTmpfs(disk, "size=600k"))
        GTEST_SKIP() << "cannot mount a tmpfs here; the injected write failure covers this";
    std::vector<fs::path> sources;
    std::vector<CopyItem> items;
    for (int i = 0; i < 6; ++i) {
        sources.push_back(
            Source("p" + std::to_string(i) + ".bin", std::string(150 * 1024, static_cast<char>('a' + i))));
        items.push_back({sources.back().string(), "1"});
    }
    const auto failures = Run(items, disk.string());
    EXPECT_FALSE(failures.empty());
    EXPECT_LT(failures.size(), sources.size());
    ExpectCompleteOrReported(failures, sources, disk / "1", "No space left on device");
}

TEST_F(CopyRun, InjectedWriteFailureLeavesNoPartialFile)
{
    // The file-size limit makes every write past 100 KiB fail with EFBIG.
    std::vector<fs::path> sources{Source("small.bin", std::string(10 * 1024, 's')),
                                  Source("large.bin", std::string(300 * 1024, 'l')),
                                  Source("small2.bin", std::string(20 * 1024, 't'))};
    std::vector<CopyNote> failures;
    {
        const FileSizeLimit limit(100 * 1024);
        ASSERT_TRUE(limit.Set);
        failures = Run({{sources[0].string(), "1"}, {sources[1].string(), "1"}, {sources[2].string(), "1"}});
    }

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Path, sources[1].string());
    ExpectCompleteOrReported(failures, sources, target_ / "1", "File too large");
}

TEST_F(CopyRun, RecompressionThatCannotWriteKeepsThePlainCopy)
{
    // A picture at quality 20 grows when recompressed at 47; with the file
    // size limit between the two, the copy succeeds and its recompression
    // fails at the write.
    const std::string large = SyntheticJpeg(1200, 1200, {20, false});
    const fs::path a = Source("a.jpg", large);
    ASSERT_GT(Pipeline(a, root_, "-quality 47 -progressive").size(), large.size() + 1);
    const fs::path b = Source("b.jpg", SyntheticJpeg(100, 100));
    hooks_.Controls = {true, 0, 0};
    std::vector<CopyNote> failures;
    {
        const FileSizeLimit limit(large.size() + 1);
        ASSERT_TRUE(limit.Set);
        failures = Run({{a.string(), "1"}, {b.string(), "1"}});
    }

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Path, a.string());
    EXPECT_EQ(failures[0].Text.rfind("recompression failed: ", 0), 0u) << failures[0].Text;
    EXPECT_EQ(ReadAll(target_ / "1" / "a.jpg"), large);
    EXPECT_EQ(FrameMarker(ReadAll(target_ / "1" / "b.jpg")), 0xC2);
    EXPECT_EQ(Listing(target_ / "1"), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

TEST_F(CopyRun, FolderMadeReadOnlyMidwayFailsTheRemainingFiles)
{
    const fs::path disk = root_ / "disk";
    const bool mounted = MountTmpfs(disk, "size=4m");
    if (!mounted && ::geteuid() == 0)
        GTEST_SKIP() << "root ignores permissions and cannot mount here";
    const std::vector<fs::path> sources{Source("a.jpg", "aaa"), Source("b.jpg", "bbb"), Source("c.jpg", "ccc")};
    hooks_.OnFileStarted = [&](std::size_t index) {
        if (index != 1)
            return;
        if (mounted)
            ASSERT_EQ(::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        else
            fs::permissions(disk / "1", fs::perms::owner_read | fs::perms::owner_exec);
    };
    const auto failures =
        Run({{sources[0].string(), "1"}, {sources[1].string(), "1"}, {sources[2].string(), "1"}}, disk.string());
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].Path, sources[1].string());
    EXPECT_EQ(failures[1].Path, sources[2].string());
    ExpectCompleteOrReported(failures, sources, disk / "1", mounted ? "Read-only file system" : "Permission denied");
    if (!mounted)
        fs::permissions(disk / "1", fs::perms::owner_all);
}

TEST_F(CopyRun, FolderThatCannotBeCreatedEndsTheRunKeepingEarlierCopies)
{
    WriteAll(target_ / "2", "a file where the folder should be");
    const fs::path a = Source("a.jpg", "aaa");
    const fs::path b = Source("b.jpg", "bbb");
    const fs::path c = Source("c.jpg", "ccc");
    try {
        Run({{"/nonexistent/gone.jpg", "1"}, {a.string(), "1"}, {b.string(), "2"}, {c.string(), "1"}});
        FAIL() << "the run went on";
    } catch (const CopyRunAborted& e) {
        EXPECT_EQ(e.what(), "Cannot create folder \"" + (target_ / "2").string() + "\": File exists");
        ASSERT_EQ(e.Result.Notes.size(), 1u);
        EXPECT_EQ(e.Result.Notes[0].Path, "/nonexistent/gone.jpg");
    }
    EXPECT_EQ(Listing(target_ / "1"), std::vector<std::string>{"a.jpg"});
}

TEST_F(CopyRun, NegativeSizesAreRefusedBeforeTheFirstFile)
{
    const fs::path a = Source("a.jpg", SyntheticJpeg(32, 32));
    hooks_.Controls = {true, -640, 480};
    EXPECT_THROW(Run({{a.string(), "1"}}), CopyRunRefused);
    EXPECT_TRUE(Listing(target_).empty());

    // Without scaling (compression off, or a field 0) the values are not used.
    for (const CopyControls controls : {CopyControls{false, -640, 480}, CopyControls{true, -640, 0}}) {
        hooks_.Controls = controls;
        fs::remove_all(target_ / "1");
        EXPECT_TRUE(Run({{a.string(), "1"}}).empty());
    }
}

TEST_F(CopyRun, NotAJpegIsReportedAndTheRunGoesOn)
{
    hooks_.Controls = {true, 0, 0};
    const fs::path text = Source("notes.jpg", "not a picture");
    const fs::path pic = Source("pic.jpg", SyntheticJpeg(40, 40));
    const auto failures = Run({{text.string(), "1"}, {pic.string(), "1"}, {pic.string(), "../x"}});

    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].Path, text.string());
    EXPECT_EQ(failures[0].Text.rfind("recompression failed: Not a JPEG file", 0), 0u) << failures[0].Text;
    EXPECT_EQ(failures[1].Text, "invalid number \"../x\"");
    EXPECT_EQ(ReadAll(target_ / "1" / "notes.jpg"), "not a picture");
    EXPECT_EQ(FrameMarker(ReadAll(target_ / "1" / "pic.jpg")), 0xC2);
    EXPECT_EQ(Listing(target_), std::vector<std::string>{"1"});
}

// A picture as a camera stores it: 600 x 450 pixels with an EXIF block
// (make, model, orientation, date taken) and an ICC profile segment.
const std::string kCameraIcc = std::string("ICC_PROFILE\0\x01\x01", 14) + "profile bytes";

std::string CameraPicture(int orientation, bool bigEndian)
{
    fixture::Tiff tiff(bigEndian);
    const uint32_t ifd0 =
        tiff.Directory({tiff.Ascii(0x010F, "Sortiva"), tiff.Ascii(0x0110, "Test Camera 6"),
                        tiff.Short(0x0112, {static_cast<uint32_t>(orientation)}), tiff.Long(0x8769, 0)});
    tiff.Patch32(fixture::Tiff::ValueField(ifd0, 3), tiff.Directory({tiff.Ascii(0x9003, "2024:05:06 07:08:09")}));
    const std::string pixels = SyntheticJpeg(600, 450, {95, false});
    return pixels.substr(0, 2) + fixture::App1Exif(tiff.Bytes()) + fixture::Segment(0xE2, kCameraIcc) +
           pixels.substr(2);
}

// djpeg's picture of source turned a quarter clockwise, encoded by cjpeg.
std::string TurnedPipeline(const fs::path& source, const fs::path& work)
{
    const fs::path ppm = work / "turned.ppm";
    const std::string decoded = work / "decoded.ppm";
    EXPECT_EQ(std::system(("djpeg -ppm '" + source.string() + "' > '" + decoded + "'").c_str()), 0);
    const std::string p6 = ReadAll(decoded);
    int width = 0, height = 0, maxval = 0, header = 0;
    EXPECT_EQ(std::sscanf(p6.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &header), 3);
    const std::size_t start = static_cast<std::size_t>(header) + 1;
    // Upright pixel (x, y) of the turned picture is stored pixel (y, height - 1 - x).
    std::string turned = "P6\n" + std::to_string(height) + " " + std::to_string(width) + "\n255\n";
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < height; ++x)
            turned += p6.substr(start + (static_cast<std::size_t>(height - 1 - x) * width + y) * 3, 3);
    WriteAll(ppm, turned);
    const fs::path out = work / "turned.jpg";
    EXPECT_EQ(std::system(("cjpeg -quality 47 -progressive '" + ppm.string() + "' > '" + out.string() + "'").c_str()),
              0);
    return ReadAll(out);
}

std::string Exiftool(const std::string& options, const fs::path& file)
{
    const fs::path out = file.parent_path() / "exiftool.txt";
    const std::string command = "exiftool -T -n " + options + " '" + file.string() + "' > '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadAll(out);
}

// Runs exiftool with arguments on file and returns what it prints.
std::string ExiftoolText(const std::string& arguments, const fs::path& file)
{
    const fs::path out = file.parent_path() / "exiftool-text.txt";
    const std::string command = "exiftool " + arguments + " '" + file.string() + "' > '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string text = ReadAll(out);
    fs::remove(out);
    return text;
}

// The APPn segments and comments of a JPEG file in order, each as its code
// and its first bytes (its identifier), JFIF's left out.
std::vector<std::string> DescribingOrder(const std::string& jpeg)
{
    std::vector<std::string> order;
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<uint8_t>(jpeg[at]) == 0xFF) {
        const int code = static_cast<uint8_t>(jpeg[at + 1]);
        if (code == 0xDA)
            break;
        const std::size_t length = static_cast<uint8_t>(jpeg[at + 2]) * 256u + static_cast<uint8_t>(jpeg[at + 3]);
        if (code != 0xE0 && ((code >= 0xE1 && code <= 0xEF) || code == 0xFE))
            order.push_back(std::to_string(code) + " " + jpeg.substr(at + 4, std::min<std::size_t>(length - 2, 12)));
        at += 2 + length;
    }
    return order;
}

// What a photographer or an agency put into the picture goes along into
// recompressed, scaled and turned copies: IPTC, XMP with its extended part,
// the comment, in the original's order. The XMP's description is larger
// than one segment holds, so exiftool writes extended XMP.
TEST_F(CopyRun, CopiesKeepIptcXmpAndCommentsInTheirOrder)
{
    const std::string tags =
        "-q -overwrite_original '-IPTC:By-line=Jane Doe' '-IPTC:CopyrightNotice=(c) 2026 Jane Doe' "
        "-IPTC:Keywords=alpha -IPTC:Keywords=beta '-IPTC:Caption-Abstract=At the lake' '-XMP-dc:Creator=Jane Doe' "
        "'-XMP-dc:Rights=All rights reserved' -XMP-xmp:Rating=4 '-Comment=shot on film' "
        "'-XMP-dc:Description<=" + (root_ / "long.txt").string() + "'";
    WriteAll(root_ / "long.txt", std::string(70000, 'd'));
    const std::vector<fs::path> sources = {Source("canon.jpg", ReadAll(kCorpus / "Canon_40D.jpg")),
                                           Source("turned.jpg", CameraPicture(6, false))};
    for (const fs::path& source : sources)
        ExiftoolText(tags, source);
    const std::string described = "-s -G1 -IPTC:all -XMP:all -Comment";
    for (const CopyControls controls : {CopyControls{true, 0, 0}, CopyControls{true, 64, 48},
                                        CopyControls{true, 64, 48, true, true}}) {
        fs::remove_all(target_ / "1");
        hooks_.Controls = controls;
        ASSERT_TRUE(Run({{sources[0].string(), "1"}, {sources[1].string(), "1"}}).empty());
        for (const fs::path& source : sources) {
            SCOPED_TRACE(source.filename().string() + (controls.Scales() ? " scaled" : " recompressed"));
            const fs::path copy = target_ / "1" / source.filename();
            const std::string original = ExiftoolText(described, source);
            EXPECT_NE(original.find("HasExtendedXMP"), std::string::npos);
            EXPECT_NE(original.find(std::string(70000, 'd')), std::string::npos);
            EXPECT_EQ(ExiftoolText(described, copy), original);
            EXPECT_EQ(DescribingOrder(ReadAll(copy)), DescribingOrder(ReadAll(source)));
            EXPECT_EQ(ExiftoolText("-s -s -s -Orientation -n", copy), "1\n");
            // The test camera's made-up ICC profile draws the same warning.
            EXPECT_EQ(ExiftoolText("-s -s -s -Warning", copy), ExiftoolText("-s -s -s -Warning", source));
        }
    }
}

// The standard XMP packet's APP1 segment of a JPEG file; empty when none.
std::string XmpSegment(const std::string& jpeg)
{
    for (const std::string& segment : AppSegments(jpeg, 0xE1))
        if (segment.rfind(std::string("http://ns.adobe.com/xap/1.0/\0", 29), 0) == 0)
            return segment;
    return {};
}

// A copy turned upright says so in its XMP as in its EXIF, every other XMP
// property kept; an upright picture's packet goes along byte for byte, and
// so does a turned picture's packet that fills its segment so nearly that
// the toolkit's packet (with its padding) would no longer fit.
TEST_F(CopyRun, ATurnedCopysXmpStandsUprightToo)
{
    const std::string tags = "-q -overwrite_original -n '-XMP-dc:Creator=Jane Doe' -XMP-xmp:Rating=4 "
                             "-XMP-dc:Subject=lake -XMP-dc:Subject=boat ";
    const fs::path turned = Source("turned.jpg", ReadAll(kCorpus / "Canon_40D.jpg"));
    const fs::path upright = Source("upright.jpg", ReadAll(kCorpus / "Canon_40D.jpg"));
    ExiftoolText(tags + "-EXIF:Orientation=6 -XMP-tiff:Orientation=6", turned);
    ExiftoolText(tags + "-EXIF:Orientation=1 -XMP-tiff:Orientation=1", upright);
    const fs::path full = Source("full.jpg", ReadAll(kCorpus / "Canon_40D.jpg"));
    WriteAll(root_ / "long.txt", std::string(64000, 'd'));
    ExiftoolText("-q -overwrite_original -n -EXIF:Orientation=6 -XMP-tiff:Orientation=6 '-XMP-dc:Description<=" +
                     (root_ / "long.txt").string() + "'",
                 full);
    // The toolkit's packet with the orientation set is too large for one
    // segment (65,533 bytes after the length).
    ASSERT_GT(29 + UprightXmpPacket(XmpSegment(ReadAll(full)).substr(29)).size(), 65533u);
    // The toolkit that wrote the packet names itself (XMPToolkit).
    const std::string others = "-s -G1 -XMP:all --XMP-tiff:Orientation --XMPToolkit";
    for (const CopyControls controls : {CopyControls{true, 0, 0}, CopyControls{true, 64, 48}}) {
        SCOPED_TRACE(controls.Scales() ? "scaled" : "recompressed");
        fs::remove_all(target_ / "1");
        hooks_.Controls = controls;
        ASSERT_TRUE(Run({{turned.string(), "1"}, {upright.string(), "1"}, {full.string(), "1"}}).empty());
        const fs::path turnedCopy = target_ / "1" / "turned.jpg";
        EXPECT_EQ(ExiftoolText("-s -s -s -n -XMP-tiff:Orientation -EXIF:Orientation", turnedCopy), "1\n1\n");
        const std::string original = ExiftoolText(others, turned);
        ASSERT_NE(original.find("boat"), std::string::npos);
        EXPECT_EQ(ExiftoolText(others, turnedCopy), original);
        EXPECT_EQ(ExiftoolText("-s -s -s -Warning", turnedCopy), ExiftoolText("-s -s -s -Warning", turned));
        const std::string packet = XmpSegment(ReadAll(upright));
        ASSERT_FALSE(packet.empty());
        EXPECT_EQ(XmpSegment(ReadAll(target_ / "1" / "upright.jpg")), packet);
        EXPECT_EQ(XmpSegment(ReadAll(target_ / "1" / "full.jpg")), XmpSegment(ReadAll(full)));
    }
}

// A copy's EXIF block states the copy's own size after turning and
// scaling, and exiftool reads it as it read the original's.
TEST_F(CopyRun, CopiesStateTheirOwnSizeInTheirExif)
{
    const std::vector<fs::path> sources = {Source("turned.jpg", ReadAll(kCorpus / "canon_hdr_NO.jpg")),
                                           Source("upright.jpg", ReadAll(kCorpus / "DSCN0010.jpg"))};
    for (const CopyControls controls : {CopyControls{true, 0, 0}, CopyControls{true, 320, 200},
                                        CopyControls{true, 320, 200, true, true}}) {
        fs::remove_all(target_ / "1");
        hooks_.Controls = controls;
        ASSERT_TRUE(Run({{sources[0].string(), "1"}, {sources[1].string(), "1"}}).empty());
        for (const fs::path& source : sources) {
            SCOPED_TRACE(source.filename().string() + (controls.Stretch ? " stretched" : controls.Scales() ? " scaled" : ""));
            const fs::path copy = target_ / "1" / source.filename();
            const RgbImage decoded = DecodeJpegFile(copy.string());
            EXPECT_EQ(ExiftoolText("-s -s -s -n -ExifImageWidth -ExifImageHeight", copy),
                      std::to_string(decoded.Width) + "\n" + std::to_string(decoded.Height) + "\n");
            EXPECT_EQ(ExiftoolText("-s -s -s -Warning -Error", copy), ExiftoolText("-s -s -s -Warning -Error", source));
        }
    }
}

TEST_F(CopyRun, RecompressedCopiesStandUprightWithTheirCameraData)
{
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian EXIF" : "little-endian EXIF");
        const fs::path source = Source(bigEndian ? "mm/portrait.jpg" : "ii/portrait.jpg", CameraPicture(6, bigEndian));
        hooks_.Controls = {true, 0, 0};
        fs::remove_all(target_ / "1");
        ASSERT_TRUE(Run({{source.string(), "1"}}).empty());
        const fs::path copyPath = target_ / "1" / "portrait.jpg";
        const std::string copy = ReadAll(copyPath);
        const RgbImage decoded = DecodeJpeg(reinterpret_cast<const uint8_t*>(copy.data()), copy.size());
        EXPECT_EQ(decoded.Width, 450);
        EXPECT_EQ(decoded.Height, 600);
        EXPECT_EQ(WithoutAppSegments(copy), WithoutAppSegments(TurnedPipeline(source, root_)));
        EXPECT_EQ(Exiftool("-Orientation -DateTimeOriginal -Make -Model", copyPath),
                  "1\t2024:05:06 07:08:09\tSortiva\tTest Camera 6\n");
        EXPECT_EQ(AppSegments(copy, 0xE2), std::vector<std::string>{kCameraIcc});

        // Scaled, the upright picture is a portrait one.
        hooks_.Controls = {true, 320, 240};
        fs::remove_all(target_ / "1");
        ASSERT_TRUE(Run({{source.string(), "1"}}).empty());
        EXPECT_EQ(Exiftool("-ImageSize -Orientation -Model", copyPath), "240 320\t1\tTest Camera 6\n");
    }
}

// What a recompression would cost beyond bounds is not attempted: a file
// of more than 256 MiB (a small picture followed by zeros) is not read back
// whole, a picture of more than 100 megapixels that must be turned is not
// held twice over. The plain copy stays, and the note says why.
TEST_F(CopyRun, RecompressionBeyondItsBoundsKeepsThePlainCopy)
{
    const fs::path padded = Source("padded.jpg", SyntheticJpeg(64, 48));
    fs::resize_file(padded, (uint64_t{256} << 20) + 1);  // sparse
    std::string turned = CameraPicture(6, false);
    for (std::size_t i = 0; i + 8 < turned.size(); ++i)
        if (static_cast<uint8_t>(turned[i]) == 0xFF && static_cast<uint8_t>(turned[i + 1]) == 0xC0) {
            turned[i + 5] = turned[i + 7] = static_cast<char>(11000 >> 8);  // 11000 x 11000
            turned[i + 6] = turned[i + 8] = static_cast<char>(11000 & 0xFF);
            break;
        }
    const fs::path huge = Source("huge.jpg", turned);
    hooks_.Controls.Compress = true;
    const auto notes = Run({{padded.string(), "1"}, {huge.string(), "1"}});
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].Text, "not recompressed: the file is larger than 256 MiB; the plain copy is kept");
    EXPECT_EQ(notes[1].Text, "not recompressed: a picture of 121 megapixels that must be turned upright is more "
                             "than 100 megapixels can be turned; the plain copy is kept");
    EXPECT_EQ(fs::file_size(target_ / "1" / "padded.jpg"), fs::file_size(padded));
    EXPECT_EQ(ReadAll(target_ / "1" / "huge.jpg"), turned);
}

// A stop reaches into one picture's recompression and scaling: the run asks
// between rows, not only between a file's steps, so one huge picture does not
// hold a stop up for long. Stopped half way through those asks, the run
// leaves nothing.
TEST_F(CopyRun, AStopIsHeardInsideOnePicture)
{
    const fs::path big = Source("big.jpg", SyntheticJpeg(1600, 1200));
    hooks_.Controls = {true, 800, 600};
    int asks = 0;
    hooks_.Stop = [&] {
        ++asks;
        return false;
    };
    ASSERT_TRUE(Run({{big.string(), "1"}}).empty());
    const int all = asks;
    EXPECT_GT(all, 1200 / 16);
    fs::remove_all(target_ / "1");

    asks = 0;
    hooks_.Stop = [&] { return ++asks >= all / 2; };
    const CopyRunResult result = RunNumberedCopy({{big.string(), "1"}}, target_.string(), hooks_, 1);
    EXPECT_TRUE(result.Stopped);
    EXPECT_TRUE(result.Notes.empty());
    EXPECT_EQ(asks, all / 2);
    EXPECT_TRUE(Listing(target_ / "1").empty());
}

TEST_F(CopyRun, DamagedPictureDataKeepsThePlainCopy)
{
    const std::string whole = ReadAll(kCorpus / "Canon_40D.jpg");
    const fs::path half = Source("half.jpg", whole.substr(0, whole.size() / 2));
    const fs::path corrupted = kCorpus / "corrupted.jpg";
    const fs::path good = Source("good.jpg", SyntheticJpeg(80, 60));
    hooks_.Controls = {true, 64, 48};
    const auto notes = Run({{half.string(), "1"}, {corrupted.string(), "1"}, {good.string(), "1"}});

    ASSERT_EQ(notes.size(), 2u);
    for (const CopyNote& note : notes) {
        EXPECT_TRUE(note.Failure);
        EXPECT_EQ(note.Text, "damaged picture data; the plain copy is kept");
    }
    EXPECT_EQ(ReadAll(target_ / "1" / "half.jpg"), ReadAll(half));
    EXPECT_EQ(ReadAll(target_ / "1" / "corrupted.jpg"), ReadAll(corrupted));
    EXPECT_EQ(FrameMarker(ReadAll(target_ / "1" / "good.jpg")), 0xC0);
    EXPECT_EQ(Listing(target_ / "1"), (std::vector<std::string>{"corrupted.jpg", "good.jpg", "half.jpg"}));
}

TEST_F(CopyRun, ANamedPipeIsRefusedAtOnceAndTheNextFileCopied)
{
    const fs::path fifo = sources_ / "x.jpg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path next = Source("y.jpg", "after the pipe");
    const auto notes = Run({{fifo.string(), "1"}, {next.string(), "1"}});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].Text, "not a regular file");
    EXPECT_EQ(hooks_.Fallbacks, 0);
    EXPECT_EQ(Listing(target_ / "1"), std::vector<std::string>{"y.jpg"});
}

struct Mutation {
    const char* Description;
    std::function<void(const fs::path&)> Change;
};

class SourceChangedWhileCopied : public CopyRun, public testing::WithParamInterface<Mutation> {};

TEST_P(SourceChangedWhileCopied, FailsTheFileLeavingNothing)
{
    const std::string big(3 * 1024 * 1024, 'b');
    const fs::path source = Source("big.jpg", big);
    const fs::path next = Source("next.jpg", "next");
    bool changed = false;
    hooks_.OnProgress = [&] {
        if (!changed && !hooks_.ProgressCalls.empty() && hooks_.ProgressCalls.back().second > 0) {
            GetParam().Change(source);
            changed = true;
        }
    };
    const auto notes = Run({{source.string(), "1"}, {next.string(), "1"}});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].Path, source.string());
    EXPECT_EQ(notes[0].Text, "the file changed while it was copied");
    EXPECT_EQ(Listing(target_ / "1"), std::vector<std::string>{"next.jpg"});
}

INSTANTIATE_TEST_SUITE_P(
    Mutations, SourceChangedWhileCopied,
    testing::Values(Mutation{"truncated", [](const fs::path& p) { fs::resize_file(p, 1000); }},
                    Mutation{"rewritten_same_size",
                             [](const fs::path& p) {
                                 fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(5));
                             }},
                    Mutation{"grown", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) + 10); }}),
    [](const auto& info) { return std::string(info.param.Description); });

TEST_F(CopyRun, StopKeepsFinishedCopiesAndLeavesNoTemporaryFile)
{
    SetPendingFileSeams({.UnnamedFiles = false});
    std::vector<CopyItem> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(
            {Source("p" + std::to_string(i) + ".bin", std::string(3 * 1024 * 1024, 'a' + i)).string(), "1"});
    // The stop comes in the middle of the third file.
    hooks_.Stop = [this] { return hooks_.Destinations.size() == 3 && hooks_.ProgressCalls.back().second > 0; };
    const CopyRunResult result = RunNumberedCopy(items, target_.string(), hooks_, 1);
    SetPendingFileSeams({});

    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(result.Copied, 2u);
    EXPECT_EQ(CopyFinishText(result), "Copy stopped: 2 of 4 pictures copied");
    EXPECT_EQ(Listing(target_ / "1"), (std::vector<std::string>{"p0.bin", "p1.bin"}));
    EXPECT_EQ(ReadAll(target_ / "1" / "p1.bin"), ReadAll(items[1].Path));
}

// A child process copies a big file with hidden named temporary files and
// waits, mid-file, for the parent: to be killed, or to be stopped by SIGTERM.
class KilledRun : public CopyRun {
protected:
    pid_t StartChild(const fs::path& source)
    {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            SetPendingFileSeams({.UnnamedFiles = false});
            const StopOnSignals stopOnSignals;
            bool told = false;
            hooks_.OnProgress = [&] {
                if (told || hooks_.ProgressCalls.back().second == 0)
                    return;
                told = true;
                (void)!::write(ready[1], "x", 1);
                while (StopSignal() == 0)
                    ::usleep(1000);
            };
            hooks_.Stop = [] { return StopSignal() != 0; };
            const CopyRunResult result = RunNumberedCopy({{source.string(), "1"}}, target_.string(), hooks_, 1);
            ::_exit(result.Stopped ? 128 + StopSignal() : 0);
        }
        ::close(ready[1]);
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        return child;
    }

    // Signals the child mid-file, when its hidden temporary file is there;
    // returns the child's wait status.
    int SignalMidCopy(int signal)
    {
        const pid_t child = StartChild(Source("big.jpg", std::string(4 * 1024 * 1024, 'k')));
        EXPECT_GT(child, 0);
        EXPECT_TRUE(HasTempFile(target_ / "1"));
        ::kill(child, signal);
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        return status;
    }

    static bool HasTempFile(const fs::path& folder)
    {
        for (const std::string& name : Listing(folder))
            if (name.find(".sortiva-") != std::string::npos)
                return true;
        return false;
    }
};

// The sweep removes what a killed run left once it is old enough to be no
// slow writer's, and nothing else: not a file of a run still writing (its
// lock held), not a user's file of a name that comes close, not a file seen
// through a numbered folder that is a link to elsewhere.
TEST_F(KilledRun, TheSweepRemovesOnlyWhatAKilledRunLeft)
{
    ASSERT_TRUE(WIFSIGNALED(SignalMidCopy(SIGKILL)));
    const std::vector<std::string> leftover = Listing(target_ / "1");
    ASSERT_EQ(leftover.size(), 1u);
    ASSERT_TRUE(IsPendingFileName(leftover[0])) << leftover[0];

    WriteAll(target_ / "1" / ".notes.sortiva-backup", "the user's");
    const fs::path live = target_ / "1" / ".other.jpg.sortiva-aB3d12.tmp";
    const int liveFd = ::open(live.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(liveFd, 0);
    ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);
    const fs::path elsewhere = root_ / "elsewhere";
    fs::create_directories(elsewhere);
    WriteAll(elsewhere / ".x.jpg.sortiva-Zz9Zz9.tmp", "not the run's");
    fs::create_directory_symlink(elsewhere, target_ / "2");
    const std::vector<CopyItem> items{{Source("small.jpg", "small").string(), "1"},
                                      {Source("other.jpg", "other").string(), "2"}};

    // Fresh, the killed run's file cannot be told from a slow writer's.
    SetPendingFileSeams({.UnnamedFiles = false});
    EXPECT_TRUE(Run(items).empty());
    std::vector<std::string> all{".notes.sortiva-backup", live.filename(), leftover[0], "small.jpg"};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(Listing(target_ / "1"), all);

    // Old enough, it goes; the rest stays.
    SetPendingFileSeams({.UnnamedFiles = false, .LeftoverAge = std::chrono::seconds(0)});
    EXPECT_TRUE(Run(items).empty());
    SetPendingFileSeams({});
    EXPECT_EQ(Listing(target_ / "1"),
              (std::vector<std::string>{".notes.sortiva-backup", live.filename(), "small.jpg"}));
    EXPECT_EQ(Listing(elsewhere), (std::vector<std::string>{".x.jpg.sortiva-Zz9Zz9.tmp", "other.jpg"}));
    ::close(liveFd);
}

// A second run sweeping the folder over and over never takes a file from
// under a first run that writes thousands of them there: a writer's file is
// locked before the sweep can see it.
TEST_F(CopyRun, ASweepingSecondRunNeverDisturbsAFirst)
{
    // No flushes: the test is about names, and 5,000 flushes would only
    // make it slow.
    SetPendingFileSeams(
        {.UnnamedFiles = false, .Flush = [](int) { return 0; }, .LeftoverAge = std::chrono::seconds(0)});
    std::vector<CopyItem> items;
    for (int i = 0; i < 5000; ++i)
        items.push_back({Source("p" + std::to_string(i) + ".jpg", std::to_string(i)).string(), "1"});
    const fs::path lone = Source("lone.jpg", "lone");
    fs::create_directories(target_ / "1");

    std::atomic<bool> done{false};
    CopyRunResult first;
    std::thread writer([&] {
        ScriptedHooks hooks;
        first = RunNumberedCopy(items, target_.string(), hooks, 2);
        done = true;
    });
    int sweeps = 0;
    while (!done) {
        ScriptedHooks hooks;
        const CopyRunResult second = RunNumberedCopy({{lone.string(), "1"}}, target_.string(), hooks, 1);
        EXPECT_TRUE(second.Notes.empty());
        ++sweeps;
    }
    writer.join();
    SetPendingFileSeams({});

    EXPECT_GT(sweeps, 0);
    EXPECT_TRUE(first.Notes.empty()) << CopyFinishText(first);
    EXPECT_EQ(first.Copied, items.size());
    EXPECT_EQ(Listing(target_ / "1").size(), items.size() + 1);
    for (int i : {0, 1234, 4999})
        EXPECT_EQ(ReadAll(target_ / "1" / ("p" + std::to_string(i) + ".jpg")), std::to_string(i));
}

// Each copy is on the disk before it has its name: the flush comes while the
// name is still free, and a flush that fails names nothing.
TEST_F(CopyRun, EveryCopyIsFlushedBeforeItIsNamed)
{
    const fs::path a = Source("a.jpg", ReadAll(kCorpus / "Canon_40D.jpg"));
    const fs::path b = Source("b.jpg", "b");
    for (const FileSystemCase& fileSystem : kFileSystems) {
        SCOPED_TRACE(fileSystem.Description);
        fs::remove_all(target_ / "1");
        for (const bool compress : {false, true}) {
            std::vector<bool> nameFreeAtFlush;
            PendingFileSeams seams = fileSystem.Seams;
            seams.Flush = [&](int) {
                nameFreeAtFlush.push_back(!fs::exists(target_ / "1" / (compress ? "b.jpg" : "a.jpg")));
                return 0;
            };
            SetPendingFileSeams(seams);
            hooks_.Controls.Compress = compress;
            Run({{(compress ? b : a).string(), "1"}});
            EXPECT_EQ(nameFreeAtFlush, std::vector<bool>{true});
        }

        PendingFileSeams failing = fileSystem.Seams;
        failing.Flush = [](int) { return EIO; };
        SetPendingFileSeams(failing);
        hooks_.Controls.Compress = false;
        const auto notes = Run({{Source("c.jpg", "c").string(), "1"}});
        SetPendingFileSeams({});
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].Text, "cannot write: " + std::error_code(EIO, std::system_category()).message());
        EXPECT_EQ(Listing(target_ / "1"), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    }
}

// A numbered folder swapped for a link to elsewhere during the run: the
// files after the swap fail with a clear reason, none lands elsewhere.
TEST_F(CopyRun, AFolderSwappedDuringTheRunFailsItsRemainingFiles)
{
    const fs::path elsewhere = root_ / "elsewhere";
    fs::create_directories(elsewhere);
    std::vector<CopyItem> items;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        items.push_back({Source(name, name).string(), "1"});
    hooks_.OnFileStarted = [&](std::size_t index) {
        if (index != 1)
            return;
        fs::rename(target_ / "1", target_ / "1.moved");
        fs::create_directory_symlink(elsewhere, target_ / "1");
    };
    const auto notes = Run(items);
    ASSERT_EQ(notes.size(), 2u);
    for (const CopyNote& note : notes) {
        EXPECT_TRUE(note.Failure);
        EXPECT_EQ(note.Text,
                  "the folder \"" + (target_ / "1").string() + "\" was moved or replaced during the copy; not copied");
    }
    EXPECT_TRUE(Listing(elsewhere).empty());
    EXPECT_EQ(Listing(target_ / "1.moved"), std::vector<std::string>{"a.jpg"});
}

// Names at the file system's limit of 255 bytes: the hidden temporary name
// and "NAME (2).EXT" are shortened to fit, not a reason to fail.
TEST_F(CopyRun, NamesOfTheLongestLengthAreShortenedToFit)
{
    // 251 bytes of UTF-8 letters of two bytes each, then ".jpg".
    std::string stem;
    while (stem.size() < 250)
        stem += "\xc3\xa9";
    const std::string name = stem.substr(0, 250) + "x.jpg";
    ASSERT_EQ(name.size(), 255u);
    const fs::path source = Source(name, "new picture");
    fs::create_directories(target_ / "1");
    WriteAll(target_ / "1" / name, "the one there");
    SetPendingFileSeams({.UnnamedFiles = false});
    const auto notes = Run({{source.string(), "1"}});
    SetPendingFileSeams({});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_FALSE(notes[0].Failure) << notes[0].Text;
    // 247 bytes leave room for " (2).jpg"; cut at a letter's start, 246.
    const std::string numbered = stem.substr(0, 246) + " (2).jpg";
    EXPECT_EQ(ReadAll(target_ / "1" / numbered), "new picture");
    EXPECT_EQ(Listing(target_ / "1").size(), 2u);
    EXPECT_TRUE(IsPendingFileName(PendingFileName(name, "aB3d12")));
    EXPECT_LE(PendingFileName(name, "aB3d12").size(), 255u);
}

TEST_F(KilledRun, SigtermStopsTheRunLeavingNoTemporaryFile)
{
    const int status = SignalMidCopy(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_TRUE(Listing(target_ / "1").empty());
}

TEST_F(CopyRun, MissingTargetFolderIsRefusedBeforeAnythingIsWritten)
{
    const fs::path a = Source("a.jpg", "a");
    try {
        Run({{a.string(), "1"}}, (root_ / "absent").string());
        FAIL() << "the run went on";
    } catch (const CopyRunRefused& e) {
        EXPECT_EQ(e.what(), "The target folder \"" + (root_ / "absent").string() + "\" does not exist");
    }
    EXPECT_FALSE(fs::exists(root_ / "absent"));
}

TEST(CopyClosingMessage, FitsLongListsIntoTheFirstLinesAndTheDetails)
{
    std::vector<CopyNote> notes;
    for (int i = 1; i <= 40; ++i)
        notes.push_back({"/p/" + std::to_string(i) + ".jpg", "cannot open: No such file or directory", true});
    const std::vector<CopyNote> few(notes.begin(), notes.begin() + kMaxBoxLines);

    const CopyClosingBox short_ = CopyClosingMessage("Copy finish", few);
    EXPECT_TRUE(short_.Details.empty());
    EXPECT_EQ(std::count(short_.Text.begin(), short_.Text.end(), '\n'), static_cast<long>(kMaxBoxLines));

    const CopyClosingBox long_ = CopyClosingMessage("Copy finish", notes);
    EXPECT_EQ(std::count(long_.Text.begin(), long_.Text.end(), '\n'), static_cast<long>(kMaxBoxLines));
    EXPECT_EQ(long_.Text.rfind("Copy finish\n/p/1.jpg: cannot open", 0), 0u);
    EXPECT_NE(long_.Text.find("\n... and 26 more (the whole list is in the details)"), std::string::npos);
    CopyRunResult result;
    result.Notes = notes;
    EXPECT_EQ(long_.Details, CopyFinishText(result));
}

// Everything a run leaves in the target: each file's path and bytes.
std::map<std::string, std::string> TargetFiles(const fs::path& target)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(target))
        if (entry.is_regular_file() && entry.path().filename() != CopyJournal::kFileName)
            files[fs::relative(entry.path(), target).string()] = ReadAll(entry.path());
    return files;
}

TEST_F(CopyRun, TwoWorkersGiveWhatOneWorkerGives)
{
    // Twelve pictures, two of them with one name and number, one damaged,
    // one gone; recompressed and scaled.
    std::vector<CopyItem> items;
    for (int i = 0; i < 8; ++i)
        items.push_back({Source("p" + std::to_string(i) + ".jpg", SyntheticJpeg(300 + 40 * i, 200 + 10 * i)).string(),
                         std::to_string(1 + i % 3)});
    items.push_back({Source("x/same.jpg", SyntheticJpeg(320, 240)).string(), "2"});
    items.push_back({Source("y/same.jpg", SyntheticJpeg(240, 320)).string(), "2"});
    const std::string whole = SyntheticJpeg(400, 300);
    items.push_back({Source("cut.jpg", whole.substr(0, whole.size() / 2)).string(), "3"});
    items.push_back({(sources_ / "gone.jpg").string(), "3"});
    hooks_.Controls = {true, 160, 120};
    fs::create_directories(root_ / "one");
    fs::create_directories(root_ / "two");

    const CopyRunResult one = RunNumberedCopy(items, (root_ / "one").string(), hooks_, 1);
    const CopyRunResult two = RunNumberedCopy(items, (root_ / "two").string(), hooks_, 2);

    EXPECT_EQ(TargetFiles(root_ / "two"), TargetFiles(root_ / "one"));
    EXPECT_EQ(TargetFiles(root_ / "one").size(), 11u);
    const auto text = [this](const CopyRunResult& r, const std::string& target) {
        std::string t = CopyFinishText(r);
        for (std::size_t at; (at = t.find(target)) != std::string::npos;)
            t.replace(at, target.size(), "TARGET");
        return t;
    };
    EXPECT_EQ(text(two, (root_ / "two").string()), text(one, (root_ / "one").string()));
    EXPECT_EQ(one.Notes.size(), 3u);
    EXPECT_EQ(two.Copied, 11u);
    // The bar goes up to the whole run and never back.
    ASSERT_FALSE(hooks_.Fractions.empty());
    EXPECT_DOUBLE_EQ(hooks_.Fractions.back(), 1.0);
}

// Two items writing one name take turns in list order, whichever worker is
// quicker: the first is held just before it names its copy until the second
// has either waited for its turn or ended it. With turns taken the second
// waits and the first goes on; without, the second would take the name.
TEST_F(CopyRun, ItemsOfOneNameTakeTurnsInListOrder)
{
    const std::vector<CopyItem> items = {{Source("x/same.jpg", "the first picture").string(), "1"},
                                         {Source("y/same.jpg", "the second picture").string(), "1"}};
    std::mutex mutex;
    std::condition_variable changed;
    bool secondWaitedOrEnded = false;
    bool heldUntilThen = false;
    SetCopyRunSeams({[&](CopyRunSeams::Moment moment, std::size_t index) {
        std::unique_lock lock(mutex);
        if (index == 1 && moment != CopyRunSeams::Moment::BeforeNaming) {
            secondWaitedOrEnded = true;
            changed.notify_all();
        }
        // A bound only so that a broken run fails instead of hanging.
        if (index == 0 && moment == CopyRunSeams::Moment::BeforeNaming)
            heldUntilThen = changed.wait_for(lock, std::chrono::minutes(1), [&] { return secondWaitedOrEnded; });
    }});
    const CopyRunResult result = RunNumberedCopy(items, target_.string(), hooks_, 2);
    SetCopyRunSeams({});

    EXPECT_TRUE(heldUntilThen);
    EXPECT_EQ(ReadAll(target_ / "1" / "same.jpg"), "the first picture");
    EXPECT_EQ(ReadAll(target_ / "1" / "same (2).jpg"), "the second picture");
    ASSERT_EQ(result.Notes.size(), 1u);
    EXPECT_EQ(result.Notes[0].Path, items[1].Path);
    EXPECT_EQ(result.Notes[0].Text, "copied as same (2).jpg (a different picture of that name was there)");
    EXPECT_EQ(result.Copied, 2u);
}

TEST_F(CopyRun, StopWithTwoWorkersKeepsWholeCopiesOnly)
{
    std::vector<CopyItem> items;
    for (int i = 0; i < 12; ++i)
        items.push_back({Source("p" + std::to_string(i) + ".jpg", SyntheticJpeg(400, 300)).string(), "1"});
    hooks_.Controls = {true, 0, 0};
    std::size_t finished = 0;
    hooks_.Stop = [&] { return finished >= 3; };
    struct Counting : ScriptedHooks {
        std::size_t* Finished = nullptr;
        void Progress(const CopyProgress& progress) override { *Finished = progress.Finished; }
    };
    Counting hooks;
    hooks.Controls = hooks_.Controls;
    hooks.Stop = hooks_.Stop;
    hooks.Finished = &finished;
    const CopyRunResult result = RunNumberedCopy(items, target_.string(), hooks, 2);

    EXPECT_TRUE(result.Stopped);
    EXPECT_GE(result.Copied, 3u);
    EXPECT_LT(result.Copied, 12u);
    EXPECT_EQ(CopyHeading(result).English(),
              "Copy stopped: " + std::to_string(result.Copied) + " of 12 pictures copied");
    const std::vector<std::string> names = Listing(target_ / "1");
    EXPECT_EQ(names.size(), result.Copied);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(name.find(".sortiva-"), std::string::npos);
        const std::string copy = ReadAll(target_ / "1" / name);
        EXPECT_NO_THROW(DecodeJpeg(reinterpret_cast<const uint8_t*>(copy.data()), copy.size(), kStrictJpegDecode));
    }
}

TEST(CopyProgressShare, HoldsAtEverySize)
{
    struct Case {
        uint64_t Total, Done;
        double Share;
    };
    const uint64_t big = uint64_t{1} << 63;
    for (const Case& c :
         {Case{0, 0, 1}, Case{1, 0, 0}, Case{1, 1, 1}, Case{(1u << 31) - 1, (1u << 30), 0.5},
          Case{uint64_t{1} << 31, uint64_t{1} << 29, 0.25}, Case{uint64_t{1} << 40, uint64_t{3} << 38, 0.75},
          Case{big, big / 2, 0.5}, Case{big, big, 1}, Case{10, 20, 1}}) {
        SCOPED_TRACE(std::to_string(c.Total) + " " + std::to_string(c.Done));
        EXPECT_NEAR(ShareDone(c.Total, c.Done), c.Share, 1e-9);
    }
}

// A card of a camera set to RAW+JPEG, with sidecars another program wrote.
class Companions : public CopyRun {
protected:
    // The picture's source path; each companion holds its own name as bytes.
    fs::path Card(const std::string& picture, const std::vector<std::string>& others)
    {
        for (const std::string& name : others)
            Source("card/" + name, "bytes of " + name);
        return Source("card/" + picture, SyntheticJpeg(64, 48));
    }
    CopyRunResult RunAll(const std::vector<CopyItem>& items)
    {
        return RunNumberedCopy(items, target_.string(), hooks_, 1);
    }
};

TEST_F(Companions, TravelWithTheirPictureIntoItsFolder)
{
    const fs::path one = Card("DSC_0001.JPG", {"DSC_0001.NEF", "DSC_0001.xmp", "DSC_0001.JPG.xmp", "DSC_00011.NEF",
                                               "DSC_0001.JPG.NEF", "DSC_0001.txt", "DSC_0001 (2).NEF"});
    const fs::path two = Card("DSC_0002.JPG", {"DSC_0002.nef"});
    const fs::path three = Card("DSC_0003.jpg", {"DSC_0003.Nef", "DSC_0003.XMP"});
    const timespec old[2] = {{1'500'000'000, 123'456'789}, {1'500'000'000, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (sources_ / "card" / "DSC_0001.NEF").c_str(), old, 0), 0);

    const CopyRunResult result = RunAll({{one.string(), "3"}, {two.string(), "3"}, {three.string(), "1"}});

    EXPECT_TRUE(result.Notes.empty()) << CopyFinishText(result);
    EXPECT_EQ(Listing(target_ / "3"), (std::vector<std::string>{"DSC_0001.JPG", "DSC_0001.JPG.xmp", "DSC_0001.NEF",
                                                                "DSC_0001.xmp", "DSC_0002.JPG", "DSC_0002.nef"}));
    EXPECT_EQ(Listing(target_ / "1"), (std::vector<std::string>{"DSC_0003.Nef", "DSC_0003.XMP", "DSC_0003.jpg"}));
    EXPECT_EQ(ReadAll(target_ / "3" / "DSC_0001.NEF"), "bytes of DSC_0001.NEF");
    EXPECT_EQ(ReadAll(target_ / "3" / "DSC_0001.JPG.xmp"), "bytes of DSC_0001.JPG.xmp");
    struct stat st {};
    ASSERT_EQ(::stat((target_ / "3" / "DSC_0001.NEF").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, old[1].tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, old[1].tv_nsec);
    EXPECT_EQ(result.Copied, 3u);
    EXPECT_EQ(result.RawCopied, 3u);
    EXPECT_EQ(result.SidecarsCopied, 3u);
    EXPECT_EQ(CopyFinishText(result), "Copy finish\n3 RAW files and 3 sidecars copied with their pictures");

    // Switched off, the picture goes alone; without companions the closing
    // text is as it always was.
    hooks_.Controls.Companions = false;
    fs::remove_all(target_ / "3");
    const CopyRunResult alone = RunAll({{one.string(), "3"}});
    EXPECT_EQ(Listing(target_ / "3"), std::vector<std::string>{"DSC_0001.JPG"});
    EXPECT_EQ(CopyFinishText(alone), "Copy finish");
}

TEST_F(Companions, TakeTheNumberOfTheirPictureWhenANameIsTaken)
{
    const fs::path picture = Card("DSC_0001.JPG", {"DSC_0001.NEF", "DSC_0001.JPG.xmp"});
    fs::create_directories(target_ / "3");
    WriteAll(target_ / "3" / "DSC_0001.JPG", "another picture");

    const CopyRunResult first = RunAll({{picture.string(), "3"}});
    ASSERT_EQ(first.Notes.size(), 1u);
    EXPECT_EQ(first.Notes[0].Text, "copied as DSC_0001 (2).JPG (a different picture of that name was there)");
    EXPECT_EQ(Listing(target_ / "3"), (std::vector<std::string>{"DSC_0001 (2).JPG", "DSC_0001 (2).JPG.xmp",
                                                                "DSC_0001 (2).NEF", "DSC_0001.JPG"}));

    // The picture's name free, a companion's taken: the pair moves on together.
    fs::remove_all(target_ / "3");
    fs::create_directories(target_ / "3");
    WriteAll(target_ / "3" / "DSC_0001.NEF", "another RAW file");
    const CopyRunResult second = RunAll({{picture.string(), "3"}});
    ASSERT_EQ(second.Notes.size(), 1u);
    EXPECT_EQ(second.Notes[0].Text, "copied as DSC_0001 (2).JPG (a different file was there under a companion's name)");
    EXPECT_EQ(Listing(target_ / "3"), (std::vector<std::string>{"DSC_0001 (2).JPG", "DSC_0001 (2).JPG.xmp",
                                                                "DSC_0001 (2).NEF", "DSC_0001.NEF"}));
    EXPECT_EQ(ReadAll(target_ / "3" / "DSC_0001.NEF"), "another RAW file");

    // Again: all there, nothing added.
    const CopyRunResult again = RunAll({{picture.string(), "3"}});
    EXPECT_TRUE(again.Notes.empty());
    EXPECT_EQ(again.RawCopied, 1u);
    EXPECT_EQ(Listing(target_ / "3").size(), 4u);
}

TEST_F(Companions, FailuresAreListedAndAFailedPictureTakesItsCompanionsWithIt)
{
    // DSC_0002.NEF goes between the folder's listing (at the first
    // picture's turn) and its own copy.
    const fs::path first = Card("DSC_0001.JPG", {});
    const fs::path second = Card("DSC_0002.JPG", {"DSC_0002.NEF", "DSC_0002.xmp"});
    hooks_.OnFileStarted = [&](std::size_t index) {
        if (index == 1)
            fs::remove(sources_ / "card" / "DSC_0002.NEF");
    };
    // A picture that is no regular file fails, and its RAW file stays behind.
    Source("card/pipe.NEF", "RAW");
    const fs::path pipe = sources_ / "card" / "pipe.jpg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    const CopyRunResult result = RunAll({{first.string(), "1"}, {second.string(), "1"}, {pipe.string(), "1"}});

    EXPECT_EQ(result.Copied, 2u);
    EXPECT_EQ(result.RawCopied, 0u);
    EXPECT_EQ(result.SidecarsCopied, 1u);
    EXPECT_TRUE(result.Failed());
    ASSERT_EQ(result.Notes.size(), 3u) << CopyFinishText(result);
    EXPECT_EQ(result.Notes[0].Path, (sources_ / "card" / "DSC_0002.NEF").string());
    EXPECT_EQ(result.Notes[0].Text, "not copied with its picture: cannot open: No such file or directory");
    EXPECT_EQ(result.Notes[1].Path, pipe.string());
    EXPECT_EQ(result.Notes[2].Path, (sources_ / "card" / "pipe.NEF").string());
    EXPECT_EQ(result.Notes[2].Text, "not copied: its picture pipe.jpg was not copied");
    EXPECT_EQ(Listing(target_ / "1"), (std::vector<std::string>{"DSC_0001.JPG", "DSC_0002.JPG", "DSC_0002.xmp"}));
    EXPECT_EQ(CopyClosingHeading(result).English(), "Copy finish\n1 sidecar copied with their pictures");
}

TEST_F(Companions, ARawFileListedItselfGoesByItsOwnNumberPlain)
{
    const fs::path picture = Card("DSC_0001.JPG", {"DSC_0001.NEF", "DSC_0001.xmp"});
    const fs::path raw = sources_ / "card" / "DSC_0001.NEF";
    hooks_.Controls = {true, 0, 0};

    const CopyRunResult result = RunAll({{picture.string(), "2"}, {raw.string(), "5"}});

    // Copied plain, never recompressed (nor failed for not being a JPEG).
    EXPECT_TRUE(result.Notes.empty()) << CopyFinishText(result);
    EXPECT_EQ(Listing(target_ / "2"), (std::vector<std::string>{"DSC_0001.JPG", "DSC_0001.xmp"}));
    EXPECT_EQ(Listing(target_ / "5"), (std::vector<std::string>{"DSC_0001.NEF", "DSC_0001.xmp"}));
    EXPECT_EQ(ReadAll(target_ / "5" / "DSC_0001.NEF"), "bytes of DSC_0001.NEF");
    EXPECT_EQ(FrameMarker(ReadAll(target_ / "2" / "DSC_0001.JPG")), 0xC2);
}

// Hooks that count the pictures decoded for recompression.
struct CountingHooks : ScriptedHooks {
    std::vector<std::size_t> Decoded;
    void Recompressing(std::size_t index) override { Decoded.push_back(index); }
};

TEST_F(CopyRun, AStoppedCompressedRunResumesWithoutDecodingWhatIsDone)
{
    std::vector<CopyItem> items;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "p" + std::to_string(i);
        Source(name + ".NEF", "RAW " + name);
        items.push_back({Source(name + ".jpg", SyntheticJpeg(200 + 8 * i, 150)).string(), i < 3 ? "1" : "2"});
    }
    CountingHooks hooks;
    hooks.Controls = {true, 0, 0};
    hooks.Stop = [&] { return hooks.Destinations.size() == 4; };
    const CopyRunResult stopped = RunNumberedCopy(items, target_.string(), hooks, 1);
    ASSERT_TRUE(stopped.Stopped);
    ASSERT_EQ(stopped.Copied, 3u);

    CountingHooks again;
    again.Controls = hooks.Controls;
    const CopyRunResult resumed = RunNumberedCopy(items, target_.string(), again, 1);
    EXPECT_FALSE(resumed.Stopped);
    EXPECT_EQ(resumed.Copied, 6u);
    EXPECT_EQ(resumed.RawCopied, 6u);
    EXPECT_TRUE(resumed.Notes.empty());
    EXPECT_EQ(again.Decoded, (std::vector<std::size_t>{3, 4, 5}));

    // The same as one run that was never stopped.
    CountingHooks whole;
    whole.Controls = hooks.Controls;
    fs::create_directory(root_ / "whole");
    ASSERT_TRUE(RunNumberedCopy(items, (root_ / "whole").string(), whole, 1).Notes.empty());
    EXPECT_EQ(TargetFiles(target_), TargetFiles(root_ / "whole"));

    // Once more: nothing decoded at all. With other settings everything is.
    CountingHooks third;
    third.Controls = hooks.Controls;
    EXPECT_EQ(RunNumberedCopy(items, target_.string(), third, 1).Copied, 6u);
    EXPECT_TRUE(third.Decoded.empty());
    CountingHooks scaled;
    scaled.Controls = {true, 100, 80};
    RunNumberedCopy(items, target_.string(), scaled, 1);
    EXPECT_EQ(scaled.Decoded.size(), 6u);
}

TEST_F(Companions, AStopWhileTheyAreCopiedCountsThePictureInPlace)
{
    const fs::path picture = Card("DSC_0001.JPG", {"DSC_0001.NEF"});
    hooks_.Controls.Companions = false;
    ASSERT_EQ(RunAll({{picture.string(), "1"}}).Copied, 1u);

    // The picture is known done; the stop comes as its RAW file is taken up.
    hooks_.Controls.Companions = true;
    hooks_.Destinations.clear();
    hooks_.Stop = [this] { return !hooks_.Destinations.empty(); };
    const CopyRunResult stopped = RunAll({{picture.string(), "1"}});
    EXPECT_TRUE(stopped.Stopped);
    EXPECT_EQ(stopped.Copied, 1u);
    EXPECT_EQ(stopped.RawCopied, 0u);
    EXPECT_EQ(CopyHeading(stopped).English(), "Copy stopped: 1 of 1 pictures copied");
    EXPECT_EQ(Listing(target_ / "1"), std::vector<std::string>{"DSC_0001.JPG"});

    hooks_.Stop = {};
    hooks_.Destinations.clear();
    EXPECT_EQ(RunAll({{picture.string(), "1"}}).RawCopied, 1u);
    EXPECT_EQ(Listing(target_ / "1"), (std::vector<std::string>{"DSC_0001.JPG", "DSC_0001.NEF"}));
}

TEST_F(CopyRun, ADifferentPictureOfTheSameNameSizeAndTimeIsNeverTakenForDone)
{
    const std::string picture = SyntheticJpeg(120, 90);
    const fs::path source = Source("DSC_0001.jpg", picture);
    struct stat before {};
    ASSERT_EQ(::stat(source.c_str(), &before), 0);
    CountingHooks hooks;
    hooks.Controls = {true, 0, 0};
    ASSERT_TRUE(RunNumberedCopy({{source.string(), "1"}}, target_.string(), hooks, 1).Notes.empty());

    // Another picture in its place, of the same size and modification time.
    std::string other = picture;
    other[other.size() / 2] = static_cast<char>(other[other.size() / 2] ^ 0x10);
    WriteAll(source, other);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    CountingHooks again;
    again.Controls = hooks.Controls;
    const CopyRunResult result = RunNumberedCopy({{source.string(), "1"}}, target_.string(), again, 1);
    EXPECT_EQ(again.Decoded.size(), 1u);
    ASSERT_EQ(result.Notes.size(), 1u);
    EXPECT_EQ(result.Notes[0].Text, "copied as DSC_0001 (2).jpg (a different picture of that name was there)");

    // A destination written over since is not done either, nor is anything
    // in a journal that lost its lines.
    WriteAll(target_ / "1" / "DSC_0001.jpg", "edited");
    fs::remove(target_ / CopyJournal::kFileName);
    CountingHooks third;
    third.Controls = hooks.Controls;
    RunNumberedCopy({{source.string(), "1"}}, target_.string(), third, 1);
    EXPECT_EQ(third.Decoded.size(), 1u);
    EXPECT_EQ(Listing(target_ / "1"), (std::vector<std::string>{"DSC_0001 (2).jpg", "DSC_0001.jpg"}));
}

TEST(CopyJournalLine, ATornOrDamagedLineIsNoRecord)
{
    const CopyJournal::Line line{
        "r1 scale 1600 1200", "3", "/card/a\tb\\c\nd.jpg", {1, 2, 3, 4, 5}, "a\tb\\c\nd (2).jpg", {6, 7, 8, 9, 10}};
    const std::string text = CopyJournal::FormatLine(line);
    ASSERT_EQ(text.back(), '\n');
    const std::optional<CopyJournal::Line> back = CopyJournal::ParseLine(text.substr(0, text.size() - 1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Source, line.Source);
    EXPECT_EQ(back->Destination, line.Destination);
    EXPECT_EQ(back->Recipe, line.Recipe);
    EXPECT_EQ(back->SourceStamp, line.SourceStamp);
    EXPECT_EQ(back->DestinationStamp, line.DestinationStamp);
    for (std::size_t cut = 0; cut + 1 < text.size(); cut += 7)
        EXPECT_FALSE(CopyJournal::ParseLine(text.substr(0, cut))) << cut;
    std::string flipped = text.substr(0, text.size() - 1);
    flipped[20] = static_cast<char>(flipped[20] ^ 1);
    EXPECT_FALSE(CopyJournal::ParseLine(flipped));
}

TEST(CopyJournalLine, ADestinationThatIsNoPlainNameIsNoRecord)
{
    CopyJournal::Line line{"plain", "1", "/card/A.jpg", {1, 2, 3, 4, 5}, "A.jpg", {6, 7, 8, 9, 10}};
    const std::string plain = CopyJournal::FormatLine(line);
    EXPECT_TRUE(CopyJournal::ParseLine(std::string_view(plain).substr(0, plain.size() - 1)));
    for (const std::string& name : std::vector<std::string>{"", ".", "..", "../2/A.jpg", "/etc/hostname", "sub/A.jpg", "A.jpg/",
                                   std::string("A\0.jpg", 6)}) {
        SCOPED_TRACE(name);
        line.Destination = name;
        std::string text = CopyJournal::FormatLine(line);
        text.pop_back();
        EXPECT_FALSE(CopyJournal::ParseLine(text));
    }
}

// Something other than a regular file under the journal's name: the run is
// neither held in an open nor resumed, copies everything and says why; what
// the name leads to is left as it was.
TEST_F(CopyRun, AJournalThatIsNoRegularFileIsNotUsedAndNeverHoldsTheRun)
{
    struct Case {
        const char* What;
        const char* Reason;
    };
    for (const Case c : {Case{"pipe", "It is a named pipe, not a regular file"},
                         Case{"link", "It is a link, not a regular file"}}) {
        SCOPED_TRACE(c.What);
        fs::remove_all(target_);
        fs::create_directory(target_);
        const fs::path journal = target_ / CopyJournal::kFileName;
        const fs::path outside = root_ / "outside.txt";
        WriteAll(outside, "");
        if (std::string(c.What) == "pipe")
            ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
        else
            fs::create_symlink(outside, journal);
        std::vector<CopyItem> items;
        for (int i = 0; i < 4; ++i)
            items.push_back({Source("p" + std::to_string(i) + ".jpg", SyntheticJpeg(64, 48)).string(), "1"});

        // A stop one second on reaches the workers whatever they are doing.
        std::atomic<bool> stop{false};
        ScriptedHooks hooks;
        hooks.Stop = [&] { return stop.load(); };
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            stop = true;
        });
        const CopyRunResult result = RunNumberedCopy(items, target_.string(), hooks, 2);
        stopper.join();

        ASSERT_FALSE(result.Notes.empty());
        EXPECT_EQ(result.Notes[0].Path, journal.string());
        EXPECT_EQ(result.Notes[0].Text,
                  std::string("the record of earlier copies is not used, every picture is copied anew: ") + c.Reason);
        EXPECT_FALSE(result.Notes[0].Failure);
        if (!result.Stopped) {
            EXPECT_EQ(result.Copied, items.size());
        }
        EXPECT_TRUE(std::string(c.What) == "pipe" ? fs::is_fifo(fs::symlink_status(journal))
                                                  : fs::is_symlink(fs::symlink_status(journal)));
        EXPECT_EQ(fs::file_size(outside), 0u);
    }
}

// Another process holding the numbered folder's lock for good: the run goes
// on without it, and neither its sweep nor its copies wait for it.
TEST_F(CopyRun, AFolderLockHeldElsewhereNeverHoldsTheRun)
{
    fs::create_directory(target_ / "1");
    const int held = ::open((target_ / "1").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::vector<CopyItem> items;
    for (int i = 0; i < 3; ++i)
        items.push_back({Source("p" + std::to_string(i) + ".jpg", SyntheticJpeg(64, 48)).string(), "1"});
    std::atomic<bool> stop{false};
    ScriptedHooks hooks;
    hooks.Stop = [&] { return stop.load(); };
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        stop = true;
    });
    const CopyRunResult result = RunNumberedCopy(items, target_.string(), hooks, 2);
    stopper.join();
    ::close(held);
    EXPECT_TRUE(result.Notes.empty());
    EXPECT_EQ(Listing(target_ / "1").size(), result.Copied);
    if (!result.Stopped) {
        EXPECT_EQ(result.Copied, items.size());
    }
}

// Lines with a valid checksum and the source's real size and times that name
// a result outside the numbered folder: ignored, so the picture is copied
// into its folder and its RAW file beside it, and nothing is written next to
// the named file.
TEST_F(Companions, AForgedJournalLineNeverCountsAResultOutsideItsFolder)
{
    const fs::path picture = Card("A.jpg", {"A.NEF"});
    struct stat source {};
    ASSERT_EQ(::stat(picture.c_str(), &source), 0);
    const auto stampOf = [](const struct stat& st) {
        return CopyJournal::Stamp{static_cast<long long>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec,
                                  st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
    };
    const fs::path elsewhere = folder_.Write("elsewhere/A.jpg", "not the picture");
    for (const std::string& forged : std::vector<std::string>{"../2/A.jpg", elsewhere.string()}) {
        SCOPED_TRACE(forged);
        fs::remove_all(target_);
        fs::create_directories(target_ / "1");
        fs::create_directories(target_ / "2");
        WriteAll(target_ / "2" / "A.jpg", "not the picture");
        struct stat named {};
        ASSERT_EQ(::stat(forged[0] == '/' ? forged.c_str() : (target_ / "1" / forged).c_str(), &named), 0);
        const CopyJournal::Line line{"plain", "1", picture.string(), stampOf(source), forged, stampOf(named)};
        WriteAll(target_ / CopyJournal::kFileName, CopyJournal::FormatLine(line));

        const CopyRunResult result = RunAll({{picture.string(), "1"}});
        EXPECT_TRUE(result.Notes.empty());
        EXPECT_EQ(result.Copied, 1u);
        EXPECT_EQ(result.RawCopied, 1u);
        EXPECT_EQ(Listing(target_ / "1"), (std::vector<std::string>{"A.NEF", "A.jpg"}));
        EXPECT_EQ(Listing(target_ / "2"), std::vector<std::string>{"A.jpg"});
        EXPECT_EQ(Listing(elsewhere.parent_path()), std::vector<std::string>{"A.jpg"});
    }
}

// Two pictures of one name share their companions: the closing line counts
// the files placed, once each.
TEST_F(Companions, SharedByTwoPicturesAreCountedOncePerFilePlaced)
{
    const fs::path jpg = Card("E.JPG", {"E.NEF", "E.xmp"});
    const fs::path jpeg = Source("card/E.JPEG", SyntheticJpeg(48, 32));
    const CopyRunResult together = RunAll({{jpg.string(), "1"}, {jpeg.string(), "1"}});
    EXPECT_TRUE(together.Notes.empty());
    EXPECT_EQ(together.RawCopied, 1u);
    EXPECT_EQ(together.SidecarsCopied, 1u);
    EXPECT_EQ(Listing(target_ / "1"), (std::vector<std::string>{"E.JPEG", "E.JPG", "E.NEF", "E.xmp"}));

    // In two folders: two copies of each.
    const CopyRunResult apart = RunAll({{jpg.string(), "2"}, {jpeg.string(), "3"}});
    EXPECT_EQ(apart.RawCopied, 2u);
    EXPECT_EQ(apart.SidecarsCopied, 2u);
}

// A camera picture with a 160 x 120 EXIF thumbnail (or the bytes given in
// its place) in IFD1, after IFD0 and its EXIF directory.
std::string PictureWithThumbnail(int orientation, bool bigEndian, const std::string& thumbnail)
{
    fixture::Tiff tiff(bigEndian);
    const uint32_t ifd0 =
        tiff.Directory({tiff.Ascii(0x010F, "Sortiva"), tiff.Short(0x0112, {static_cast<uint32_t>(orientation)})}, 0);
    const uint32_t ifd1 = tiff.Directory(
        {tiff.Short(0x0103, {6}), tiff.Long(0x0201, 0), tiff.Long(0x0202, static_cast<uint32_t>(thumbnail.size()))});
    tiff.Patch32(fixture::Tiff::LinkField(ifd0, 2), ifd1);
    tiff.Patch32(fixture::Tiff::ValueField(ifd1, 1), tiff.Size());
    std::string block = tiff.Bytes() + thumbnail;
    const std::string pixels = SyntheticJpeg(160, 120, {95, false});
    return pixels.substr(0, 2) + fixture::App1Exif(block) + pixels.substr(2);
}

// The EXIF thumbnail of a file as exiftool extracts it.
std::string ExiftoolThumbnail(const fs::path& file)
{
    const fs::path out = file.parent_path() / "thumbnail.jpg";
    const std::string command = "exiftool -b -ThumbnailImage '" + file.string() + "' > '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string bytes = ReadAll(out);
    fs::remove(out);
    return bytes;
}

RgbImage Decoded(const std::string& jpeg)
{
    return DecodeJpeg(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size());
}

TEST_F(CopyRun, ATurnedCopyCarriesItsThumbnailTurnedOrNone)
{
    hooks_.Controls = {true, 0, 0};
    // A camera's own file: a landscape thumbnail of a picture taken upright.
    const fs::path camera = Source("canon_hdr_NO.jpg", ReadAll(kCorpus / "canon_hdr_NO.jpg"));
    const RgbImage before = Decoded(ExiftoolThumbnail(camera));
    ASSERT_GT(before.Width, before.Height);
    ASSERT_TRUE(Run({{camera.string(), "1"}}).empty());
    const fs::path copy = target_ / "1" / "canon_hdr_NO.jpg";
    EXPECT_EQ(Exiftool("-Orientation", copy), "1\n");
    const RgbImage after = Decoded(ExiftoolThumbnail(copy));
    EXPECT_EQ(after.Width, before.Height);
    EXPECT_EQ(after.Height, before.Width);

    const std::string thumbnail = SyntheticJpeg(160, 120);
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const std::string order = bigEndian ? "mm" : "ii";
        const fs::path good = Source(order + "/good.jpg", PictureWithThumbnail(8, bigEndian, thumbnail));
        const fs::path bad = Source(order + "/bad.jpg", PictureWithThumbnail(6, bigEndian, "not a JPEG"));
        const fs::path upright = Source(order + "/upright.jpg", PictureWithThumbnail(1, bigEndian, thumbnail));
        fs::remove_all(target_ / "1");
        ASSERT_TRUE(Run({{good.string(), "1"}, {bad.string(), "1"}, {upright.string(), "1"}}).empty());
        const RgbImage turned = Decoded(ExiftoolThumbnail(target_ / "1" / "good.jpg"));
        EXPECT_EQ(turned.Width, 120);
        EXPECT_EQ(turned.Height, 160);
        // Turned a quarter anticlockwise: the stored top-left corner is now
        // the bottom-left one.
        const RgbImage stored = Decoded(thumbnail);
        EXPECT_NEAR(turned.Pixels[(159 * 120) * 3], stored.Pixels[0], 12);
        EXPECT_EQ(ExiftoolThumbnail(target_ / "1" / "bad.jpg"), "");
        EXPECT_EQ(ExiftoolThumbnail(target_ / "1" / "upright.jpg"), thumbnail);
    }
}

}  // namespace
