// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "rating_mapping.h"
#include "user_text.h"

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
    bool Companions = true;  // "Copy RAW and sidecar files too"
    // "Stretch to the exact size": the scaled copy takes exactly the long and
    // short side, its proportions not kept, by dropping or repeating pixels.
    // Otherwise it is fitted into the box of the two sizes (FitIntoBox),
    // averaged down and never enlarged.
    bool Stretch = false;
    // The number goes into the copy's XMP sidecar as mapped (off unless
    // the caller turns it on).
    bool WriteXmp = false;
    RatingMapping Mapping{};

    // Scaling only happens inside the recompression, with both fields set.
    bool Scales() const { return Compress && LongSide != 0 && ShortSide != 0; }
};

// A line of the closing message about one file: why it failed, or under
// which name it was copied when its own name was taken.
struct CopyNote {
    CopyNote(std::string path, UserText message, bool failure = true)
        : Path(std::move(path)), Message(std::move(message)), Text(Message.English()), Failure(failure)
    {}
    std::string Path;
    UserText Message;  // for the windows to translate
    std::string Text;  // its English, as sortiva-cli prints it
    bool Failure = true;
};

// What a run did. Notes are in list order.
struct CopyRunResult {
    std::size_t Count = 0;   // pictures in the list
    std::size_t Copied = 0;  // pictures whose copy is in place (also one that was there already)
    // Companions in place beside their pictures' copies (also those that
    // were there already): camera RAW files and XMP sidecars.
    std::size_t RawCopied = 0;
    std::size_t SidecarsCopied = 0;
    // New sidecars made beside copies to hold their numbers (WriteXmp).
    std::size_t SidecarsMade = 0;
    bool Stopped = false;    // the caller asked the run to stop before the end
    std::vector<CopyNote> Notes;

    bool Failed() const;
};

// How far a run is, over all its pictures.
struct CopyProgress {
    std::size_t Finished = 0;  // pictures whose turn is over (copied or not)
    std::size_t Count = 0;     // pictures in the run
    // 0 to 1 over the whole run: each picture has an equal share, a plain
    // copy moves through it by bytes, a recompressed one by a fifth for the
    // bytes and the rest when its recompression is done.
    double Fraction = 0;
    // The file whose bytes moved (both 0 when a picture's turn ended).
    uint64_t FileTotal = 0;
    uint64_t FileDone = 0;
};

// How far a file of total bytes is when done of them are copied, 0 to 1; a
// file of 0 bytes is done at once. Exact enough for a progress bar at any
// 64-bit size.
double ShareDone(uint64_t total, uint64_t done);

// What the caller of a run provides: the controls, places to show progress
// and a way to stop. The run's workers call the hooks from their own threads
// but never two at a time, so hooks need no locking of their own; hooks that
// touch windows must hand over to the window's thread.
class CopyRunHooks {
public:
    virtual ~CopyRunHooks() = default;
    // Read before the first file and again whenever a file is taken up.
    virtual CopyControls ReadControls() = 0;
    // A file's turn begins (index counts from 0, in list order).
    virtual void FileStarted(std::size_t /*index*/, std::size_t /*count*/, const std::string& /*source*/,
                             const std::string& /*destination*/)
    {}
    // After every chunk of a copy and at the end of every picture's turn.
    virtual void Progress(const CopyProgress& /*progress*/) {}
    // The first copy attempt failed; the second one follows.
    virtual void BeforeFallback() {}
    // A picture's copy is about to be decoded for its recompression (not
    // called for a result found in place already).
    virtual void Recompressing(std::size_t /*index*/) {}
    // Asked between files, between chunks and between the steps of a file:
    // true ends the run. Files under way are dropped (no temporary file
    // stays), finished copies stay.
    virtual bool StopRequested() { return false; }
};

// Negative scaling values: the run is refused before the first file and
// nothing is written.
class CopyRunRefused : public UserTextError {
public:
    using UserTextError::UserTextError;
};

// A numbered folder could not be created. what() names the folder and gives
// the system's text for the error; the files copied before stay, the
// remaining ones are not copied. Result holds what the run did until then.
class CopyRunAborted : public UserTextError {
public:
    CopyRunAborted(const UserText& message, CopyRunResult result) : UserTextError(message), Result(std::move(result)) {}
    CopyRunResult Result;
};

