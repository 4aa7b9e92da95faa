// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy_session.h"

#include <stdexcept>
#include <utility>

// The run's view of the session: the controls and the stop under the
// session's lock, the events passed on as they come.
class CopySession::Hooks : public CopyRunHooks {
public:
    explicit Hooks(CopySession& session) : session_(session) {}

    // Read under the session's lock each time the run asks, so controls set from the owner's
    // thread apply to the files taken up afterwards.
    CopyControls ReadControls() override { return session_.Controls(); }
    void FileStarted(std::size_t index, std::size_t count, const std::string& source,
                     const std::string& destination) override
    {
        if (session_.events_.FileStarted)
            session_.events_.FileStarted(index, count, source, destination);
    }
    void Progress(const CopyProgress& progress) override
    {
        {
            // The progress is stored under the lock, and the lock is released before the event, so
            // a handler may call LastProgress or other locking methods without deadlocking on the
            // non-recursive mutex.
            const std::lock_guard lock(session_.mutex_);
            session_.progress_ = progress;
        }
        if (session_.events_.Progress)
            session_.events_.Progress(progress);
    }
    bool StopRequested() override
    {
        if (session_.StopRequested())
            return true;
        // An owner's stop is recorded through RequestStop, so later checks answer true from the
        // session's own flag and StopRequested reflects it.
        if (session_.events_.StopAsked && session_.events_.StopAsked()) {
            session_.RequestStop();
            return true;
        }
        return false;
    }

private:
    CopySession& session_;
};

CopySession::CopySession(CopyRequest request, CopySessionEvents events)
    : request_(std::move(request)), events_(std::move(events)), controls_(request_.Controls)
{}

CopySession::~CopySession()
{
    // Stop first, then join: a running thread would otherwise use the session after it is gone.
    RequestStop();
    if (thread_.joinable())
        thread_.join();
}

void CopySession::Start()
{
    {
        const std::lock_guard lock(mutex_);
        // The flag is tested and set under the lock, so of two concurrent calls only one launches
        // a thread.
        if (started_)
            throw std::logic_error("a copy session starts only once");
        started_ = true;
    }
    thread_ = std::thread([this] { Run(); });
}

void CopySession::Run()
{
    CopyOutcome outcome;
    try {
        Hooks hooks(*this);
        outcome.Result = RunNumberedCopy(request_.Items, request_.Target, hooks, request_.Jobs);
        outcome.Heading = CopyClosingHeading(outcome.Result);
    } catch (const CopyRunAborted& error) {
        outcome.Aborted = true;
        outcome.Heading = error.Text();
        outcome.Result = error.Result;
    } catch (...) {
        outcome.Failure = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex_);
        // Outcome and ended_ change together, so TakeOutcome succeeds as soon as Ended() reads
        // true.
        outcome_ = std::move(outcome);
        ended_ = true;
    }
    // Called without the lock, so the handler may call TakeOutcome.
    if (events_.Ended)
        events_.Ended();
    {
        const std::lock_guard lock(mutex_);
        // Wait watches told_ rather than ended_, so it returns only after the Ended handler has
        // finished.
        told_ = true;
    }
    endedChanged_.notify_all();
}

void CopySession::SetControls(const CopyControls& controls)
{
    const std::lock_guard lock(mutex_);
    controls_ = controls;
}

CopyControls CopySession::Controls() const
{
    const std::lock_guard lock(mutex_);
    return controls_;
}

void CopySession::RequestStop()
{
    const std::lock_guard lock(mutex_);
    stop_ = true;
}

bool CopySession::StopRequested() const
{
    const std::lock_guard lock(mutex_);
    return stop_;
}

CopyProgress CopySession::LastProgress() const
{
    const std::lock_guard lock(mutex_);
    return progress_;
}

bool CopySession::Ended() const
{
    const std::lock_guard lock(mutex_);
    return ended_;
}

void CopySession::Wait() const
{
    std::unique_lock lock(mutex_);
    // The predicate also covers a notify that came before the wait began.
    endedChanged_.wait(lock, [this] { return told_; });
}

CopyOutcome CopySession::TakeOutcome()
{
    const std::lock_guard lock(mutex_);
    if (!ended_)
        throw std::logic_error("the copy session has not ended");
    return std::move(outcome_);
}
