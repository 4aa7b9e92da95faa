// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "jpeg_decode.h"
#include "picture_pipeline.h"
#include "user_text.h"

class SharpnessCache;

// The sharpness score of one picture, or why there is none.
struct SharpnessResult {
    std::string Path;
    std::optional<double> Score;
    UserText Error;       // when Score is none: the reader's or decoder's reason
    bool Cached = false;  // found in the cache, nothing decoded
};

// Measures the sharpness of pictures on threads of its own, the ones asked
// for first (Prefer: the pictures in sight) before the rest, and hands each
// result to a callback. A picture whose file is unchanged since it was
// measured is taken from the cache without being read.
//
// The callback runs on a worker thread, one call at a time; it must not
// call back into the scorer's Stop or destructor. A window posts the result
// to its own thread.
class SharpnessScorer {
public:
    using Callback = std::function<void(const SharpnessResult&)>;

    struct Options {
        // Threads that measure; at least one.
        int Threads = 1;
        // Where scores are looked up and kept (not owned; must outlive the
        // scorer); none: every picture is measured.
        SharpnessCache* Cache = nullptr;
        // When the queue runs empty after new scores were kept, the cache is
        // saved (a failure to save is ignored: the scores are measured again
        // next time).
        bool SaveCacheWhenIdle = true;
        uint64_t MaxFileBytes = kMaxPictureFileBytes;
        JpegDecodeLimits Limits = kShowJpegDecode;
    };

    SharpnessScorer(const Options& options, Callback callback);
    // Asks the workers to stop and waits for them: a decode in flight is
    // given up between its rows.
    ~SharpnessScorer();
    SharpnessScorer(const SharpnessScorer&) = delete;
    SharpnessScorer& operator=(const SharpnessScorer&) = delete;

    // Queues paths at the back; a path already queued keeps its place.
    // Nothing is queued after a stop.
    void Add(const std::vector<std::string>& paths);
    // Moves paths to the front of the queue in the order given (queueing
    // them when they are not): the next pictures measured.
    void Prefer(const std::vector<std::string>& paths);
    // Forgets every picture not yet begun (another list was opened). The
    // results of those in flight still come.
    void Clear();
    // Asks the workers to end soon without waiting for them: the queue is
    // dropped, decodes in flight are given up and bring no result.
    void RequestStop();

    // Waits until the queue is empty and no picture is in flight (or a stop
    // was asked). For sortiva-cli and the tests; never on a window's thread.
    void WaitIdle();
    // Pictures queued and in flight.
    std::size_t Pending() const;

private:
    void Work();
    SharpnessResult Measure(const std::string& path);

    Options options_;
    Callback callback_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::string> queue_;
    std::unordered_set<std::string> queued_;
    std::size_t inFlight_ = 0;
    bool keptNew_ = false;
    std::atomic<bool> stop_{false};
    std::mutex callbackMutex_;
    std::vector<std::thread> threads_;
};
