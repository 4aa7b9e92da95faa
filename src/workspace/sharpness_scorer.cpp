// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharpness_scorer.h"

#include <algorithm>
#include <exception>

#include "sharpness.h"
#include "sharpness_cache.h"

SharpnessScorer::SharpnessScorer(const Options& options, Callback callback)
    : options_(options), callback_(std::move(callback))
{
    // The stop test reads stop_, letting a decode in flight end when a stop is asked. It is set
    // before any worker starts, so no worker sees the limits without it.
    options_.Limits.Stop = {[](void* self) { return static_cast<SharpnessScorer*>(self)->stop_.load(); }, this};
    const int threads = std::max(1, options_.Threads);
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] { Work(); });
}

SharpnessScorer::~SharpnessScorer()
{
    // The stop comes before the joins so waiting workers wake and return instead of blocking the
    // join forever.
    RequestStop();
    for (std::thread& t : threads_)
        t.join();
}

void SharpnessScorer::Add(const std::vector<std::string>& paths)
{
    {
        std::lock_guard lock(mutex_);
        if (stop_)
            return;
        for (const std::string& path : paths) {
            // queued_ mirrors queue_, so a path already queued is not queued twice.
            if (queued_.insert(path).second)
                queue_.push_back(path);
        }
    }
    wake_.notify_all();
}

void SharpnessScorer::Prefer(const std::vector<std::string>& paths)
{
    {
        std::lock_guard lock(mutex_);
        if (stop_)
            return;
        const std::unordered_set<std::string> preferred(paths.begin(), paths.end());
        // Preferred paths are removed wherever they stand, then pushed to the front in reverse.
        // For example, paths {b, a, b} on queue {a, c} give {b, a, c}.
        std::erase_if(queue_, [&](const std::string& p) { return preferred.contains(p); });
        // Each path once, at its first place in paths.
        std::vector<const std::string*> order;
        std::unordered_set<std::string> placed;
        for (const std::string& p : paths) {
            if (placed.insert(p).second)
                order.push_back(&p);
        }
        for (auto p = order.rbegin(); p != order.rend(); ++p) {
            queue_.push_front(**p);
            queued_.insert(**p);
        }
    }
    wake_.notify_all();
}

void SharpnessScorer::Clear()
{
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
        queued_.clear();
    }
    // Wakes WaitIdle, which may now find the queue empty.
    idle_.notify_all();
}

void SharpnessScorer::RequestStop()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
        queued_.clear();
    }
    wake_.notify_all();
    // Both are woken: workers so they return, and waiters because stop_ ends their wait.
    idle_.notify_all();
}

void SharpnessScorer::WaitIdle()
{
    std::unique_lock lock(mutex_);
    // A stop ends the wait even while pictures are still in flight.
    idle_.wait(lock, [this] { return stop_ || (queue_.empty() && inFlight_ == 0); });
}

std::size_t SharpnessScorer::Pending() const
{
    std::lock_guard lock(mutex_);
    return queue_.size() + inFlight_;
}

SharpnessResult SharpnessScorer::Measure(const std::string& path)
{
    SharpnessResult result;
    result.Path = path;
    // Without an identity (no regular file) the cache is neither asked nor given a score.
    const std::optional<FileIdentity> before = FileIdentityOf(path);
    if (options_.Cache != nullptr && before) {
        if (const std::optional<double> kept = options_.Cache->Find(*before)) {
            result.Score = kept;
            result.Cached = true;
            return result;
        }
    }
    try {
        result.Score = MeasureJpegFileSharpness(path, options_.MaxFileBytes, options_.Limits).Score;
    } catch (const ImagingStopped&) {
        throw;
    } catch (const std::exception& e) {
        result.Error = TextOf(e);
        return result;
    }
    // Kept only when the file measured is the one whose identity was taken:
    // a file written while it was read is measured again next time.
    if (options_.Cache != nullptr && before && FileIdentityOf(path) == before) {
        options_.Cache->Put(*before, *result.Score);
        std::lock_guard lock(mutex_);
        // Set under mutex_ because Work reads it there to decide on saving.
        keptNew_ = true;
    }
    return result;
}

void SharpnessScorer::Work()
{
    for (;;) {
        std::string path;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_)
                return;
            path = std::move(queue_.front());
            queue_.pop_front();
            queued_.erase(path);
            // The picture is counted in flight under the same lock that takes it from the queue,
            // so WaitIdle never sees an empty queue with the picture not yet counted.
            ++inFlight_;
        }
        std::optional<SharpnessResult> result;
        try {
            result = Measure(path);
        } catch (const ImagingStopped&) {
        }
        // No result is handed on after a stop; callbackMutex_ keeps the callbacks of several
        // workers one at a time.
        if (result && !stop_) {
            std::lock_guard callbackLock(callbackMutex_);
            callback_(*result);
        }
        // The last picture of a run saves the cache, still counted in
        // flight, so that whoever WaitIdle wakes finds the file on the disk.
        bool save = false;
        {
            std::lock_guard lock(mutex_);
            // inFlight_ of 1 means this worker holds the last picture. keptNew_ is cleared at once
            // so no other worker saves the same scores. A worker that saves stays counted until
            // Save returns.
            save = queue_.empty() && inFlight_ == 1 && keptNew_ && options_.SaveCacheWhenIdle && !stop_;
            if (save)
                keptNew_ = false;
            else
                --inFlight_;
        }
        if (save) {
            try {
                // A failed save is ignored; its scores are measured again next time.
                options_.Cache->Save();
            } catch (const std::exception&) {
            }
            std::lock_guard lock(mutex_);
            --inFlight_;
        }
        // Every picture finished wakes WaitIdle to test again.
        idle_.notify_all();
    }
}
