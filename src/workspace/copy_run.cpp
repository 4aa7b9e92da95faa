// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy_run.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "camera_segments.h"
#include "companions.h"
#include "copy_journal.h"
#include "exif_thumbnail_turn.h"
#include "jpeg_segments.h"
#include "file_read.h"
#include "jpeg_decode.h"
#include "jpeg_encode.h"
#include "orientation.h"
#include "pending_file.h"
#include "picture_pipeline.h"
#include "resize.h"
#include "stretch.h"
#include "xmp_packet.h"

namespace {

namespace fs = std::filesystem;

// Bytes per chunk of the copy: large enough for full disk speed, small enough
// for the progress to move several times a second on a slow disk.
constexpr std::size_t kChunkSize = 1 << 20;

std::string SystemText(int error)
{
    return std::error_code(error, std::system_category()).message();
}

CopyRunSeams seams;

void AtSeam(CopyRunSeams::Moment moment, std::size_t index)
{
    if (seams.At)
        seams.At(moment, index);
}

// Thrown inside a file's turn when the caller asked the run to stop; the
// pending files of that turn go with the stack.
struct StopRun {};

// What the workers of a run share: the caller's hooks, called one at a time
// under the lock; the progress over all pictures; which pictures are done.
class SharedRun {
public:
    SharedRun(CopyRunHooks& hooks, std::size_t count) : hooks_(hooks), shares_(count), done_(count) {}

    CopyControls Controls()
    {
        const std::lock_guard lock(mutex_);
        return hooks_.ReadControls();
    }
    void Started(std::size_t index, const std::string& source, const std::string& destination)
    {
        const std::lock_guard lock(mutex_);
        hooks_.FileStarted(index, done_.size(), source, destination);
    }
    void BeforeFallback()
    {
        const std::lock_guard lock(mutex_);
        hooks_.BeforeFallback();
    }
    void Recompressing(std::size_t index)
    {
        const std::lock_guard lock(mutex_);
        hooks_.Recompressing(index);
    }
    // Once asked, the answer stays yes for every worker.
    bool StopRequested()
    {
        const std::lock_guard lock(mutex_);
        stopped_ = stopped_ || hooks_.StopRequested();
        return stopped_;
    }
    // Picture index is share (0 to 1) of the way through.
    void Advance(std::size_t index, double share, uint64_t fileTotal, uint64_t fileDone)
    {
        const std::lock_guard lock(mutex_);
        Report(index, share, fileTotal, fileDone);
    }
    // Picture index's turn is over; pictures waiting for it may go.
    void Finish(std::size_t index)
    {
        {
            const std::lock_guard lock(mutex_);
            done_[index] = true;
            ++finished_;
            Report(index, 1, 0, 0);
        }
        changed_.notify_all();
    }
    // Picture waiter writes the name that picture index writes before it:
    // its turn comes when index's is over.
    void WaitFor(std::size_t index, std::size_t waiter)
    {
        AtSeam(CopyRunSeams::Moment::WaitsForTurn, waiter);
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return bool(done_[index]); });
    }

private:
    void Report(std::size_t index, double share, uint64_t fileTotal, uint64_t fileDone)
    {
        sum_ += share - shares_[index];
        shares_[index] = share;
        CopyProgress progress;
        progress.Finished = finished_;
        progress.Count = done_.size();
        progress.Fraction = progress.Count == 0 ? 1 : std::clamp(sum_ / double(progress.Count), 0.0, 1.0);
        progress.FileTotal = fileTotal;
        progress.FileDone = fileDone;
        hooks_.Progress(progress);
    }

    CopyRunHooks& hooks_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<double> shares_;
    std::vector<char> done_;
    std::size_t finished_ = 0;
    double sum_ = 0;
    bool stopped_ = false;
};

// The share of a recompressed picture's part of the progress that its
// bytes take; the recompression, which takes far longer, has the rest.
constexpr double kCopyShareWhenRecompressed = 0.2;

// One picture's turn as the steps of its copy see it.
struct FileTurn {
    SharedRun& Run;
    std::size_t Index;
    bool Compress;
    // A companion's bytes do not move the picture's progress.
    bool Quiet = false;

    void Bytes(uint64_t total, uint64_t done) const
    {
        if (Quiet)
            return;
        const double share = ShareDone(total, done);
        Run.Advance(Index, Compress ? share * kCopyShareWhenRecompressed : share, total, done);
    }
    void CheckStop() const
    {
        if (Run.StopRequested())
            throw StopRun{};
    }
};

// Whether path and name in the folder open as folderFd name the same file
// (same device and inode). A name that does not exist names no file.
bool SameFile(const std::string& path, int folderFd, const std::string& name)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(path.c_str(), &sa) == 0 && ::fstatat(folderFd, name.c_str(), &sb, 0) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// A source whose size or modification time moved while it was read gave a
// copy of no particular moment.
bool Unchanged(const struct stat& before, const struct stat& after)
{
    return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

UserText ChangedWhileCopied()
{
    return UserText(SORTIVA_TEXT("CopyRun", "the file changed while it was copied"));
}

// The plain copy of a source, not yet named, or why there is none.
struct PlainCopy {
    std::unique_ptr<PendingFile> File;
    struct stat Source {};
    UserText Reason;
    // What the journal calls it when it is not a plain copy.
    std::string Recipe;
    // Whether a second attempt may do better (not for a source that is no
    // regular file or that changed meanwhile).
    bool Retry = true;

    static PlainCopy Failed(UserText reason, bool retry = true)
    {
        PlainCopy copy;
        copy.Reason = std::move(reason);
        copy.Retry = retry;
        return copy;
    }
};

// The first attempt: the project's own copy in chunks, with progress after
// every chunk. Chunks go through copy_file_range (the kernel copies, or
// shares extents, without passing the bytes through this process) where the
// file systems allow it, otherwise through read and write. The source is
// opened non-blocking, so a named pipe or a device cannot hang the run, and
// must be a regular file.
PlainCopy CopyInChunks(const std::string& source, int folderFd, const std::string& name, const FileTurn& turn)
{
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.Get() < 0)
        return PlainCopy::Failed(UserText(SORTIVA_TEXT("CopyRun", "cannot open: %1"), {SystemText(errno)}));
    PlainCopy copy;
    if (::fstat(in.Get(), &copy.Source) != 0)
        return PlainCopy::Failed(UserText(SORTIVA_TEXT("CopyRun", "cannot read: %1"), {SystemText(errno)}));
    if (!S_ISREG(copy.Source.st_mode))
        return PlainCopy::Failed(UserText(SORTIVA_TEXT("CopyRun", "not a regular file")), false);
    try {
        // Like cp: the source's permission bits, less the umask.
        copy.File = std::make_unique<PendingFile>(folderFd, name, copy.Source.st_mode & 0777);
    } catch (const std::system_error& e) {
        return PlainCopy::Failed(UserText(SORTIVA_TEXT("CopyRun", "cannot write: %1"), {e.code().message()}));
    }
    const int out = copy.File->Fd();

    const uint64_t size = static_cast<uint64_t>(copy.Source.st_size);
    uint64_t done = 0;
    turn.Bytes(size, done);
    bool kernelCopy = true;
    std::vector<uint8_t> buffer;
    // Up to the size noted at the start: a file that grows meanwhile is
    // caught by the check below, not copied for ever.
    while (done < size) {
        turn.CheckStop();
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(kChunkSize, size - done));
        ssize_t n = 0;
        if (kernelCopy) {
            n = ::copy_file_range(in.Get(), nullptr, out, nullptr, want, 0);
            if (n < 0 && done == 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EPERM)) {
                kernelCopy = false;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return PlainCopy::Failed(UserText(SORTIVA_TEXT("CopyRun", "copy failed: %1"), {SystemText(errno)}));
        } else {
            if (buffer.empty())
                buffer.resize(kChunkSize);
            n = ReadSome(in.Get(), buffer.data(), want);
            if (n < 0)
                return PlainCopy::Failed(UserText(SORTIVA_TEXT("CopyRun", "cannot read: %1"), {SystemText(errno)}));
            if (const int error =
                    WriteAllBytes(out, {reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n)}))
                return PlainCopy::Failed(UserText(SORTIVA_TEXT("CopyRun", "cannot write: %1"), {SystemText(error)}));
        }
        if (n == 0)
            break;  // the source ended early
        done += static_cast<uint64_t>(n);
        turn.Bytes(size, done);
    }
    struct stat after {};
    if (::fstat(in.Get(), &after) != 0 || !Unchanged(copy.Source, after) || done != size)
        return PlainCopy::Failed(ChangedWhileCopied(), false);
    return copy;
}

