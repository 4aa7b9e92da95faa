#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/temp_folder.h"
#include "copy_run.h"
#include "jpeg_decode.h"
#include "jpeg_encode.h"

namespace {

namespace fs = std::filesystem;

const fs::path Corpus = SORTIVA_CORPUS_DIR;

// A picture of the given size as JPEG bytes, with some structure so that the
// encoders have something to do.
std::string SyntheticJpeg(int width, int height, const JpegEncodeSettings& settings = ScaleSettings)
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
    const std::string command = "djpeg -ppm '" + source.string() + "' 2>/dev/null | cjpeg " + cjpegOptions +
                                " > '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string bytes = ReadAll(out);
    fs::remove(out);
    return bytes;
}

// The quantization table segments (DQT) of a JPEG file, in file order.
std::vector<std::string> QuantTables(const std::string& jpeg)
{
    std::vector<std::string> tables;
    std::size_t pos = 2;
    while (pos + 4 <= jpeg.size() && static_cast<uint8_t>(jpeg[pos]) == 0xFF) {
        const auto marker = static_cast<uint8_t>(jpeg[pos + 1]);
        const std::size_t length = static_cast<uint8_t>(jpeg[pos + 2]) * 256u + static_cast<uint8_t>(jpeg[pos + 3]);
        if (marker == 0xDA)
            break;
        if (marker == 0xDB)
            tables.push_back(jpeg.substr(pos + 4, length - 2));
        pos += 2 + length;
    }
    return tables;
}

// The frame marker: 0xC0 baseline, 0xC2 progressive.
int FrameMarker(const std::string& jpeg)
{
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (static_cast<uint8_t>(jpeg[i]) == 0xFF &&
            (static_cast<uint8_t>(jpeg[i + 1]) == 0xC0 || static_cast<uint8_t>(jpeg[i + 1]) == 0xC2))
            return static_cast<uint8_t>(jpeg[i + 1]);
    return 0;
}

// Names in a folder, so that a left-over temporary file shows.
std::vector<std::string> Listing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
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
    std::vector<std::string> FallbackFailures;
    int ControlReads = 0;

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
    void Progress(uint64_t total, uint64_t done) override { ProgressCalls.emplace_back(total, done); }
    void FallbackFailed(const std::string& source, const std::string&, const std::string&) override
    {
        FallbackFailures.push_back(source);
    }
};

