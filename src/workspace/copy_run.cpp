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
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "camera_segments.h"
#include "file_read.h"
#include "jpeg_decode.h"
#include "jpeg_encode.h"
#include "orientation.h"
#include "pending_file.h"
#include "stretch.h"

namespace {

namespace fs = std::filesystem;

// Bytes per chunk of the copy: large enough for full disk speed, small enough
// for the progress to move several times a second on a slow disk.
constexpr std::size_t ChunkSize = 1 << 20;

std::string SystemText(int error)
{
    return std::error_code(error, std::system_category()).message();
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
    void WaitFor(std::size_t index)
    {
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
constexpr double CopyShareWhenRecompressed = 0.2;

// One picture's turn as the steps of its copy see it.
struct FileTurn {
    SharedRun& Run;
    std::size_t Index;
    bool Compress;

    void Bytes(uint64_t total, uint64_t done) const
    {
        const double share = ShareDone(total, done);
        Run.Advance(Index, Compress ? share * CopyShareWhenRecompressed : share, total, done);
    }
    void CheckStop() const
    {
        if (Run.StopRequested())
            throw StopRun{};
    }
};

// Whether two paths name the same file (same device and inode). A path that
// does not exist names no file.
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// A source whose size or modification time moved while it was read gave a
// copy of no particular moment.
bool Unchanged(const struct stat& before, const struct stat& after)
{
    return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

constexpr const char* ChangedWhileCopied = "the file changed while it was copied";

// Writes all of buffer[0, size); returns 0 or the error number.
int WriteAll(int fd, const uint8_t* buffer, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, buffer, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        buffer += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// Reads all of [offset, offset + size) of fd; returns 0 or the error number
// (EIO when the file is shorter).
int ReadAt(int fd, uint8_t* buffer, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ReadSomeAt(fd, buffer, size, static_cast<uint64_t>(offset));
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        buffer += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return 0;
}

// The plain copy of a source, not yet named, or why there is none.
struct PlainCopy {
    std::unique_ptr<PendingFile> File;
    struct stat Source {};
    std::string Reason;
    // Whether a second attempt may do better (not for a source that is no
    // regular file or that changed meanwhile).
    bool Retry = true;

    static PlainCopy Failed(std::string reason, bool retry = true)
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
PlainCopy CopyInChunks(const std::string& source, const std::string& folder, const std::string& name,
                       const FileTurn& turn)
{
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.Get() < 0)
        return PlainCopy::Failed("cannot open: " + SystemText(errno));
    PlainCopy copy;
    if (::fstat(in.Get(), &copy.Source) != 0)
        return PlainCopy::Failed("cannot read: " + SystemText(errno));
    if (!S_ISREG(copy.Source.st_mode))
        return PlainCopy::Failed("not a regular file", false);
    try {
        // Like cp: the source's permission bits, less the umask.
        copy.File = std::make_unique<PendingFile>(folder, name, copy.Source.st_mode & 0777);
    } catch (const std::system_error& e) {
        return PlainCopy::Failed("cannot write: " + e.code().message());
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
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(ChunkSize, size - done));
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
                return PlainCopy::Failed("copy failed: " + SystemText(errno));
        } else {
            if (buffer.empty())
                buffer.resize(ChunkSize);
            n = ReadSome(in.Get(), buffer.data(), want);
            if (n < 0)
                return PlainCopy::Failed("cannot read: " + SystemText(errno));
            if (const int error = WriteAll(out, buffer.data(), static_cast<std::size_t>(n)))
                return PlainCopy::Failed("cannot write: " + SystemText(error));
        }
        if (n == 0)
            break;  // the source ended early
        done += static_cast<uint64_t>(n);
        turn.Bytes(size, done);
    }
    struct stat after {};
    if (::fstat(in.Get(), &after) != 0 || !Unchanged(copy.Source, after) || done != size)
        return PlainCopy::Failed(ChangedWhileCopied, false);
    return copy;
}

// The second attempt, through the standard library's copy, into a pending
// file as well.
PlainCopy CopyWithLibrary(const std::string& source, const std::string& folder, const std::string& name)
{
    PlainCopy copy;
    if (::stat(source.c_str(), &copy.Source) != 0)
        return PlainCopy::Failed(SystemText(errno));
    if (!S_ISREG(copy.Source.st_mode))
        return PlainCopy::Failed("not a regular file", false);
    try {
        copy.File = std::make_unique<PendingFile>(folder, name, copy.Source.st_mode & 0777);
    } catch (const std::system_error& e) {
        return PlainCopy::Failed(e.code().message());
    }
    // A file without a name is reached through its descriptor's /proc link.
    const std::string path =
        !copy.File->TempPath().empty() ? copy.File->TempPath() : "/proc/self/fd/" + std::to_string(copy.File->Fd());
    std::error_code error;
    fs::copy_file(source, path, fs::copy_options::overwrite_existing, error);
    if (error)
        return PlainCopy::Failed(error.message());
    struct stat after {};
    struct stat written {};
    if (::stat(source.c_str(), &after) != 0 || !Unchanged(copy.Source, after) ||
        ::fstat(copy.File->Fd(), &written) != 0 || written.st_size != copy.Source.st_size)
        return PlainCopy::Failed(ChangedWhileCopied, false);
    return copy;
}

// The copy keeps the source's access and modification times, as cp -p does.
void KeepTimes(int fd, const struct stat& source)
{
    const timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(fd, times);
}

// Whether the file at path is a regular file holding exactly the bytes of fd.
bool SameContent(int fd, const std::string& path)
{
    FileDescriptor other(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat a {};
    struct stat b {};
    if (other.Get() < 0 || ::fstat(fd, &a) != 0 || ::fstat(other.Get(), &b) != 0 || !S_ISREG(b.st_mode) ||
        a.st_size != b.st_size)
        return false;
    std::vector<uint8_t> mine(std::min<uint64_t>(ChunkSize, static_cast<uint64_t>(a.st_size)));
    std::vector<uint8_t> theirs(mine.size());
    for (off_t offset = 0; offset < a.st_size;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(mine.size()), a.st_size - offset));
        if (ReadAt(fd, mine.data(), n, offset) != 0 || ReadAt(other.Get(), theirs.data(), n, offset) != 0 ||
            std::memcmp(mine.data(), theirs.data(), n) != 0)
            return false;
        offset += static_cast<off_t>(n);
    }
    return true;
}

// "NAME (k).EXT" for "NAME.EXT"; a name without an extension (or only a
// leading dot) gets " (k)" at its end.
std::string NumberedName(const std::string& name, int k)
{
    const std::size_t dot = name.rfind('.');
    const std::size_t split = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, split) + " (" + std::to_string(k) + ")" + name.substr(split);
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
Placed Publish(PendingFile& file, const std::string& folder, const std::string& name)
{
    constexpr int MaxNumber = 9999;
    for (int k = 1; k <= MaxNumber; ++k) {
        std::string candidate = k == 1 ? name : NumberedName(name, k);
        const std::string path = folder + candidate;
        if (file.PublishAs(path))
            return {std::move(candidate), true};
        if (SameContent(file.Fd(), path))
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
    if (const int error = ReadAt(file.Fd(), bytes.data(), bytes.size(), 0))
        throw std::system_error(error, std::system_category());
    return bytes;
}

// The recompressed copy's bytes: the plain copy decoded, turned upright,
// encoded progressive at quality 47 with the source's EXIF and ICC segments;
// when scales, decoded once more, stretched to the long and short side and
// encoded baseline at quality 90. Only one decoded picture is held at a time.
// Adds a note when scaling fails (the recompressed bytes are returned then).
// When there is nothing to write but the plain copy, throws
// std::runtime_error with the note for damaged data, ImagingError when the
// picture cannot be decoded or encoded, std::system_error when the plain copy
// cannot be read back.
std::vector<uint8_t> Recompress(const PendingFile& plain, const CopyControls& controls, std::string& scaleNote)
{
    std::vector<uint8_t> encoded;
    std::vector<JpegMarker> markers;
    {
        const std::vector<uint8_t> bytes = ReadBack(plain);
        CameraSegments camera = ReadCameraSegments(bytes.data(), bytes.size());
        // Strictly: damaged or cut-short data would otherwise be encoded
        // with its grey filling as if it were the picture.
        try {
            if (camera.Orientation == 1) {
                // Row by row from the decoder to the encoder: no whole
                // picture is held.
                JpegRowReader rows(bytes.data(), bytes.size(), StrictJpegDecode);
                markers = camera.Markers();
                encoded = EncodeJpegRows(
                    rows.Width(), rows.Height(), [&rows] { return rows.NextRow(); }, RecompressSettings, markers);
            } else {
                const RgbImage picture =
                    TurnUpright(DecodeJpeg(bytes.data(), bytes.size(), StrictJpegDecode), camera.Orientation);
                camera.MarkUpright();
                markers = camera.Markers();
                encoded = EncodeJpeg(picture, RecompressSettings, markers);
            }
        } catch (const JpegDamagedError&) {
            throw std::runtime_error("damaged picture data; the plain copy is kept");
        }
    }
    if (!controls.Scales())
        return encoded;
    if (controls.LongSide < 0 || controls.ShortSide < 0) {
        scaleNote = "not scaled: negative picture size";
        return encoded;
    }
    try {
        RgbImage scaled;
        {
            const RgbImage picture = DecodeJpeg(encoded.data(), encoded.size(), StrictJpegDecode);
            const ScaledSize size = ScaledSizeFor(picture.Width, picture.Height, controls.LongSide, controls.ShortSide);
            scaled = StretchPixels(picture, size.Width, size.Height);
        }
        return EncodeJpeg(scaled, ScaleSettings, markers);
    } catch (const std::exception& e) {
        scaleNote = std::string("scaling failed: ") + e.what() + "; the recompressed copy is kept";
        return encoded;
    }
}

// One file's turn: the plain copy, the recompression when asked, the result
// named without replacing anything. Returns whether a copy is in place;
// notes go to notes.
bool CopyOneFile(const CopyItem& item, const std::string& folder, const std::string& name, const CopyControls& controls,
                 const FileTurn& turn, std::vector<CopyNote>& notes)
{
    const std::string destination = folder + name;
    auto note = [&](std::string text, bool failure) { notes.push_back({item.Path, std::move(text), failure}); };
    if (SameFile(item.Path, destination)) {
        note("the destination is the file itself; not copied", true);
        return false;
    }
    PlainCopy plain = CopyInChunks(item.Path, folder, name, turn);
    if (!plain.File && plain.Retry) {
        turn.Run.BeforeFallback();
        PlainCopy second = CopyWithLibrary(item.Path, folder, name);
        if (second.File || !second.Retry)
            plain = std::move(second);
    }
    if (!plain.File) {
        note(plain.Reason, true);
        return false;
    }
    KeepTimes(plain.File->Fd(), plain.Source);

    // What is named in the end: the recompressed result, or the plain copy
    // when there is none.
    std::unique_ptr<PendingFile> result;
    if (controls.Compress) {
        turn.CheckStop();
        try {
            std::string scaleNote;
            const std::vector<uint8_t> bytes = Recompress(*plain.File, controls, scaleNote);
            auto encoded = std::make_unique<PendingFile>(folder, name, plain.Source.st_mode & 0777);
            if (const int error = WriteAll(encoded->Fd(), bytes.data(), bytes.size()))
                throw std::system_error(error, std::system_category());
            KeepTimes(encoded->Fd(), plain.Source);
            result = std::move(encoded);
            if (!scaleNote.empty())
                note(scaleNote, true);
        } catch (const std::system_error& e) {
            note("recompression failed: " + e.code().message() + "; the plain copy is kept", true);
        } catch (const ImagingError& e) {
            note(std::string("recompression failed: ") + e.what() + "; the plain copy is kept", true);
        } catch (const std::exception& e) {
            note(e.what(), true);
        }
        turn.CheckStop();
    }
    try {
        const Placed placed = Publish(result ? *result : *plain.File, folder, name);
        if (placed.Written && placed.Name != name)
            note("copied as " + placed.Name + " (a different picture of that name was there)", false);
    } catch (const std::system_error& e) {
        note("cannot write: " + e.code().message(), true);
        return false;
    }
    return true;
}

// A number text names one folder inside the target and nothing else.
bool IsFolderName(const std::string& number)
{
    return !number.empty() && number != "." && number != ".." && number.find('/') == std::string::npos &&
           number.find('\0') == std::string::npos;
}

// Creates folder when it is not a directory yet (one level).
// Returns 0 or the error number.
int EnsureFolder(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return 0;
    if (::mkdir(folder.c_str(), 0777) == 0)
        return 0;
    const int error = errno;
    // Made meanwhile by another program: as good.
    if (error == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return 0;
    return error;
}

void RefuseNegativeSizes(const CopyControls& controls)
{
    if (controls.Scales() && (controls.LongSide < 0 || controls.ShortSide < 0))
        throw CopyRunRefused("The picture height and width must not be negative (height " +
                             std::to_string(controls.LongSide) + ", width " + std::to_string(controls.ShortSide) +
                             "). Nothing was copied.");
}

// The target must be a folder that is there; nothing is created above the
// numbered folders.
void RefuseMissingTarget(const std::string& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        throw CopyRunRefused(errno == ENOENT ? "The target folder \"" + target + "\" does not exist"
                                             : "Cannot use the target folder \"" + target + "\": " + SystemText(errno));
    if (!S_ISDIR(st.st_mode))
        throw CopyRunRefused("The target \"" + target + "\" is not a folder");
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

volatile std::sig_atomic_t stopSignal = 0;

void NoteStopSignal(int signal)
{
    stopSignal = signal;
}

}  // namespace

StopOnSignals::StopOnSignals()
{
    stopSignal = 0;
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
    return stopSignal;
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
        std::string Folder;  // ends with "/"
        std::string Name;
        std::string Refusal;
        std::size_t After = std::string::npos;  // an earlier item writing the same name
    };
    const std::size_t count = items.size();
    std::vector<Plan> plans(count);
    std::size_t end = count;
    std::string abortMessage;
    std::set<std::string> cleaned;
    std::map<std::string, std::size_t> lastWriter;
    for (std::size_t index = 0; index < count; ++index) {
        Plan& plan = plans[index];
        const CopyItem& item = items[index];
        if (!IsFolderName(item.Number)) {
            plan.Refusal = "invalid number \"" + item.Number + "\"";
            continue;
        }
        const std::string folder = base + item.Number;
        if (const int error = EnsureFolder(folder)) {
            abortMessage = "Cannot create folder \"" + folder + "\": " + SystemText(error);
            end = index;
            break;
        }
        plan.Folder = folder + "/";
        if (cleaned.insert(folder).second)
            RemoveLeftoverTempFiles(plan.Folder);
        plan.Name = fs::path(item.Path).filename().string();
        if (plan.Name.empty() || plan.Name == "." || plan.Name == "..") {
            plan.Refusal = "not a file name";
            continue;
        }
        const auto [writer, first] = lastWriter.try_emplace(plan.Folder + plan.Name, index);
        if (!first)
            plan.After = std::exchange(writer->second, index);
    }

    SharedRun shared(hooks, count);
    std::vector<std::vector<CopyNote>> notes(end);
    std::vector<char> copied(end);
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
                ~Finisher() { Run.Finish(Index); }
            } finisher{shared, index};
            if (!plan.Refusal.empty()) {
                notes[index].push_back({item.Path, plan.Refusal, true});
                completed[index] = true;
                continue;
            }
            if (plan.After != std::string::npos)
                shared.WaitFor(plan.After);
            try {
                const CopyControls controls = shared.Controls();
                shared.Started(index, item.Path, plan.Folder + plan.Name);
                const FileTurn turn{shared, index, controls.Compress};
                copied[index] = CopyOneFile(item, plan.Folder, plan.Name, controls, turn, notes[index]);
                completed[index] = true;
            } catch (const StopRun&) {
                return;
            } catch (const std::exception& e) {
                // Out of memory and the like: that file fails, the run goes on.
                notes[index].push_back({item.Path, e.what(), true});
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
    for (std::size_t index = 0; index < end; ++index) {
        result.Copied += copied[index] ? 1 : 0;
        result.Stopped = result.Stopped || !completed[index];
        for (CopyNote& note : notes[index])
            result.Notes.push_back(std::move(note));
    }
    if (!abortMessage.empty() && !result.Stopped)
        throw CopyRunAborted(abortMessage, std::move(result));
    return result;
}

std::string CopyHeading(const CopyRunResult& result)
{
    if (!result.Stopped)
        return "Copy finish";
    return "Copy stopped: " + std::to_string(result.Copied) + " of " + std::to_string(result.Count) +
           " pictures copied";
}

std::string CopyFinishText(const CopyRunResult& result)
{
    return WithNoteLines(CopyHeading(result), result.Notes);
}

CopyClosingBox CopyClosingMessage(const std::string& heading, const std::vector<CopyNote>& notes)
{
    std::string whole = WithNoteLines(heading, notes);
    if (notes.size() <= MaxBoxLines)
        return {whole, {}};
    // Room for the count line within the same number of lines.
    const std::size_t shown = MaxBoxLines - 1;
    std::string text = heading;
    for (std::size_t i = 0; i < shown; ++i)
        text += "\n" + NoteLine(notes[i]);
    text += "\n... and " + std::to_string(notes.size() - shown) + " more (the whole list is in the details)";
    return {text, whole};
}