// The second attempt, through the standard library's copy, into a pending
// file as well.
PlainCopy CopyWithLibrary(const std::string& source, int folderFd, const std::string& name)
{
    PlainCopy copy;
    if (::stat(source.c_str(), &copy.Source) != 0)
        return PlainCopy::Failed(SystemText(errno));
    if (!S_ISREG(copy.Source.st_mode))
        return PlainCopy::Failed(UserText(SORTIVA_TEXT("CopyRun", "not a regular file")), false);
    try {
        copy.File = std::make_unique<PendingFile>(folderFd, name, copy.Source.st_mode & 0777);
    } catch (const std::system_error& e) {
        return PlainCopy::Failed(e.code().message());
    }
    // Reached through its descriptor's /proc link, whether it has a name or
    // not.
    const std::string path = "/proc/self/fd/" + std::to_string(copy.File->Fd());
    std::error_code error;
    fs::copy_file(source, path, fs::copy_options::overwrite_existing, error);
    if (error)
        return PlainCopy::Failed(error.message());
    struct stat after {};
    struct stat written {};
    if (::stat(source.c_str(), &after) != 0 || !Unchanged(copy.Source, after) ||
        ::fstat(copy.File->Fd(), &written) != 0 || written.st_size != copy.Source.st_size)
        return PlainCopy::Failed(ChangedWhileCopied(), false);
    return copy;
}

// The copy keeps the source's access and modification times, as cp -p does.
void KeepTimes(int fd, const struct stat& source)
{
    const timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(fd, times);
}

// The plain copy into a pending file with the source's times: the project's
// own copy, and where that fails and a second attempt may do better, the
// library's.
PlainCopy CopyPlain(const std::string& source, int folderFd, const std::string& name, const FileTurn& turn)
{
    PlainCopy plain = CopyInChunks(source, folderFd, name, turn);
    if (!plain.File && plain.Retry) {
        turn.Run.BeforeFallback();
        PlainCopy second = CopyWithLibrary(source, folderFd, name);
        if (second.File || !second.Retry)
            plain = std::move(second);
    }
    if (plain.File)
        KeepTimes(plain.File->Fd(), plain.Source);
    return plain;
}

// Whether name in the folder is a regular file holding exactly the bytes of
// fd.
bool SameContent(int fd, int folderFd, const std::string& name)
{
    FileDescriptor other(::openat(folderFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat a {};
    struct stat b {};
    if (other.Get() < 0 || ::fstat(fd, &a) != 0 || ::fstat(other.Get(), &b) != 0 || !S_ISREG(b.st_mode) ||
        a.st_size != b.st_size)
        return false;
    std::vector<uint8_t> mine(std::min<uint64_t>(kChunkSize, static_cast<uint64_t>(a.st_size)));
    std::vector<uint8_t> theirs(mine.size());
    for (off_t offset = 0; offset < a.st_size;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(mine.size()), a.st_size - offset));
        if (ReadExactlyAt(fd, mine.data(), n, static_cast<uint64_t>(offset)) != 0 ||
            ReadExactlyAt(other.Get(), theirs.data(), n, static_cast<uint64_t>(offset)) != 0 ||
            std::memcmp(mine.data(), theirs.data(), n) != 0)
            return false;
        offset += static_cast<off_t>(n);
    }
    return true;
}

// The longest file name Linux file systems take.
constexpr std::size_t kMaxNameBytes = 255;

// text cut to at most size bytes, not in the middle of a UTF-8 character.
std::string CutAt(const std::string& text, std::size_t size)
{
    if (text.size() <= size)
        return text;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
        --size;
    return text.substr(0, size);
}

// "NAME (k).EXT" for "NAME.EXT"; a name without an extension (or only a
// leading dot) gets " (k)" at its end. NAME is shortened where the whole
// would pass 255 bytes (the extension too, should it alone be that long).
std::string NumberedName(const std::string& name, int k)
{
    const std::size_t dot = name.rfind('.');
    const std::size_t split = dot == std::string::npos || dot == 0 ? name.size() : dot;
    const std::string mark = " (" + std::to_string(k) + ")";
    std::string stem = name.substr(0, split);
    std::string extension = name.substr(split);
    if (mark.size() + extension.size() >= kMaxNameBytes)
        extension = CutAt(extension, kMaxNameBytes - mark.size() - 1);
    stem = CutAt(stem, kMaxNameBytes - mark.size() - extension.size());
    return stem + mark + extension;
}

// Where a finished file ended: its name, and whether it was written (false
// when that name already held the very same bytes).
struct Placed {
    std::string Name;
    bool Written = false;
};

// Names the finished file: name when it is free, nothing when name holds the
// same bytes already, otherwise the first "NAME (k).EXT" that is free or
// holds the same bytes. No existing file is ever replaced.
// Throws std::system_error when the file cannot be named.
Placed Publish(PendingFile& file, int folderFd, const std::string& name)
{
    constexpr int kMaxNumber = 9999;
    for (int k = 1; k <= kMaxNumber; ++k) {
        std::string candidate = k == 1 ? name : NumberedName(name, k);
        if (file.PublishAs(candidate))
            return {std::move(candidate), true};
        if (SameContent(file.Fd(), folderFd, candidate))
            return {std::move(candidate), false};
    }
    throw std::system_error(EEXIST, std::system_category());
}

