#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// One picture of the list: its path and its number text ("1" to "6"), which
// names the subfolder it is copied into.
struct CopyItem {
    std::string Path;
    std::string Number;
};

// The main window's controls as the run reads them, anew for every file.
struct CopyControls {
    bool Compress = false;  // "Compress JPG after copy"
    int32_t LongSide = 0;   // "Change Pict. height": the long side of a scaled copy
    int32_t ShortSide = 0;  // "width": the short side of a scaled copy

    // Scaling only happens inside the recompression, with both fields set.
    bool Scales() const { return Compress && LongSide != 0 && ShortSide != 0; }
};

// A file the run could not copy, recompress or scale, with the reason.
struct CopyFailure {
    std::string Path;
    std::string Reason;
};

// What the caller of a run provides: the controls, and places to show
// progress and let its event loop run. Everything is called on the thread
// that runs the copy.
class CopyRunHooks {
public:
    virtual ~CopyRunHooks() = default;
    // Read before the first file and again for every file.
    virtual CopyControls ReadControls() = 0;
    // A file's turn begins (index counts from 0).
    virtual void FileStarted(std::size_t /*index*/, std::size_t /*count*/, const std::string& /*source*/,
                             const std::string& /*destination*/) {}
    // Bytes of the current file copied so far: once with 0 at the start, then
    // after every chunk. A file growing while it is copied can push done past
    // the total taken at the start; total is raised with it.
    virtual void Progress(uint64_t /*totalBytes*/, uint64_t /*bytesDone*/) {}
    // The first copy attempt failed; the second one follows.
    virtual void BeforeFallback() {}
    // The second attempt failed too, with the system's text for the error.
    virtual void FallbackFailed(const std::string& /*source*/, const std::string& /*destination*/,
                                const std::string& /*reason*/) {}
};

// Negative scaling values: the run is refused before the first file and
// nothing is written.
class CopyRunRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A numbered folder could not be created. what() is the system's text for the
// error; the files copied before stay, the remaining ones are not copied.
// Failures holds the files that had failed before.
class CopyRunAborted : public std::runtime_error {
public:
    CopyRunAborted(const std::string& message, std::vector<CopyFailure> failures)
        : std::runtime_error(message), Failures(std::move(failures)) {}
    std::vector<CopyFailure> Failures;
};

// The target folder with exactly one trailing "/" ("/" stays "/").
// Throws std::invalid_argument for an empty path.
std::string TargetWithSeparator(const std::string& target);

// The numbered copy: every item in order lands at target/number/file name,
// the folder target/number created when missing (one level). With
// "Compress" the copy is re-encoded as a progressive JPEG of quality 47, and
// when both sizes are non-zero it is then stretched to the long and short
// side and re-encoded as a baseline JPEG of quality 90.
//
// Nothing is ever written in place: each result goes to a temporary file in
// the destination folder and is renamed over the destination when complete,
// and a destination that is the source file itself is refused. A file that
// cannot be copied (after a second attempt), decoded, encoded or written is
// recorded with its reason and the run goes on; the result lists them in
// list order (empty when all went well).
//
// Throws CopyRunRefused before the first file when scaling would use a
// negative size, and CopyRunAborted when a numbered folder cannot be created.
std::vector<CopyFailure> RunNumberedCopy(const std::vector<CopyItem>& items, const std::string& target,
                                         CopyRunHooks& hooks);

// The closing message: "Copy finish", then one line "path: reason" per
// failed file.
std::string CopyFinishText(const std::vector<CopyFailure>& failures);
