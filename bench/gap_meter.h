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
        longestCpuMs_ = 0;
        longestAt_ = 0;
        first_ = -1;
        longestWorkMs_ = 0;
        sinceStart_.start();
        clock_.start();
        cpuMs_ = ThreadCpuMs();
        timer_.start();
    }
    qint64 Stop()
    {
        timer_.stop();
        Tick();
        return longest_;
    }
    // The thread's CPU time in the longest gap, and when that gap ended.
    double LongestCpuMs() const { return longestCpuMs_; }
    // The most CPU time the thread spent between two ticks: the longest
    // stretch of work, whatever the machine's other load did to the gaps.
    double LongestWorkMs() const { return longestWorkMs_; }
    // The first gap: from Start to the event loop's first tick.
    qint64 FirstMs() const { return first_; }
    qint64 LongestEndedAtMs() const { return longestAt_; }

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
        longestWorkMs_ = std::max(longestWorkMs_, cpu - cpuMs_);
        if (first_ < 0) {
            first_ = gap;
        }
        if (gap > longest_) {
            longest_ = gap;
            longestCpuMs_ = cpu - cpuMs_;
            longestAt_ = sinceStart_.elapsed();
        }
        cpuMs_ = cpu;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    QElapsedTimer sinceStart_;
    qint64 longest_ = 0;
    double cpuMs_ = 0;
    double longestCpuMs_ = 0;
    qint64 longestAt_ = 0;
    qint64 first_ = -1;
    double longestWorkMs_ = 0;
};