// The bytes of a pending file, read back for decoding.
std::vector<uint8_t> ReadBack(const PendingFile& file)
{
    struct stat st {};
    if (::fstat(file.Fd(), &st) != 0)
        throw std::system_error(errno, std::system_category());
    std::vector<uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    if (const int error = ReadExactlyAt(file.Fd(), bytes.data(), bytes.size(), 0))
        throw std::system_error(error, std::system_category());
    return bytes;
}

// A picture that must be turned is held whole twice over (decoded, then
// turned or encoded: 6 bytes per pixel); the largest such picture keeps a
// worker within what the largest upright one takes (3 bytes per pixel of
// MaxPixels).
constexpr uint64_t kMaxTurnedPixels = 100'000'000;

// The source's describing segments in its order as they go into an encoded
// copy: the EXIF block as camera holds it (turned upright when the picture
// was), the rest as they are.
std::vector<JpegMarker> CopyMarkers(const CameraSegments& camera, const std::vector<DescribingSegment>& described)
{
    std::vector<JpegMarker> markers;
    for (const DescribingSegment& segment : described)
        if (segment.Which == DescribingSegment::Kind::Exif)
            markers.push_back({kMarkerApp1, camera.Exif});
        else
            markers.push_back({segment.Marker, segment.Data});
    return markers;
}

// The standard XMP packet among described with its tiff:Orientation set to 1,
// for a copy whose pixels were turned upright as its EXIF Orientation is.
// The packet stays as it was when it holds no orientation, when the toolkit
// cannot read or write it, and when the toolkit's re-serialised packet would no
// longer fit one APP1 segment (XMP larger than that goes into extended
// pieces, which only the writer of the packet can split). Extended XMP
// pieces stay as they are.
void TurnXmpUpright(std::vector<DescribingSegment>& described)
{
    constexpr std::string_view kIdentifier{"http://ns.adobe.com/xap/1.0/\0", 29};
    constexpr std::size_t kMaxSegmentData = 65533;
    for (DescribingSegment& segment : described) {
        if (segment.Which != DescribingSegment::Kind::Xmp || segment.Data.size() < kIdentifier.size())
            continue;
        const std::string_view packet(reinterpret_cast<const char*>(segment.Data.data()) + kIdentifier.size(),
                                      segment.Data.size() - kIdentifier.size());
        std::string upright;
        try {
            upright = UprightXmpPacket(packet);
        } catch (const std::exception&) {
            // Not XMP the toolkit can read, or the toolkit failed: the
            // packet goes along as it came.
            return;
        }
        if (upright == packet || kIdentifier.size() + upright.size() > kMaxSegmentData)
            return;
        segment.Data.resize(kIdentifier.size());
        segment.Data.insert(segment.Data.end(), upright.begin(), upright.end());
        return;
    }
}

void RefuseLargeTurn(const std::vector<uint8_t>& bytes)
{
    const JpegSize size = ReadJpegSize(bytes.data(), bytes.size());
    const uint64_t pixels = uint64_t(size.Width) * uint64_t(size.Height);
    if (pixels > kMaxTurnedPixels)
        throw UserTextError(UserText(
            SORTIVA_TEXT(
                "CopyRun",
                "not recompressed: a picture of %1 megapixels that must be turned upright is more than %2 megapixels can be turned; the plain copy is kept"),
            {std::to_string(pixels / 1'000'000), std::to_string(kMaxTurnedPixels / 1'000'000)}));
}

// The recompressed copy's bytes: the plain copy decoded, turned upright,
// encoded progressive at quality 47 with the source's EXIF and ICC segments;
// when scales, decoded once more, stretched to the long and short side and
// encoded baseline at quality 90. Only one decoded picture is held at a time.
// Adds a note when scaling fails (the recompressed bytes are returned then).
// When there is nothing to write but the plain copy, throws
// UserTextError with the note for damaged data, ImagingError when the
// picture cannot be decoded or encoded, std::system_error when the plain copy
// cannot be read back.
std::vector<uint8_t> Recompress(const PendingFile& plain, const CopyControls& controls, const ImagingStop& stop,
                                UserText& scaleNote)
{
    JpegDecodeLimits limits = kStrictJpegDecode;
    limits.Stop = stop;
    std::vector<uint8_t> encoded;
    CameraSegments camera;
    std::vector<DescribingSegment> described;
    // The segments of a copy of width x height: its EXIF block states that
    // size.
    const auto markersFor = [&camera, &described](int width, int height) {
        camera.SetPixelSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        return CopyMarkers(camera, described);
    };
    {
        const std::vector<uint8_t> bytes = ReadBack(plain);
        camera = ReadCameraSegments(bytes.data(), bytes.size());
        described = ReadDescribingSegments(bytes.data(), bytes.size());
        // Strictly: damaged or cut-short data would otherwise be encoded
        // with its grey filling as if it were the picture.
        try {
            if (camera.Orientation == 1) {
                // Row by row from the decoder to the encoder: no whole
                // picture is held.
                JpegRowReader rows(bytes.data(), bytes.size(), limits);
                encoded = EncodeJpegRows(
                    rows.Width(), rows.Height(), [&rows] { return rows.NextRow(); }, kRecompressSettings,
                    markersFor(rows.Width(), rows.Height()), stop);
            } else {
                RefuseLargeTurn(bytes);
                const RgbImage picture =
                    TurnUpright(DecodeJpeg(bytes.data(), bytes.size(), limits), camera.Orientation);
                TurnExifThumbnail(camera);
                camera.MarkUpright();
                TurnXmpUpright(described);
                encoded =
                    EncodeJpeg(picture, kRecompressSettings, markersFor(picture.Width, picture.Height), stop);
            }
        } catch (const JpegDamagedError&) {
            throw UserTextError(UserText(SORTIVA_TEXT("CopyRun", "damaged picture data; the plain copy is kept")));
        }
    }
    if (!controls.Scales())
        return encoded;
    if (controls.LongSide < 0 || controls.ShortSide < 0) {
        scaleNote = UserText(SORTIVA_TEXT("CopyRun", "not scaled: negative picture size"));
        return encoded;
    }
    try {
        // Row by row again: the recompressed picture decoded, scaled and
        // encoded without either picture whole in memory.
        if (controls.Stretch) {
            JpegRowReader rows(encoded.data(), encoded.size(), limits);
            const ScaledSize size = ScaledSizeFor(rows.Width(), rows.Height(), controls.LongSide, controls.ShortSide);
            RowStretch stretch(rows.Width(), rows.Height(), size.Width, size.Height);
            const std::function<const uint8_t*()> source = [&rows] { return rows.NextRow(); };
            return EncodeJpegRows(
                size.Width, size.Height, [&] { return stretch.Next(source); }, kScaleSettings,
                markersFor(size.Width, size.Height), stop);
        }
        const JpegSize full = ReadJpegSize(encoded.data(), encoded.size());
        const FittedSize size = FitIntoBox(full.Width, full.Height, controls.LongSide, controls.ShortSide);
        if (size.Width == full.Width && size.Height == full.Height)
            return encoded;
        // libjpeg scales down by eighths while decoding; the area average
        // takes the rest of the way to the exact size.
        JpegRowReader rows(encoded.data(), encoded.size(), size.Width, size.Height, limits);
        const std::vector<JpegMarker> markers = markersFor(size.Width, size.Height);
        if (rows.Width() == size.Width && rows.Height() == size.Height)
            return EncodeJpegRows(
                size.Width, size.Height, [&rows] { return rows.NextRow(); }, kScaleSettings, markers, stop);
        RowAreaResize resize(rows.Width(), rows.Height(), size.Width, size.Height);
        const std::function<const uint8_t*()> source = [&rows] { return rows.NextRow(); };
        return EncodeJpegRows(
            size.Width, size.Height, [&] { return resize.Next(source); }, kScaleSettings, markers, stop);
    } catch (const ImagingStopped&) {
        throw;
    } catch (const std::exception& e) {
        scaleNote = UserText(SORTIVA_TEXT("CopyRun", "scaling failed: %1; the recompressed copy is kept"), {TextOf(e)});
        return encoded;
    }
}