// While it lives, SIGINT and SIGTERM ask a run to stop (hooks answer
// StopRequested from StopSignal) instead of ending the process mid-file, so
// that no temporary file stays. The former handlers come back when it goes.
class StopOnSignals {
public:
    StopOnSignals();
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

// The signal that asked to stop, 0 while none did.
int StopSignal();

// The target folder with exactly one trailing "/" ("/" stays "/").
// Throws std::invalid_argument for an empty path.
std::string TargetWithSeparator(const std::string& target);

// The numbered copy: every item in order lands at target/number/file name,
// the folder target/number created when missing (one level). With
// "Compress" the copy is turned upright by its EXIF orientation and
// re-encoded as a progressive JPEG of quality 47, and when both sizes are
// non-zero it is then scaled and re-encoded as a baseline JPEG of quality 90:
// fitted into the box of the two sizes with its proportions kept (libjpeg's
// DCT scaling, then area averaging to the exact size; a picture inside the
// box already keeps its recompressed copy), or with "Stretch" stretched to
// the long and short side exactly; both keep the source's segments that
// describe the picture (ReadDescribingSegments: EXIF with the orientation set
// to 1 and the EXIF thumbnail turned with the picture, ICC profile, XMP and
// extended XMP, IPTC, comments) in the source's order. Every copy keeps the source's modification time. Camera RAW files
// listed as items are copied plain, never recompressed.
//
// With "Companions", each picture's companion files (its camera RAW file and
// XMP sidecars of the same name, see companions.h) that are not items of the
// run themselves go plain into the same folder, named after the picture's
// copy: when the picture takes "NAME (2).EXT", they take "NAME (2).RAW" and
// so on, the first number free (or holding the same bytes) for all of them.
// A companion that cannot be copied is noted (the picture still counts as
// copied); when the picture fails, its companions are noted as not copied.
// Each source folder is listed once per run.
//
// With "WriteXmp", a picture whose number is 1 to 6 carries it into XMP as
// Mapping says (xmp:Rating, xmp:Label when the number has a label): each
// sidecar copied with it gets the number merged in, every other property
// kept (xmp_packet.h); a sidecar that is not XMP is copied as it is, noted.
// A picture that brings no sidecar gets a new "NAME.xmp" beside its copy,
// named after the copy like a companion ("NAME (2).xmp" beside
// "NAME (2).JPG"): one sidecar for a RAW+JPEG pair, the name Adobe's tools
// look for beside a RAW file and the one both files share.
//
// A result already in place is known from the journal in the target folder
// (copy_journal.h) without reading, decoding or encoding anything; results
// not in the journal are made again and compared byte for byte.
//
// Nothing is ever written in place or over another file: each result is
// written to a temporary file in the destination folder and named when
// complete. A destination holding the very same bytes is left as it is (the
// file counts as copied); one holding other bytes is kept, and the result
// takes the first free name "NAME (2).EXT", "NAME (3).EXT", ..., noted in the
// result. A destination that is the source file itself is refused. A file
// that cannot be copied (after a second attempt) fails; one whose
// recompression or scaling fails keeps its plain (or recompressed) copy; both
// are noted and the run goes on.
//
// The files are shared out to jobs worker threads (0: as many as the
// machine has cores), each doing one file at a time; notes come in list
// order whatever the order of completion, and items writing the same name
// take their turns in list order. The numbered folders are made in list
// order before the first copy.
//
// Throws CopyRunRefused before the first file when the target folder is not
// a folder or scaling would use a negative size, and CopyRunAborted when a
// numbered folder cannot be created (the items before it are copied, none
// after it).
CopyRunResult RunNumberedCopy(const std::vector<CopyItem>& items, const std::string& target, CopyRunHooks& hooks,
                              unsigned jobs = 0);

// The first line of the closing message: "Copy finish", or after a stop
// "Copy stopped: N of M pictures copied".
UserText CopyHeading(const CopyRunResult& result);

// The line after the heading that counts the companions copied, "118 RAW
// files and 4 sidecars copied with their pictures"; empty when there were
// none.
UserText CompanionsLine(const CopyRunResult& result);

// The heading with the companions' line below it when there is one (lines
// that the windows translate each on its own).
UserText CopyClosingHeading(const CopyRunResult& result);

// The closing message: the closing heading, then one line "path: text" per
// note.
std::string CopyFinishText(const CopyRunResult& result);

// A closing message shaped for a box that must fit on the screen: with up to
// kMaxBoxLines notes, Text is the whole message and Details empty; beyond
// that Text holds the heading, the first notes and how many more there are,
// and Details the whole message.
struct CopyClosingBox {
    std::string Text;
    std::string Details;
};
inline constexpr std::size_t kMaxBoxLines = 15;
// moreLine makes the line that counts the notes left out; by default
// "... and N more (the whole list is in the details)".
CopyClosingBox CopyClosingMessage(const std::string& heading, const std::vector<CopyNote>& notes,
                                  const std::function<std::string(std::size_t)>& moreLine = {});

// For tests: a look at three moments of every item's turn, called on the
// worker that has the item (a hook may hold it there to force an order).
struct CopyRunSeams {
    enum class Moment {
        WaitsForTurn,  // about to wait for an earlier item that writes the same name
        BeforeNaming,  // the copy is complete and about to get its name
        TurnOver,      // the item's turn is over, whatever came of it
    };
    std::function<void(Moment moment, std::size_t index)> At{};
};
// Sets the seams for the runs started afterwards; not while a run is going.
void SetCopyRunSeams(const CopyRunSeams& seams);
