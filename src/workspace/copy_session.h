// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "copy_run.h"

// What a copy session is to do, taken once when it is made: the items with
// their numbers, the target folder, the controls as they stand at the start
// and how many workers copy at a time (0: one per core).
struct CopyRequest {
    std::vector<CopyItem> Items;
    std::string Target;
    CopyControls Controls;
    unsigned Jobs = 0;
};

// How a session ended. Exactly one of three: the run ended (stopped or not;
// Heading is CopyClosingHeading of Result), a numbered folder could not be
// made (Aborted; Heading is why, Result what was done until then), or the run
// could not start at all (Failure holds the error, e.g. CopyRunRefused).
// sortiva-cli prints the heading's English, the windows translate it.
struct CopyOutcome {
    CopyRunResult Result;
    UserText Heading;
    bool Aborted = false;
    std::exception_ptr Failure;
};

// What the owner of a session hears. FileStarted, Progress and StopAsked are
// called from the run's workers, one call at a time; Ended once from the
// session's own thread, after the outcome is set and as the last thing that
// thread does with the session. Owners that show them in windows hand them
// over to the window's thread. Any of them may be left empty.
struct CopySessionEvents {
    std::function<void(std::size_t index, std::size_t count, const std::string& source, const std::string& destination)>
        FileStarted;
    std::function<void(const CopyProgress& progress)> Progress;
    // Asked together with the session's own stop (a signal's, say): true
    // stops the run as RequestStop does.
    std::function<bool()> StopAsked;
    std::function<void()> Ended;
};

// One numbered copy (RunNumberedCopy) on a thread of its own, with its pool
// of workers under it: the owner starts it, may change the controls for the
// files still to come, ask it to stop and read its progress, and learns of
// its end through Ended or by waiting. The object must outlive its thread:
// the destructor asks a run still going to stop and waits for its end.
class CopySession {
public:
    explicit CopySession(CopyRequest request, CopySessionEvents events = {});
    ~CopySession();
    CopySession(const CopySession&) = delete;
    CopySession& operator=(const CopySession&) = delete;

    // Starts the run; once only. A stop asked before comes into force at
    // once: no file is copied and the outcome says "Copy stopped".
    void Start();

    // The controls for the files taken up from now on.
    void SetControls(const CopyControls& controls);
    CopyControls Controls() const;

    // Asks the run to stop: files under way are dropped, finished ones
    // stay. Any thread; harmless after the end.
    void RequestStop();
    bool StopRequested() const;

    // The pictures of the run and the last progress it reported (none yet:
    // all zero).
    std::size_t Count() const { return request_.Items.size(); }
    CopyProgress LastProgress() const;

    // Whether the run has ended and its outcome is set.
    bool Ended() const;
    // Blocks until the run has ended and Ended has been called (for a
    // caller without an event loop).
    void Wait() const;
    // The outcome, once Ended(); taken out of the session.
    CopyOutcome TakeOutcome();

private:
    class Hooks;
    void Run();

    const CopyRequest request_;
    const CopySessionEvents events_;
    mutable std::mutex mutex_;
    mutable std::condition_variable endedChanged_;
    CopyControls controls_;
    CopyProgress progress_;
    bool stop_ = false;
    bool started_ = false;
    bool ended_ = false;
    bool told_ = false;  // Ended has been called
    CopyOutcome outcome_;
    std::thread thread_;
};
