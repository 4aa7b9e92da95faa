// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

// What one piece of work cost, measured in a child process of its own so
// that nothing done before in this process hides its peak memory.
struct ChildCost {
    double Milliseconds = -1;
    long PeakGrowthKiB = -1;  // peak resident memory above the child's start
    std::string Outcome;      // what work returned, or why the child failed
};

// Runs work in a forked child; its answer and the child's time and peak
// resident memory above what it started with come back through a pipe.
inline ChildCost CostInChild(const std::function<std::string()>& work)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {-1, -1, "no pipe"};
    const pid_t pid = ::fork();
    if (pid < 0)
        return {-1, -1, "no fork"};
    if (pid == 0) {
        ::close(pipeFds[0]);
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        const std::string outcome = work();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        char line[4096];
        const int n =
            std::snprintf(line, sizeof line, "%.3f %ld %s", ms, after.ru_maxrss - before.ru_maxrss, outcome.c_str());
        (void)!::write(pipeFds[1], line, static_cast<std::size_t>(n > 0 ? std::min<int>(n, sizeof line - 1) : 0));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string answer;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildCost cost;
    int consumed = 0;
    if (std::sscanf(answer.c_str(), "%lf %ld %n", &cost.Milliseconds, &cost.PeakGrowthKiB, &consumed) >= 2)
        cost.Outcome = answer.substr(static_cast<std::size_t>(consumed));
    else
        cost.Outcome = "child failed (status " + std::to_string(status) + ")";
    return cost;
}