// A numbered folder as a run holds it: opened once, and every file made,
// named, compared and swept relative to that descriptor. Before a file is
// named the folder's path must still lead to this very folder, so that a
// folder moved away or swapped for a link to elsewhere during the run fails
// its remaining files instead of taking copies where the user did not send
// them.
struct NumberedFolder {
    std::string Path;  // target/number, for messages
    int TargetFd = -1;
    std::string Number;
    FileDescriptor Fd;
    struct stat Opened {};

    bool InPlace() const
    {
        struct stat now {};
        return ::fstatat(TargetFd, Number.c_str(), &now, 0) == 0 && now.st_dev == Opened.st_dev &&
               now.st_ino == Opened.st_ino;
    }
    UserText Moved() const
    {
        return UserText(SORTIVA_TEXT("CopyRun", "the folder \"%1\" was moved or replaced during the copy; not copied"),
                        {Path});
    }
};

// A companion of a picture as its turn takes it: the source path and how it
// is named beside the picture's copy.
struct CompanionFile {
    std::string Path;
    Companion Which;
};

// What a picture's turn did.
struct TurnOutcome {
    bool Copied = false;  // the picture's copy is in place
    // Its companions in place, by kind, as paths in the target: two
    // pictures of one name (E.JPG, E.JPEG) share theirs, counted once.
    std::vector<std::string> Raw;
    std::vector<std::string> Sidecars;
    std::size_t SidecarsMade = 0;  // new sidecars holding the number
    // The run was asked to stop while the companions were copied, after the
    // picture had its name.
    bool Stopped = false;
};

// What the journal calls a result: how it was made from its source. A new
// way of encoding that gives other bytes needs another name here.
std::string RecipeOf(const CopyControls& controls, bool recompresses)
{
    if (!recompresses)
        return "plain";
    if (controls.Scales() && controls.Stretch)
        return "r2 scale " + std::to_string(controls.LongSide) + " " + std::to_string(controls.ShortSide);
    if (controls.Scales())
        return "r2 fit " + std::to_string(controls.LongSide) + " " + std::to_string(controls.ShortSide);
    return "r2 compress";
}

// Whether name in the folder is free, or holds exactly the bytes of fd.
bool FreeOrSame(int fd, int folderFd, const std::string& name)
{
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    return SameContent(fd, folderFd, name);
}

std::string CandidateName(const std::string& name, int k)
{
    return k == 1 ? name : NumberedName(name, k);
}

// One picture's turn: the plain copy, the recompression when asked, its
// companions, all named without replacing anything. Notes go to notes.
class PictureTurn {
public:
    PictureTurn(const CopyItem& item, const NumberedFolder& target, const std::string& name,
                const std::vector<CompanionFile>& companions, const CopyControls& controls, const FileTurn& turn,
                CopyJournal* journal, std::vector<CopyNote>& notes)
        : item_(item), target_(target), folder_(target.Fd.Get()), name_(name), companions_(companions),
          controls_(controls), turn_(turn), journal_(journal), notes_(notes)
    {
        if (controls_.WriteXmp)
            mark_ = controls_.Mapping.MarkOf(item_.Number);
        // The number needs a sidecar to go into: a new NAME.xmp, named after
        // the picture's copy like its companions, when none comes with it.
        if (mark_ && std::none_of(companions_.begin(), companions_.end(),
                                  [](const CompanionFile& c) { return c.Which.Kind == CompanionKind::Sidecar; }))
            companions_.push_back({std::string(), {std::string(NameStem(name_)) + ".xmp", CompanionKind::Sidecar}});
    }

    TurnOutcome Run()
    {
        if (!target_.InPlace())
            return Fail(target_.Moved());
        if (SameFile(item_.Path, folder_, name_))
            return Fail(UserText(SORTIVA_TEXT("CopyRun", "the destination is the file itself; not copied")));
        // Camera RAW files listed as pictures are copied as they are.
        const bool recompresses = controls_.Compress && !IsRawExtension(PictureExtension(item_.Path));
        recipe_ = RecipeOf(controls_, recompresses);

        // A result in place already: known from the journal and the
        // directory entries alone.
        struct stat now {};
        if (journal_ != nullptr && ::stat(item_.Path.c_str(), &now) == 0 && S_ISREG(now.st_mode))
            if (const std::optional<std::string> done =
                    journal_->Find(folder_, target_.Number, item_.Path, now, recipe_)) {
                outcome_.Copied = true;
                std::vector<std::unique_ptr<PlainCopy>> none(companions_.size());
                PlaceCompanionsUnlessStopped(*done, none);
                return outcome_;
            }

        PlainCopy plain = CopyPlain(item_.Path, folder_, name_, turn_);
        if (!plain.File)
            return Fail(plain.Reason);
        const std::size_t notesBefore = notes_.size();
        std::unique_ptr<PendingFile> result = recompresses ? Recompressed(plain) : nullptr;
        const bool clean = std::none_of(notes_.begin() + static_cast<std::ptrdiff_t>(notesBefore), notes_.end(),
                                        [](const CopyNote& n) { return n.Failure; });
        PendingFile& picture = result ? *result : *plain.File;

        // The companions' copies, made before any name is chosen: the pair's
        // number must be free (or hold the same bytes) for all of them.
        std::vector<std::unique_ptr<PlainCopy>> copies;
        for (const CompanionFile& companion : companions_) {
            turn_.CheckStop();
            FileTurn quiet = turn_;
            quiet.Quiet = true;
            auto copy = std::make_unique<PlainCopy>(CopyCompanion(companion, companion.Which.Name, quiet));
            failedCopies_.push_back(!copy->File);
            if (!copy->File)
                NoteNotCopied(companion, copy->Reason);
            copies.push_back(std::move(copy));
        }
        if (!target_.InPlace())
            return Fail(target_.Moved());

        std::string destination;
        try {
            AtSeam(CopyRunSeams::Moment::BeforeNaming, turn_.Index);
            destination = NamePicture(picture, copies);
        } catch (const std::system_error& e) {
            return Fail(UserText(SORTIVA_TEXT("CopyRun", "cannot write: %1"), {e.code().message()}));
        }
        if (clean && journal_ != nullptr)
            journal_->Record(folder_, target_.Number, item_.Path, plain.Source, recipe_, destination);
        outcome_.Copied = true;
        PlaceCompanionsUnlessStopped(destination, copies);
        return outcome_;
    }

private:
    void Note(UserText text, bool failure) { notes_.push_back({item_.Path, std::move(text), failure}); }
    // A note of the new sidecar goes under its picture's path.
    void NoteCompanion(const CompanionFile& companion, UserText text, bool failure = true)
    {
        notes_.push_back({IsNewSidecar(companion) ? item_.Path : companion.Path, std::move(text), failure});
    }
    void NoteNotCopied(const CompanionFile& companion, UserText reason)
    {
        NoteCompanion(companion,
                      IsNewSidecar(companion)
                          ? UserText(SORTIVA_TEXT("CopyRun", "no sidecar could be made for its number: %1"), {reason})
                          : UserText(SORTIVA_TEXT("CopyRun", "not copied with its picture: %1"), {reason}));
    }

