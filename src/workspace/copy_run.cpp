#include "copy_run.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "jpeg_decode.h"
#include "jpeg_encode.h"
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

// A file descriptor that is closed when it goes out of scope.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

// A new file beside the destination that becomes the destination only by
// Commit(); until then the destination keeps its former content, and a
// temporary file not committed is removed.
class TempFile {
public:
    // Throws std::system_error when no file can be created in folder.
    TempFile(const std::string& folder, const std::string& name, mode_t mode)
    {
        static std::mt19937 random{std::random_device{}()};
        static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        // Keep the temporary name within the usual 255-byte limit.
        const std::string stem = "." + name.substr(0, 200) + ".sortiva-";
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = folder + stem;
            for (int i = 0; i < 8; ++i)
                candidate += Letters[random() % (sizeof Letters - 1)];
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0) {
                path_ = std::move(candidate);
                fd_ = fd;
                return;
            }
            if (errno != EEXIST)
                throw std::system_error(errno, std::system_category());
        }
        throw std::system_error(EEXIST, std::system_category());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.empty())
            ::unlink(path_.c_str());
    }

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    // Hands the descriptor to a stream that will close it.
    int ReleaseFd() { return std::exchange(fd_, -1); }

    // Closes the file (unless a stream already did) and renames it over
    // destination. Throws std::system_error on failure; the temporary file is
    // then removed by the destructor.
    void Commit(const std::string& destination)
    {
        if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0)
            throw std::system_error(errno, std::system_category());
        if (::rename(path_.c_str(), destination.c_str()) != 0)
            throw std::system_error(errno, std::system_category());
        path_.clear();
    }

private:
    std::string path_;
    int fd_ = -1;
};

std::string FolderOf(const std::string& destination)
{
    return destination.substr(0, destination.rfind('/') + 1);
}

std::string NameOf(const std::string& destination)
{
    return destination.substr(destination.rfind('/') + 1);
}

// Whether two paths name the same file (same device and inode). A path that
// does not exist names no file.
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Writes all of buffer[0, size); returns 0 or the error number.
int WriteAll(int fd, const char* buffer, std::size_t size)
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

// The first attempt: the project's own copy in chunks, with progress after
// every chunk. Chunks go through copy_file_range (the kernel copies, or
// shares extents, without passing the bytes through this process) where the
// file systems allow it, otherwise through read and write.
// Returns an empty text on success, otherwise the reason.
std::string CopyInChunks(const std::string& source, const std::string& destination, CopyRunHooks& hooks)
{
    FileHandle in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
        return "cannot open: " + SystemText(errno);
    struct stat st {};
    if (::fstat(in.Get(), &st) != 0)
        return "cannot read: " + SystemText(errno);
    if (!S_ISREG(st.st_mode))
        return "not a regular file";

    std::unique_ptr<TempFile> out;
    try {
        // Like cp: the source's permission bits, less the umask.
        out = std::make_unique<TempFile>(FolderOf(destination), NameOf(destination), st.st_mode & 0777);
    } catch (const std::system_error& e) {
        return "cannot write: " + e.code().message();
    }

    uint64_t total = static_cast<uint64_t>(st.st_size);
    uint64_t done = 0;
    hooks.Progress(total, done);
    bool kernelCopy = true;
    std::vector<char> buffer;
    for (;;) {
        ssize_t n = 0;
        if (kernelCopy) {
            n = ::copy_file_range(in.Get(), nullptr, out->Fd(), nullptr, ChunkSize, 0);
            if (n < 0 && done == 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EPERM)) {
                kernelCopy = false;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return "copy failed: " + SystemText(errno);
            // Some file systems answer 0 before the end; reading tells.
            if (n == 0 && done < static_cast<uint64_t>(st.st_size)) {
                kernelCopy = false;
                continue;
            }
        } else {
            if (buffer.empty())
                buffer.resize(ChunkSize);
            n = ::read(in.Get(), buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return "cannot read: " + SystemText(errno);
            if (const int error = WriteAll(out->Fd(), buffer.data(), static_cast<std::size_t>(n)))
                return "cannot write: " + SystemText(error);
        }
        if (n == 0)
            break;
        done += static_cast<uint64_t>(n);
        if (done > total)
            total = done;
        hooks.Progress(total, done);
    }
    try {
        out->Commit(destination);
    } catch (const std::system_error& e) {
        return "cannot write: " + e.code().message();
    }
    return {};
}

// The second attempt, through the standard library's copy, into a temporary
// file as well. Returns an empty text on success, otherwise the system's text.
std::string CopyWithLibrary(const std::string& source, const std::string& destination)
{
    try {
        TempFile out(FolderOf(destination), NameOf(destination), 0666);
        std::error_code error;
        fs::copy_file(source, out.Path(), fs::copy_options::overwrite_existing, error);
        if (error)
            return error.message();
        out.Commit(destination);
        return {};
    } catch (const std::system_error& e) {
        return e.code().message();
    }
}

// Encodes image over path through a temporary file with path's permission bits.
void WriteJpegOver(const std::string& path, const RgbImage& image, const JpegEncodeSettings& settings)
{
    struct stat st {};
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0666;
    TempFile out(FolderOf(path), NameOf(path), mode);
    std::FILE* stream = ::fdopen(out.Fd(), "wb");
    if (!stream)
        throw std::system_error(errno, std::system_category());
    out.ReleaseFd();
    try {
        EncodeJpegToStream(image, settings, stream);
    } catch (...) {
        std::fclose(stream);
        throw;
    }
    const bool flushed = std::fflush(stream) == 0 && !std::ferror(stream);
    const int flushError = errno;
    if (std::fclose(stream) != 0 || !flushed)
        throw std::system_error(flushed ? errno : flushError, std::system_category());
    out.Commit(path);
}

// The recompression: the whole picture decoded at full size, then encoded
// progressive at quality 47 over the copy.
void Recompress(const std::string& path)
{
    const RgbImage picture = DecodeJpegFile(path);
    WriteJpegOver(path, picture, RecompressSettings);
}

// The scaling of the recompressed copy: decoded again, stretched to the long
// and short side, encoded baseline at quality 90.
void ScalePicture(const std::string& path, int32_t longSide, int32_t shortSide)
{
    RgbImage scaled;
    {
        const RgbImage picture = DecodeJpegFile(path);
        const ScaledSize size = ScaledSizeFor(picture.Width, picture.Height, longSide, shortSide);
        scaled = StretchPixels(picture, size.Width, size.Height);
    }
    WriteJpegOver(path, scaled, ScaleSettings);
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
    return errno;
}

void RefuseNegativeSizes(const CopyControls& controls)
{
    if (controls.Scales() && (controls.LongSide < 0 || controls.ShortSide < 0))
        throw CopyRunRefused("The picture height and width must not be negative (height " +
                             std::to_string(controls.LongSide) + ", width " +
                             std::to_string(controls.ShortSide) + "). Nothing was copied.");
}

} // namespace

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

