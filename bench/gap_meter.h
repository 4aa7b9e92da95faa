// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <ctime>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Measures the longest time the event loop went without running a 1 ms timer.
// For that gap it also tells when it ended (since Start) and how much CPU
// time the event loop's thread spent in it: about the gap's length when the
// thread was working, far less when it waited for a core (a shared machine).
class GapMeter {
public:
    GapMeter()
    {
        timer_.setInterval(1);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    void Start()
    {
        longest_ = 0;
        longest_cpu_ms_ = 0;
        longest_at_ = 0;
        first_ = -1;
        longest_work_ms_ = 0;
        since_start_.start();
        clock_.start();
        cpu_ms_ = ThreadCpuMs();
        timer_.start();
    }
    qint64 Stop()
    {
        timer_.stop();
        Tick();
        return longest_;
    }
    // The thread's CPU time in the longest gap, and when that gap ended.
    double LongestCpuMs() const { return longest_cpu_ms_; }
    // The most CPU time the thread spent between two ticks: the longest
    // stretch of work, whatever the machine's other load did to the gaps.
    double LongestWorkMs() const { return longest_work_ms_; }
    // The first gap: from Start to the event loop's first tick.
    qint64 FirstMs() const { return first_; }
    qint64 LongestEndedAtMs() const { return longest_at_; }

private:
    static double ThreadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }
    void Tick()
    {
        const qint64 gap = clock_.restart();
        const double cpu = ThreadCpuMs();
        longest_work_ms_ = std::max(longest_work_ms_, cpu - cpu_ms_);
        if (first_ < 0) {
            first_ = gap;
        }
        if (gap > longest_) {
            longest_ = gap;
            longest_cpu_ms_ = cpu - cpu_ms_;
            longest_at_ = since_start_.elapsed();
        }
        cpu_ms_ = cpu;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    QElapsedTimer since_start_;
    qint64 longest_ = 0;
    double cpu_ms_ = 0;
    double longest_cpu_ms_ = 0;
    qint64 longest_at_ = 0;
    qint64 first_ = -1;
    double longest_work_ms_ = 0;
};