    // The picture is not copied, and so neither are its companions (those
    // whose own copy failed are listed already).
    TurnOutcome Fail(UserText reason)
    {
        Note(std::move(reason), true);
        for (std::size_t i = 0; i < companions_.size(); ++i)
            if ((i >= failedCopies_.size() || !failedCopies_[i]) && !IsNewSidecar(companions_[i]))
                NoteCompanion(companions_[i],
                              UserText(SORTIVA_TEXT("CopyRun", "not copied: its picture %1 was not copied"), {name_}));
        return outcome_;
    }

    // The recompressed copy, or none when the plain copy is to stay (noted).
    std::unique_ptr<PendingFile> Recompressed(const PlainCopy& plain)
    {
        if (static_cast<uint64_t>(plain.Source.st_size) > kMaxPictureFileBytes) {
            // Read back whole, as the windows read a picture: not beyond what
            // they would show.
            Note(UserText(SORTIVA_TEXT("CopyRun",
                                       "not recompressed: the file is larger than %1 MiB; the plain copy is kept"),
                          {std::to_string(kMaxPictureFileBytes >> 20)}),
                 true);
            return nullptr;
        }
        turn_.CheckStop();
        std::unique_ptr<PendingFile> result;
        try {
            UserText scaleNote;
            const ImagingStop stop{
                [](void* context) { return static_cast<const FileTurn*>(context)->Run.StopRequested(); },
                const_cast<FileTurn*>(&turn_)};
            turn_.Run.Recompressing(turn_.Index);
            const std::vector<uint8_t> bytes = Recompress(*plain.File, controls_, stop, scaleNote);
            auto encoded = std::make_unique<PendingFile>(folder_, name_, plain.Source.st_mode & 0777);
            if (const int error =
                    WriteAllBytes(encoded->Fd(), {reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
                throw std::system_error(error, std::system_category());
            KeepTimes(encoded->Fd(), plain.Source);
            result = std::move(encoded);
            if (!scaleNote.Empty())
                Note(scaleNote, true);
        } catch (const ImagingStopped&) {
            throw StopRun{};
        } catch (const std::system_error& e) {
            Note(UserText(SORTIVA_TEXT("CopyRun", "recompression failed: %1; the plain copy is kept"),
                          {e.code().message()}),
                 true);
        } catch (const ImagingError& e) {
            Note(UserText(SORTIVA_TEXT("CopyRun", "recompression failed: %1; the plain copy is kept"), {TextOf(e)}),
                 true);
        } catch (const std::exception& e) {
            Note(TextOf(e), true);
        }
        turn_.CheckStop();
        return result;
    }

    // Names the picture's result: its own name when that is free (or holds
    // the same bytes) and so are its companions' names after it, otherwise
    // the first "NAME (k).EXT" where all of them are. Returns the name.
    // Throws std::system_error when no name can be had.
    std::string NamePicture(PendingFile& picture, const std::vector<std::unique_ptr<PlainCopy>>& copies)
    {
        constexpr int kMaxNumber = 9999;
        // Why the picture's own name would not do, for the note.
        bool ownNameTaken = false;
        for (int k = 1; k <= kMaxNumber; ++k) {
            const std::string candidate = CandidateName(name_, k);
            struct stat st {};
            const bool taken = ::fstatat(folder_, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
            if (taken && !SameContent(picture.Fd(), folder_, candidate)) {
                ownNameTaken = ownNameTaken || k == 1;
                continue;
            }
            bool pairFits = true;
            for (std::size_t i = 0; i < copies.size() && pairFits; ++i)
                pairFits = !copies[i]->File || FreeOrSame(copies[i]->File->Fd(), folder_,
                                                          CompanionDestination(name_, companions_[i].Which, candidate));
            if (!pairFits)
                continue;
            if (taken)
                return candidate;
            if (picture.PublishAs(candidate)) {
                if (candidate != name_)
                    Note(ownNameTaken
                             ? UserText(
                                   SORTIVA_TEXT("CopyRun", "copied as %1 (a different picture of that name was there)"),
                                   {candidate})
                             : UserText(
                                   SORTIVA_TEXT("CopyRun",
                                                "copied as %1 (a different file was there under a companion's name)"),
                                   {candidate}),
                         false);
                return candidate;
            }
            // Taken meanwhile: by the same bytes, or the next number.
            if (SameContent(picture.Fd(), folder_, candidate))
                return candidate;
        }
        throw std::system_error(EEXIST, std::system_category());
    }

    // The picture has its name: a stop now ends the turn with the picture
    // counted, its companions not yet placed dropped.
    void PlaceCompanionsUnlessStopped(const std::string& destination, std::vector<std::unique_ptr<PlainCopy>>& copies)
    {
        try {
            PlaceCompanions(destination, copies);
        } catch (const StopRun&) {
            outcome_.Stopped = true;
        }
    }

    // Puts each companion beside the picture's copy named destination:
    // known in place from the journal, or its copy (made here when copies
    // holds none; one whose copy failed is noted already) named after the
    // picture. A name taken by a different file
    // meanwhile gives the companion a number of its own, noted.
    void PlaceCompanions(const std::string& destination, std::vector<std::unique_ptr<PlainCopy>>& copies)
    {
        for (std::size_t i = 0; i < companions_.size(); ++i) {
            const CompanionFile& companion = companions_[i];
            const std::string name = CompanionDestination(name_, companion.Which, destination);
            std::unique_ptr<PlainCopy>& copy = copies[i];
            if (copy && !copy->File)
                continue;  // failed, and noted
            try {
                if (!copy) {
                    turn_.CheckStop();
                    struct stat now {};
                    if (journal_ != nullptr && !IsNewSidecar(companion) && ::stat(companion.Path.c_str(), &now) == 0 &&
                        S_ISREG(now.st_mode) &&
                        journal_->Find(folder_, target_.Number, companion.Path, now, CompanionRecipe(companion)) ==
                            name) {
                        Count(companion, name);
                        continue;
                    }
                    FileTurn quiet = turn_;
                    quiet.Quiet = true;
                    copy = std::make_unique<PlainCopy>(CopyCompanion(companion, name, quiet));
                    if (!copy->File) {
                        NoteNotCopied(companion, copy->Reason);
                        continue;
                    }
                }
                std::string placed = name;
                if (!copy->File->PublishAs(name) && !SameContent(copy->File->Fd(), folder_, name)) {
                    placed = Publish(*copy->File, folder_, name).Name;
                    NoteCompanion(
                        companion,
                        UserText(SORTIVA_TEXT("CopyRun", "copied as %1 (a different file of that name was there)"),
                                 {placed}),
                        false);
                }
                if (journal_ != nullptr && !IsNewSidecar(companion))
                    journal_->Record(folder_, target_.Number, companion.Path, copy->Source,
                                     copy->Recipe.empty() ? "plain" : copy->Recipe, placed);
                Count(companion, placed);
            } catch (const std::system_error& e) {
                NoteNotCopied(companion, UserText(SORTIVA_TEXT("CopyRun", "cannot write: %1"), {e.code().message()}));
            }
        }
    }

    void Count(const CompanionFile& companion, const std::string& placed)
    {
        if (IsNewSidecar(companion))
            ++outcome_.SidecarsMade;
        else
            (companion.Which.Kind == CompanionKind::Raw ? outcome_.Raw : outcome_.Sidecars)
                .push_back(target_.Number + '/' + placed);
    }

    // The sidecar made to hold the number: it has no source.
    static bool IsNewSidecar(const CompanionFile& companion) { return companion.Path.empty(); }

    bool TakesNumber(const CompanionFile& companion) const
    {
        return mark_ && companion.Which.Kind == CompanionKind::Sidecar;
    }

    // What the journal calls a companion's copy: plain, or a sidecar with
    // this number's mark merged in.
    std::string CompanionRecipe(const CompanionFile& companion) const
    {
        if (!TakesNumber(companion))
            return "plain";
        std::string recipe = "xmp " + std::to_string(mark_->Rating);
        if (mark_->Label != XmpLabel::None)
            recipe += " " + std::string(LabelName(mark_->Label));
        return recipe;
    }

    // A companion's copy, not yet named: plain; for a sidecar that takes
    // the number, the sidecar with the number merged in (one that is not
    // XMP is copied plain and noted); the new sidecar made from the mark.
    PlainCopy CopyCompanion(const CompanionFile& companion, const std::string& name, const FileTurn& quiet)
    {
        if (IsNewSidecar(companion))
            return Written(NewSidecar(*mark_), name, {}, std::string());
        if (!TakesNumber(companion))
            return CopyPlain(companion.Path, folder_, name, quiet);
        FileDescriptor in = OpenForReading(companion.Path);
        struct stat source {};
        std::string bytes;
        if (!in.IsOpen() || ::fstat(in.Get(), &source) != 0 || !S_ISREG(source.st_mode))
            return CopyPlain(companion.Path, folder_, name, quiet);  // which says why
        if (static_cast<uint64_t>(source.st_size) > kMaxSidecarBytes) {
            NoteNumberNotWritten(companion, "larger than " + std::to_string(kMaxSidecarBytes >> 20) + " MiB");
            return CopyPlain(companion.Path, folder_, name, quiet);
        }
        if (const int error = ReadToEnd(in.Get(), bytes, kMaxSidecarBytes + 1))
            return PlainCopy::Failed(UserText(SORTIVA_TEXT("CopyRun", "cannot read: %1"), {SystemText(error)}));
        std::string merged;
        try {
            merged = MergeMarkIntoSidecar(bytes, *mark_);
        } catch (const XmpParseError& e) {
            NoteNumberNotWritten(companion, e.what());
            return CopyPlain(companion.Path, folder_, name, quiet);
        }
        struct stat after {};
        if (::fstat(in.Get(), &after) != 0 || !Unchanged(source, after))
            return PlainCopy::Failed(ChangedWhileCopied(), false);
        return Written(merged, name, source, CompanionRecipe(companion));
    }

    void NoteNumberNotWritten(const CompanionFile& companion, const std::string& why)
    {
        NoteCompanion(
            companion,
            UserText(SORTIVA_TEXT("CopyRun", "the number was not written into this sidecar, which is not XMP (%1); it "
                                             "was copied as it is"),
                     {why}),
            false);
    }

    // bytes in a pending file for name, with the permission bits of source
    // (a new file's: 0666, less the umask).
    PlainCopy Written(const std::string& bytes, const std::string& name, const struct stat& source, std::string recipe)
    {
        PlainCopy copy;
        copy.Source = source;
        copy.Recipe = std::move(recipe);
        try {
            copy.File =
                std::make_unique<PendingFile>(folder_, name, source.st_mode == 0 ? 0666 : source.st_mode & 0777);
        } catch (const std::system_error& e) {
            return PlainCopy::Failed(UserText(SORTIVA_TEXT("CopyRun", "cannot write: %1"), {e.code().message()}));
        }
        if (const int error = WriteAllBytes(copy.File->Fd(), bytes))
            return PlainCopy::Failed(UserText(SORTIVA_TEXT("CopyRun", "cannot write: %1"), {SystemText(error)}));
        // Its bytes start for the disk now, before the picture's flush: that
        // flush's journal commit then carries the sidecar too, and the
        // sidecar's own flush when it is named finds little left to do. A
        // small file flushed on its own costs a commit of its own, several
        // milliseconds each, which for a card of small pictures would add a
        // good part to the copy's time.
        ::sync_file_range(copy.File->Fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
        return copy;
    }

    const CopyItem& item_;
    const NumberedFolder& target_;
    const int folder_;
    const std::string& name_;
    // The picture's companions, and last the new sidecar when it gets one.
    std::vector<CompanionFile> companions_;
    const CopyControls& controls_;
    const FileTurn& turn_;
    CopyJournal* journal_;
    std::vector<CopyNote>& notes_;
    // What the number writes into XMP; nothing when it writes nothing.
    std::optional<XmpMark> mark_;
    std::string recipe_;
    TurnOutcome outcome_;
    // By companion: its copy failed (and was noted).
    std::vector<bool> failedCopies_;
};

// The companions of a run's pictures: each source folder listed once, when
// its first picture's turn comes; files that are items of the run
// themselves are nobody's companions (they go where their own number says).
class RunCompanions {
public:
    explicit RunCompanions(const std::vector<CopyItem>& items)
    {
        for (const CopyItem& item : items)
            items_.insert(Key(item.Path));
    }

    std::vector<CompanionFile> Of(const std::string& picturePath)
    {
        const fs::path path(picturePath);
        const fs::path folder = path.parent_path();
        std::vector<Companion> found;
        {
            const std::lock_guard lock(mutex_);
            auto at = folders_.find(folder.string());
            if (at == folders_.end())
                at = folders_.emplace(folder.string(), FolderCompanions::Read(folder.string())).first;
            found = at->second.Of(path.filename().string());
        }
        std::vector<CompanionFile> files;
        const std::string pictureName = path.filename().string();
        const std::string_view stem = NameStem(pictureName);
        for (Companion& companion : found) {
            std::string companionPath = (folder / companion.Name).string();
            if (items_.count(Key(companionPath)) != 0)
                continue;
            // NAME.NEF.xmp goes with NAME.NEF, which goes its own way when it
            // is an item itself.
            const std::string_view base = NameStem(companion.Name);
            if (companion.Kind == CompanionKind::Sidecar && !companion.AfterWholeName && base != stem &&
                items_.count(Key((folder / std::string(base)).string())) != 0)
                continue;
            files.push_back({std::move(companionPath), std::move(companion)});
        }
        return files;
    }

private:
    static std::string Key(const std::string& path)
    {
        const fs::path p(path);
        return (p.parent_path() / p.filename()).string();
    }

    std::set<std::string> items_;
    std::mutex mutex_;
    std::map<std::string, FolderCompanions> folders_;
};

// A number text names one folder inside the target and nothing else.
bool IsFolderName(const std::string& number)
{
    return !number.empty() && number != "." && number != ".." && number.find('/') == std::string::npos &&
           number.find('\0') == std::string::npos;
}

// Opens the folder number inside the target, creating it when it is not a
// directory yet (one level). Returns 0 or the error number. A numbered folder
// that is a link to a folder is used as that folder (it is the user's own),
// but never swept.
int OpenFolder(NumberedFolder& folder, bool& isLink)
{
    const char* number = folder.Number.c_str();
    struct stat st {};
    if ((::fstatat(folder.TargetFd, number, &st, 0) != 0 || !S_ISDIR(st.st_mode)) &&
        ::mkdirat(folder.TargetFd, number, 0777) != 0) {
        const int error = errno;
        // Made meanwhile by another program: as good.
        if (error != EEXIST || ::fstatat(folder.TargetFd, number, &st, 0) != 0 || !S_ISDIR(st.st_mode))
            return error;
    }
    folder.Fd.Reset(::openat(folder.TargetFd, number, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Fd.IsOpen())
        return errno;
    if (::fstat(folder.Fd.Get(), &folder.Opened) != 0)
        return errno;
    isLink = ::fstatat(folder.TargetFd, number, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode);
    return 0;
}

// fsync(2) of a folder: 0 or the error number. A file system that cannot
// sync folders (EINVAL) has nothing to flush for them.
int SyncFolder(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno == EINTR)
            continue;
        return errno == EINVAL ? 0 : errno;
    }
    return 0;
}

void RefuseNegativeSizes(const CopyControls& controls)
{
    if (controls.Scales() && (controls.LongSide < 0 || controls.ShortSide < 0))
        throw CopyRunRefused(UserText(
            SORTIVA_TEXT(
                "CopyRun",
                "The picture height and width must not be negative (height %1, width %2). Nothing was copied."),
            {std::to_string(controls.LongSide), std::to_string(controls.ShortSide)}));
}

// The target must be a folder that is there; nothing is created above the
// numbered folders.
void RefuseMissingTarget(const std::string& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        const int error = errno;
        throw CopyRunRefused(
            error == ENOENT ? UserText(SORTIVA_TEXT("CopyRun", "The target folder \"%1\" does not exist"), {target})
                            : UserText(SORTIVA_TEXT("CopyRun", "Cannot use the target folder \"%1\": %2"),
                                       {target, SystemText(error)}));
    }
    if (!S_ISDIR(st.st_mode))
        throw CopyRunRefused(UserText(SORTIVA_TEXT("CopyRun", "The target \"%1\" is not a folder"), {target}));
}

std::string NoteLine(const CopyNote& note)
{
    return note.Path + ": " + note.Text;
}

// The heading, then one line per note.
std::string WithNoteLines(std::string text, const std::vector<CopyNote>& notes)
{
    for (const CopyNote& note : notes)
        text += "\n" + NoteLine(note);
    return text;
}

// Set by the signal handler and read by every worker: a lock-free atomic is
// safe in both places.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void NoteStopSignal(int signal)
{
    stopSignal.store(signal);
}

}  // namespace

StopOnSignals::StopOnSignals()
{
    stopSignal.store(0);
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &oldInt_);
    ::sigaction(SIGTERM, &action, &oldTerm_);
}

StopOnSignals::~StopOnSignals()
{
    ::sigaction(SIGINT, &oldInt_, nullptr);
    ::sigaction(SIGTERM, &oldTerm_, nullptr);
}

int StopSignal()
{
    return stopSignal.load();
}

void SetCopyRunSeams(const CopyRunSeams& newSeams)
{
    seams = newSeams;
}

double ShareDone(uint64_t total, uint64_t done)
{
    if (total == 0)
        return 1;
    return std::min(1.0, double(done) / double(total));
}

bool CopyRunResult::Failed() const
{
    return std::any_of(Notes.begin(), Notes.end(), [](const CopyNote& n) { return n.Failure; });
}

std::string TargetWithSeparator(const std::string& target)
{
    if (target.empty())
        throw std::invalid_argument("No target folder");
    std::string result = target;
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    if (result.back() != '/')
        result += '/';
    return result;
}

CopyRunResult RunNumberedCopy(const std::vector<CopyItem>& items, const std::string& target, CopyRunHooks& hooks,
                              unsigned jobs)
{
    const std::string base = TargetWithSeparator(target);
    RefuseMissingTarget(target);
    RefuseNegativeSizes(hooks.ReadControls());

    // Each item's folder and name, or why it has none, in list order; the
    // folders are made (and cleared of a killed run's leftovers) here, so
    // that a folder that cannot be made ends the list at its item.
    struct Plan {
        const NumberedFolder* Folder = nullptr;
        std::string Name;
        UserText Refusal;
        std::size_t After = std::string::npos;  // an earlier item writing the same name
    };
    const std::size_t count = items.size();
    std::vector<Plan> plans(count);
    std::size_t end = count;
    std::optional<UserText> abortMessage;
    const FileDescriptor targetFd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!targetFd.IsOpen()) {
        const int error = errno;
        throw CopyRunRefused(
            UserText(SORTIVA_TEXT("CopyRun", "Cannot use the target folder \"%1\": %2"), {target, SystemText(error)}));
    }
    // Each numbered folder once, opened (and cleared of a killed run's
    // leftovers) when the first item of its number comes.
    std::map<std::string, NumberedFolder> folders;
    std::map<std::string, std::size_t> lastWriter;
    for (std::size_t index = 0; index < count; ++index) {
        Plan& plan = plans[index];
        const CopyItem& item = items[index];
        if (!IsFolderName(item.Number)) {
            plan.Refusal = UserText(SORTIVA_TEXT("CopyRun", "invalid number \"%1\""), {item.Number});
            continue;
        }
        auto [at, added] = folders.try_emplace(item.Number);
        NumberedFolder& folder = at->second;
        if (added) {
            folder.Path = base + item.Number;
            folder.TargetFd = targetFd.Get();
            folder.Number = item.Number;
            bool isLink = false;
            if (const int error = OpenFolder(folder, isLink)) {
                abortMessage = UserText(SORTIVA_TEXT("CopyRun", "Cannot create folder \"%1\": %2"),
                                        {folder.Path, SystemText(error)});
                folders.erase(at);
                end = index;
                break;
            }
            // Never through a link: what it points at is not the run's to
            // clear.
            if (!isLink)
                RemoveLeftoverTempFiles(folder.Fd.Get());
        }
        plan.Folder = &folder;
        plan.Name = fs::path(item.Path).filename().string();
        if (plan.Name.empty() || plan.Name == "." || plan.Name == "..") {
            plan.Refusal = UserText(SORTIVA_TEXT("CopyRun", "not a file name"));
            continue;
        }
        const auto [writer, first] = lastWriter.try_emplace(item.Number + "/" + plan.Name, index);
        if (!first)
            plan.After = std::exchange(writer->second, index);
    }