class CopyRun : public testing::Test {
protected:
    void SetUp() override
    {
        Sources = Root / "sources";
        Target = Root / "target";
        fs::create_directories(Sources);
        fs::create_directories(Target);
    }
    void TearDown() override
    {
        for (auto it = Mounts.rbegin(); it != Mounts.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
    }

    fs::path Source(const std::string& name, const std::string& bytes)
    {
        return Folder.Write("sources/" + name, bytes);
    }

    // A small tmpfs at path; false where this machine does not allow mounting.
    bool MountTmpfs(const fs::path& path, const std::string& options)
    {
        fs::create_directories(path);
        if (::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return false;
        Mounts.push_back(path);
        return true;
    }

    std::vector<CopyFailure> Run(const std::vector<CopyItem>& items, const std::string& target = {})
    {
        return RunNumberedCopy(items, target.empty() ? Target.string() : target, Hooks);
    }

    TempFolder Folder{"sortiva-copy"};
    const fs::path& Root = Folder.Path();
    fs::path Sources, Target;
    std::vector<fs::path> Mounts;
    ScriptedHooks Hooks;
};

TEST_F(CopyRun, EveryItemLandsInTheFolderOfItsNumber)
{
    const std::string a = ReadAll(Corpus / "Canon_40D.jpg");
    const std::string b = ReadAll(Corpus / "Nikon_D70.jpg");
    const std::string c = ReadAll(Corpus / "DSCN0010.jpg");
    fs::create_directory(Target / "3");
    WriteAll(Target / "3" / "kept.txt", "earlier");
    ::chmod(Source("a.jpg", a).c_str(), 0640);

    const auto failures = Run({{(Sources / "a.jpg").string(), "1"},
                               {Source("b.jpg", b).string(), "1"},
                               {Source("c.jpg", c).string(), "3"}});

    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(Listing(Target), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(Listing(Target / "1"), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(Listing(Target / "3"), (std::vector<std::string>{"c.jpg", "kept.txt"}));
    EXPECT_EQ(ReadAll(Target / "1" / "a.jpg"), a);
    EXPECT_EQ(ReadAll(Target / "1" / "b.jpg"), b);
    EXPECT_EQ(ReadAll(Target / "3" / "c.jpg"), c);
    EXPECT_EQ(fs::status(Target / "1" / "a.jpg").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Progress of the last file: from 0 to its size.
    ASSERT_FALSE(Hooks.ProgressCalls.empty());
    EXPECT_EQ(Hooks.ProgressCalls.back(), std::make_pair(uint64_t{c.size()}, uint64_t{c.size()}));
    // The controls are read before the run and again for every file.
    EXPECT_EQ(Hooks.ControlReads, 4);
}

TEST_F(CopyRun, LaterItemWithSameNameAndNumberWins)
{
    const auto failures = Run({{Source("x/same.jpg", "first").string(), "2"},
                               {Source("y/same.jpg", "second").string(), "2"}});
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(Listing(Target / "2"), std::vector<std::string>{"same.jpg"});
    EXPECT_EQ(ReadAll(Target / "2" / "same.jpg"), "second");
}

TEST_F(CopyRun, ProgressReachesTheSizeOfAFileOfManyChunks)
{
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31 / 7);
    EXPECT_TRUE(Run({{Source("big.bin", big).string(), "1"}}).empty());
    EXPECT_EQ(ReadAll(Target / "1" / "big.bin"), big);
    ASSERT_GE(Hooks.ProgressCalls.size(), 3u);
    EXPECT_EQ(Hooks.ProgressCalls.front(), std::make_pair(uint64_t{big.size()}, uint64_t{0}));
    EXPECT_EQ(Hooks.ProgressCalls.back(), std::make_pair(uint64_t{big.size()}, uint64_t{big.size()}));
    for (std::size_t i = 1; i < Hooks.ProgressCalls.size(); ++i)
        EXPECT_GT(Hooks.ProgressCalls[i].second, Hooks.ProgressCalls[i - 1].second);
}

TEST_F(CopyRun, TargetGetsExactlyOneSeparator)
{
    const fs::path source = Source("a.jpg", "x");
    for (const std::string& target : {Target.string(), Target.string() + "/", Target.string() + "///"}) {
        Hooks.Destinations.clear();
        EXPECT_TRUE(Run({{source.string(), "4"}}, target).empty());
        EXPECT_EQ(Hooks.Destinations, std::vector<std::string>{Target.string() + "/4/a.jpg"}) << target;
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
    Hooks.Controls = {true, 640, 0};
    std::vector<CopyItem> items;
    std::vector<fs::path> sources;
    for (const char* name : {"Canon_40D.jpg", "DSCN0010.jpg", "87_OSError.jpg", "corrupted.jpg", "et-Canon.jpg"})
        sources.push_back(Corpus / name);
    // A progressive source, too.
    sources.push_back(Source("progressive.jpg", SyntheticJpeg(333, 222, RecompressSettings)));
    for (const fs::path& source : sources)
        items.push_back({source.string(), "5"});

    EXPECT_TRUE(Run(items).empty());
    for (const fs::path& source : sources) {
        SCOPED_TRACE(source.filename().string());
        const std::string copy = ReadAll(Target / "5" / source.filename());
        EXPECT_EQ(copy, Pipeline(source, Root, "-quality 47 -progressive"));
        EXPECT_EQ(FrameMarker(copy), 0xC2);
    }
}

struct ScaleCase {
    const char* Description;
    int Width, Height;
    int ExpectedWidth, ExpectedHeight;
};

class ScaledCopy : public CopyRun, public testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaledCopy, HasTheFieldSizesAndQuality90Baseline)
{
    const ScaleCase& c = GetParam();
    Hooks.Controls = {true, 640, 480};
    const fs::path source = Source("pic.jpg", SyntheticJpeg(c.Width, c.Height));
    ASSERT_TRUE(Run({{source.string(), "6"}}).empty());

    const std::string copy = ReadAll(Target / "6" / "pic.jpg");
    const RgbImage decoded = DecodeJpeg(reinterpret_cast<const uint8_t*>(copy.data()), copy.size());
    EXPECT_EQ(decoded.Width, c.ExpectedWidth);
    EXPECT_EQ(decoded.Height, c.ExpectedHeight);
    EXPECT_EQ(FrameMarker(copy), 0xC0);
    EXPECT_EQ(QuantTables(copy), QuantTables(Pipeline(source, Root, "-quality 90 -baseline")));
    EXPECT_EQ(Listing(Target / "6"), std::vector<std::string>{"pic.jpg"});
}

INSTANTIATE_TEST_SUITE_P(Orientations, ScaledCopy,
                         testing::Values(ScaleCase{"landscape", 3000, 2000, 640, 480},
                                         ScaleCase{"portrait", 2000, 3000, 480, 640},
                                         ScaleCase{"square", 900, 900, 480, 640}),
                         [](const auto& info) { return std::string(info.param.Description); });

TEST_F(CopyRun, ControlsAreReadAnewForEveryFile)
{
    const std::string original = SyntheticJpeg(64, 48);
    // Compression goes on after the first file has started.
    Hooks.OnFileStarted = [this](std::size_t index) {
        if (index == 0)
            Hooks.Controls.Compress = true;
    };
    EXPECT_TRUE(Run({{Source("a.jpg", original).string(), "1"}, {Source("b.jpg", original).string(), "1"}}).empty());
    EXPECT_EQ(ReadAll(Target / "1" / "a.jpg"), original);
    EXPECT_EQ(FrameMarker(ReadAll(Target / "1" / "b.jpg")), 0xC2);
}

TEST_F(CopyRun, SourceInsideItsOwnDestinationIsNeverWritten)
{
    // Target /x with /x/1/a.jpg numbered 1: the destination is the source.
    const std::string original = ReadAll(Corpus / "Canon_40D.jpg");
    fs::create_directory(Target / "1");
    WriteAll(Target / "1" / "a.jpg", original);
    fs::create_hard_link(Target / "1" / "a.jpg", Target / "1" / "hard.jpg");
    const auto before = fs::last_write_time(Target / "1" / "a.jpg");
    Hooks.Controls = {true, 640, 480};

    const auto failures = Run({{(Target / "1" / "a.jpg").string(), "1"},
                               {(Target / "1" / "hard.jpg").string(), "1"},
                               {(Target / "1" / "a.jpg").string(), "2"}});

    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].Path, (Target / "1" / "a.jpg").string());
    EXPECT_EQ(failures[1].Path, (Target / "1" / "hard.jpg").string());
    EXPECT_NE(failures[0].Reason.find("itself"), std::string::npos);
    EXPECT_EQ(ReadAll(Target / "1" / "a.jpg"), original);
    EXPECT_EQ(fs::last_write_time(Target / "1" / "a.jpg"), before);
    EXPECT_EQ(Listing(Target / "1"), (std::vector<std::string>{"a.jpg", "hard.jpg"}));
    // The copy into another number is made as usual.
    EXPECT_EQ(FrameMarker(ReadAll(Target / "2" / "a.jpg")), 0xC0);
}

TEST_F(CopyRun, SourceDeletedMidwayFailsThatFileOnly)
{
    const fs::path a = Source("a.jpg", "aaa");
    const fs::path b = Source("b.jpg", "bbb");
    const fs::path c = Source("c.jpg", "ccc");
    Hooks.OnFileStarted = [&](std::size_t index) {
        if (index == 0)
            fs::remove(b);
    };
    const auto failures = Run({{a.string(), "1"}, {b.string(), "1"}, {c.string(), "1"}});

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Path, b.string());
    EXPECT_NE(failures[0].Reason.find("No such file"), std::string::npos) << failures[0].Reason;
    EXPECT_EQ(Hooks.FallbackFailures, std::vector<std::string>{b.string()});
    EXPECT_EQ(Listing(Target / "1"), (std::vector<std::string>{"a.jpg", "c.jpg"}));
    EXPECT_EQ(CopyFinishText(failures), "Copy finish\n" + b.string() + ": " + failures[0].Reason);
}

// A run over a destination where writes stop at some size: every file either
// arrives complete or is reported, and no temporary file stays behind.
void ExpectCompleteOrReported(const std::vector<CopyFailure>& failures, const std::vector<fs::path>& sources,
                              const fs::path& folder, const std::string& expectedReason)
{
    for (const fs::path& source : sources) {
        const fs::path copy = folder / source.filename();
        const bool failed = std::any_of(failures.begin(), failures.end(),
                                        [&](const CopyFailure& f) { return f.Path == source.string(); });
        if (failed)
            EXPECT_FALSE(fs::exists(copy)) << copy;
        else
            EXPECT_EQ(ReadAll(copy), ReadAll(source)) << copy;
    }
    for (const CopyFailure& f : failures)
        EXPECT_NE(f.Reason.find(expectedReason), std::string::npos) << f.Reason;
    for (const std::string& name : Listing(folder))
        EXPECT_EQ(name.find(".sortiva-"), std::string::npos) << "left over: " << name;
}

TEST_F(CopyRun, FullDiskLeavesNoPartialFile)
{
    const fs::path disk = Root / "disk";
    if (!MountTmpfs(disk, "size=600k"))
        GTEST_SKIP() << "cannot mount a tmpfs here; the injected write failure covers this";
    std::vector<fs::path> sources;
    std::vector<CopyItem> items;
    for (int i = 0; i < 6; ++i) {
        sources.push_back(Source("p" + std::to_string(i) + ".bin", std::string(150 * 1024, static_cast<char>('a' + i))));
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
    std::vector<CopyFailure> failures;
    {
        const FileSizeLimit limit(100 * 1024);
        ASSERT_TRUE(limit.Set);
        failures = Run({{sources[0].string(), "1"}, {sources[1].string(), "1"}, {sources[2].string(), "1"}});
    }

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Path, sources[1].string());
    ExpectCompleteOrReported(failures, sources, Target / "1", "File too large");
}

TEST_F(CopyRun, RecompressionThatCannotWriteKeepsThePlainCopy)
{
    // A picture at quality 20 grows when recompressed at 47; with the file
    // size limit between the two, the copy succeeds and its recompression
    // fails at the write.
    const std::string large = SyntheticJpeg(1200, 1200, {20, false});
    const fs::path a = Source("a.jpg", large);
    ASSERT_GT(Pipeline(a, Root, "-quality 47 -progressive").size(), large.size() + 1);
    const fs::path b = Source("b.jpg", SyntheticJpeg(100, 100));
    Hooks.Controls = {true, 0, 0};
    std::vector<CopyFailure> failures;
    {
        const FileSizeLimit limit(large.size() + 1);
        ASSERT_TRUE(limit.Set);
        failures = Run({{a.string(), "1"}, {b.string(), "1"}});
    }

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Path, a.string());
    EXPECT_EQ(failures[0].Reason.rfind("recompression failed: ", 0), 0u) << failures[0].Reason;
    EXPECT_EQ(ReadAll(Target / "1" / "a.jpg"), large);
    EXPECT_EQ(FrameMarker(ReadAll(Target / "1" / "b.jpg")), 0xC2);
    EXPECT_EQ(Listing(Target / "1"), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

TEST_F(CopyRun, FolderMadeReadOnlyMidwayFailsTheRemainingFiles)
{
    const fs::path disk = Root / "disk";
    const bool mounted = MountTmpfs(disk, "size=4m");
    if (!mounted && ::geteuid() == 0)
        GTEST_SKIP() << "root ignores permissions and cannot mount here";
    const std::vector<fs::path> sources{Source("a.jpg", "aaa"), Source("b.jpg", "bbb"), Source("c.jpg", "ccc")};
    Hooks.OnFileStarted = [&](std::size_t index) {
        if (index != 1)
            return;
        if (mounted)
            ASSERT_EQ(::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        else
            fs::permissions(disk / "1", fs::perms::owner_read | fs::perms::owner_exec);
    };
    const auto failures = Run({{sources[0].string(), "1"}, {sources[1].string(), "1"}, {sources[2].string(), "1"}},
                              disk.string());
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].Path, sources[1].string());
    EXPECT_EQ(failures[1].Path, sources[2].string());
    ExpectCompleteOrReported(failures, sources, disk / "1", mounted ? "Read-only file system" : "Permission denied");
    if (!mounted)
        fs::permissions(disk / "1", fs::perms::owner_all);
}

TEST_F(CopyRun, FolderThatCannotBeCreatedEndsTheRunKeepingEarlierCopies)
{
    WriteAll(Target / "2", "a file where the folder should be");
    const fs::path a = Source("a.jpg", "aaa");
    const fs::path b = Source("b.jpg", "bbb");
    const fs::path c = Source("c.jpg", "ccc");
    try {
        Run({{"/nonexistent/gone.jpg", "1"}, {a.string(), "1"}, {b.string(), "2"}, {c.string(), "1"}});
        FAIL() << "the run went on";
    } catch (const CopyRunAborted& e) {
        EXPECT_STREQ(e.what(), "File exists");
        ASSERT_EQ(e.Failures.size(), 1u);
        EXPECT_EQ(e.Failures[0].Path, "/nonexistent/gone.jpg");
    }
    EXPECT_EQ(Listing(Target / "1"), std::vector<std::string>{"a.jpg"});
}

TEST_F(CopyRun, NegativeSizesAreRefusedBeforeTheFirstFile)
{
    const fs::path a = Source("a.jpg", SyntheticJpeg(32, 32));
    Hooks.Controls = {true, -640, 480};
    EXPECT_THROW(Run({{a.string(), "1"}}), CopyRunRefused);
    EXPECT_TRUE(Listing(Target).empty());

    // Without scaling (compression off, or a field 0) the values are not used.
    for (const CopyControls controls : {CopyControls{false, -640, 480}, CopyControls{true, -640, 0}}) {
        Hooks.Controls = controls;
        EXPECT_TRUE(Run({{a.string(), "1"}}).empty());
    }
}

TEST_F(CopyRun, NotAJpegIsReportedAndTheRunGoesOn)
{
    Hooks.Controls = {true, 0, 0};
    const fs::path text = Source("notes.jpg", "not a picture");
    const fs::path pic = Source("pic.jpg", SyntheticJpeg(40, 40));
    const auto failures = Run({{text.string(), "1"}, {pic.string(), "1"}, {pic.string(), "../x"}});

    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].Path, text.string());
    EXPECT_EQ(failures[0].Reason.rfind("recompression failed: ", 0), 0u) << failures[0].Reason;
    EXPECT_EQ(failures[1].Reason, "invalid number \"../x\"");
    EXPECT_EQ(ReadAll(Target / "1" / "notes.jpg"), "not a picture");
    EXPECT_EQ(FrameMarker(ReadAll(Target / "1" / "pic.jpg")), 0xC2);
    EXPECT_EQ(Listing(Target), std::vector<std::string>{"1"});
}

} // namespace