std::vector<CopyFailure> RunNumberedCopy(const std::vector<CopyItem>& items, const std::string& target,
                                         CopyRunHooks& hooks)
{
    const std::string base = TargetWithSeparator(target);
    RefuseNegativeSizes(hooks.ReadControls());

    std::vector<CopyFailure> failures;
    auto fail = [&failures](const std::string& path, std::string reason) {
        failures.push_back({path, std::move(reason)});
    };
    const std::size_t count = items.size();
    for (std::size_t index = 0; index < count; ++index) {
        const CopyItem& item = items[index];
        const CopyControls controls = hooks.ReadControls();
        if (!IsFolderName(item.Number)) {
            fail(item.Path, "invalid number \"" + item.Number + "\"");
            continue;
        }
        const std::string folder = base + item.Number;
        if (const int error = EnsureFolder(folder))
            throw CopyRunAborted(SystemText(error), std::move(failures));

        const std::string name = fs::path(item.Path).filename().string();
        if (name.empty() || name == "." || name == "..") {
            fail(item.Path, "not a file name");
            continue;
        }
        const std::string destination = folder + "/" + name;
        hooks.FileStarted(index, count, item.Path, destination);

        if (SameFile(item.Path, destination)) {
            fail(item.Path, "the destination is the file itself; not copied");
            continue;
        }
        const std::string reason = CopyInChunks(item.Path, destination, hooks);
        if (!reason.empty()) {
            hooks.BeforeFallback();
            const std::string fallbackReason = CopyWithLibrary(item.Path, destination);
            if (!fallbackReason.empty()) {
                hooks.FallbackFailed(item.Path, destination, fallbackReason);
                fail(item.Path, reason);
                continue;
            }
        }
        if (!controls.Compress)
            continue;
        try {
            Recompress(destination);
        } catch (const std::exception& e) {
            fail(item.Path, std::string("recompression failed: ") + e.what());
            continue;
        }
        if (!controls.Scales())
            continue;
        if (controls.LongSide < 0 || controls.ShortSide < 0) {
            fail(item.Path, "not scaled: negative picture size");
            continue;
        }
        try {
            ScalePicture(destination, controls.LongSide, controls.ShortSide);
        } catch (const std::exception& e) {
            fail(item.Path, std::string("scaling failed: ") + e.what());
        }
    }
    return failures;
}

std::string CopyFinishText(const std::vector<CopyFailure>& failures)
{
    std::string text = "Copy finish";
    for (const CopyFailure& f : failures)
        text += "\n" + f.Path + ": " + f.Reason;
    return text;
}