    CopyJournal journal(targetFd.Get());
    RunCompanions companions(items);
    SharedRun shared(hooks, count);
    std::vector<std::vector<CopyNote>> notes(end);
    std::vector<TurnOutcome> outcomes(end);
    std::vector<char> completed(end);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        while (!shared.StopRequested()) {
            const std::size_t index = next++;
            if (index >= end)
                return;
            const CopyItem& item = items[index];
            const Plan& plan = plans[index];
            struct Finisher {
                SharedRun& Run;
                std::size_t Index;
                ~Finisher()
                {
                    Run.Finish(Index);
                    AtSeam(CopyRunSeams::Moment::TurnOver, Index);
                }
            } finisher{shared, index};
            if (!plan.Refusal.Empty()) {
                notes[index].push_back({item.Path, plan.Refusal, true});
                completed[index] = true;
                continue;
            }
            if (plan.After != std::string::npos)
                shared.WaitFor(plan.After, index);
            try {
                const CopyControls controls = shared.Controls();
                shared.Started(index, item.Path, plan.Folder->Path + "/" + plan.Name);
                const FileTurn turn{shared, index, controls.Compress};
                const std::vector<CompanionFile> withIt =
                    controls.Companions ? companions.Of(item.Path) : std::vector<CompanionFile>();
                outcomes[index] =
                    PictureTurn(item, *plan.Folder, plan.Name, withIt, controls, turn, &journal, notes[index]).Run();
                if (outcomes[index].Stopped)
                    return;
                completed[index] = true;
            } catch (const StopRun&) {
                return;
            } catch (const std::exception& e) {
                // Out of memory and the like: that file fails, the run goes on.
                notes[index].push_back({item.Path, TextOf(e), true});
                completed[index] = true;
            }
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t workers = std::max<std::size_t>(1, std::min<std::size_t>(jobs == 0 ? cores : jobs, end));
    if (workers == 1) {
        work();
    } else {
        std::vector<std::jthread> pool;
        for (std::size_t i = 0; i < workers; ++i)
            pool.emplace_back(work);
    }

    CopyRunResult result;
    result.Count = count;
    if (UserText why = journal.Unusable(); !why.Empty())
        result.Notes.push_back({base + CopyJournal::kFileName, std::move(why), false});
    std::set<std::string> raw, sidecars;
    for (std::size_t index = 0; index < end; ++index) {
        result.Copied += outcomes[index].Copied ? 1 : 0;
        raw.insert(outcomes[index].Raw.begin(), outcomes[index].Raw.end());
        sidecars.insert(outcomes[index].Sidecars.begin(), outcomes[index].Sidecars.end());
        result.SidecarsMade += outcomes[index].SidecarsMade;
        result.Stopped = result.Stopped || !completed[index];
        for (CopyNote& note : notes[index])
            result.Notes.push_back(std::move(note));
    }
    result.RawCopied = raw.size();
    result.SidecarsCopied = sidecars.size();
    // Each copy was flushed before it was named; the names themselves are on
    // the disk once their folders are (and the folders' names once the
    // target is), so the run's closing words come only after this.
    for (const auto& [number, folder] : folders)
        if (const int error = SyncFolder(folder.Fd.Get()))
            result.Notes.push_back(
                {folder.Path, UserText(SORTIVA_TEXT("CopyRun", "the folder could not be flushed to the disk: %1"),
                                       {SystemText(error)})});
    if (const int error = SyncFolder(targetFd.Get()))
        result.Notes.push_back(
            {target, UserText(SORTIVA_TEXT("CopyRun", "the folder could not be flushed to the disk: %1"),
                              {SystemText(error)})});
    if (abortMessage && !result.Stopped)
        throw CopyRunAborted(*abortMessage, std::move(result));
    return result;
}

UserText CopyHeading(const CopyRunResult& result)
{
    if (!result.Stopped)
        return UserText(SORTIVA_TEXT("CopyRun", "Copy finish"));
    return UserText(SORTIVA_TEXT("CopyRun", "Copy stopped: %1 of %2 pictures copied"),
                    {std::to_string(result.Copied), std::to_string(result.Count)});
}

UserText CompanionsLine(const CopyRunResult& result)
{
    const UserText raw = result.RawCopied == 1
                             ? UserText(SORTIVA_TEXT("CopyRun", "1 RAW file"))
                             : UserText(SORTIVA_TEXT("CopyRun", "%1 RAW files"), {std::to_string(result.RawCopied)});
    const UserText sidecars = result.SidecarsCopied == 1 ? UserText(SORTIVA_TEXT("CopyRun", "1 sidecar"))
                                                         : UserText(SORTIVA_TEXT("CopyRun", "%1 sidecars"),
                                                                    {std::to_string(result.SidecarsCopied)});
    UserText counts;
    if (result.RawCopied > 0 && result.SidecarsCopied > 0)
        counts = UserText(SORTIVA_TEXT("CopyRun", "%1 and %2"), {raw, sidecars});
    else if (result.RawCopied > 0)
        counts = raw;
    else if (result.SidecarsCopied > 0)
        counts = sidecars;
    else
        return {};
    return UserText(SORTIVA_TEXT("CopyRun", "%1 copied with their pictures"), {counts});
}

UserText CopyClosingHeading(const CopyRunResult& result)
{
    return UserText::Lines({CopyHeading(result), CompanionsLine(result)});
}

std::string CopyFinishText(const CopyRunResult& result)
{
    return WithNoteLines(CopyClosingHeading(result).English(), result.Notes);
}

CopyClosingBox CopyClosingMessage(const std::string& heading, const std::vector<CopyNote>& notes,
                                  const std::function<std::string(std::size_t)>& moreLine)
{
    std::string whole = WithNoteLines(heading, notes);
    if (notes.size() <= kMaxBoxLines)
        return {whole, {}};
    // Room for the count line within the same number of lines.
    const std::size_t shown = kMaxBoxLines - 1;
    std::string text = heading;
    for (std::size_t i = 0; i < shown; ++i)
        text += "\n" + NoteLine(notes[i]);
    const std::size_t more = notes.size() - shown;
    text += "\n" + (moreLine ? moreLine(more)
                             : "... and " + std::to_string(more) + " more (the whole list is in the details)");
    return {text, whole};
}
