// SPDX-License-Identifier: GPL-3.0-or-later
// Changes of the whole list in the main window at 100, 2,000 and 10,000
// pictures, and how their cost grows.
//
//   window_list_changes [FOLDER]
//
// The pictures are links under their own names to eight corpus photos, made
// once in FOLDER (default: a new folder under $TMPDIR). For each size the
// windows are made anew, with the strip shown; the pictures are opened as
// Open does after its dialog, and once the strip is full each change runs
// from the event loop: sort by "Name" (descending, then ascending), sort by
// "Number", Ctrl+A and a number, "Clear all", its undo. The round of changes
// runs kRounds times and each figure is the median of its rounds. Reported
// for each: the event loop's longest gap around it (the change and the
// painting after it, at the meter's 1 ms grain), the change's own call in
// wall time on a nanosecond clock and in the window thread's CPU time, the
// time Open blocks the window, the memory the process holds, and the growth
// from 2,000 to 10,000 pictures (5x the pictures) of each call's CPU time: at
// 2,000 a gap is a few of the meter's milliseconds, too coarse for a ratio,
// and wall time counts the moments the thread waited for a core on a shared
// machine. Targets at 10,000: every change under 100 ms, Open under 200 ms,
// each growth at most 5.5x.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "app_windows.h"
#include "camera_pictures.h"
#include "gap_meter.h"
#include "qt_ui_services.h"
#include "text.h"
#include "window_bench.h"

namespace {

// As a folder listing gives them, not sorted.
QStringList LinkPictures(const QString& folder, int count)
{
    QStringList paths = LinkCorpusPictures(folder, count);
    std::reverse(paths.begin(), paths.end());
    return paths;
}

// Rounds of the changes at each size; the median of each change is taken.
constexpr int kRounds = 7;

struct ChangeFigures {
    qint64 GapMs = 0;   // the event loop's longest gap around the change
    double CallMs = 0;  // the change's own call, wall time
    double CpuMs = 0;   // the same call, CPU time of the window's thread
    double PartMs = 0;  // the part of it that the change timed itself
};

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The longest gap of the event loop while change runs from it and the
// windows paint what it did, and the time of the call itself.
ChangeFigures Measure(const std::function<void()>& change)
{
    WaitEventsFor(50);
    GapMeter meter;
    ChangeFigures figures;
    meter.Start();
    QTimer::singleShot(2, [&] {
        QElapsedTimer clock;
        const double cpu = ThreadCpuMs();
        clock.start();
        change();
        figures.CallMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        figures.CpuMs = ThreadCpuMs() - cpu;
    });
    WaitEventsFor(300);
    figures.GapMs = meter.Stop();
    return figures;
}

template <class T>
T Median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

const char* const kChanges[] = {
    "Open",      "sort by Name",     "sort by Name again", "sort by Number", "Ctrl+A and a number",
    "Clear all", "undo of Clear all"};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const std::filesystem::path folder = BenchWorkFolder(argc > 1 ? argv[1] : nullptr, "sortiva-list-bench");
    const int sizes[] = {100, 2000, 10000};
    std::map<int, std::vector<ChangeFigures>> figures;  // the medians, by size
    std::map<int, double> held;
    QtUiServices ui;
    for (int size : sizes) {
        const QStringList paths = LinkPictures(QString::fromStdString(folder.string()), size);
        TApplicationWindows windows(ui);
        TForm1& main = *windows.Form1;
        main.show();
        windows.Form4->show();
        WaitEventsFor(100);
        std::vector<ChangeFigures>& row = figures[size];
        std::vector<std::string> bytes;
        for (const QString& path : paths) {
            bytes.push_back(PathBytes(path));
        }
        row.push_back(Measure([&] { main.AddPictures(bytes); }));
        // The strip filled before the changes are timed.
        while (windows.Form4->JvThumbView1->Pending() > 0) {
            WaitEventsFor(20);
        }
        windows.Form4->JvThumbView1->WaitForLoaderIdle();
        std::vector<std::vector<ChangeFigures>> rounds(std::size(kChanges));
        for (int round = 0; round < kRounds; ++round) {
            rounds[1].push_back(Measure([&] { main.ListView1ColumnClick(0); }));
            rounds[2].push_back(Measure([&] { main.ListView1ColumnClick(0); }));
            rounds[3].push_back(Measure([&] { main.ListView1ColumnClick(1); }));
            // Another number each round, so that each numbers every picture
            // anew; the last (an odd count of rounds) gives "3".
            double selectMs = 0;
            rounds[4].push_back(Measure([&] {
                QElapsedTimer select;
                select.start();
                main.ListView1->selectAll();
                selectMs = static_cast<double>(select.nsecsElapsed()) / 1e6;
                if (round % 2 == 0) {
                    main.N31Click();
                } else {
                    main.N41Click();
                }
            }));
            rounds[4].back().PartMs = selectMs;
            rounds[5].push_back(Measure([&] { main.Deleteall1Click(); }));
            rounds[6].push_back(Measure([&] { main.UndoActionClick(); }));
        }
        for (std::size_t i = 1; i < rounds.size(); ++i) {
            std::vector<qint64> gaps;
            std::vector<double> calls;
            std::vector<double> cpus;
            std::vector<double> parts;
            for (const ChangeFigures& f : rounds[i]) {
                gaps.push_back(f.GapMs);
                calls.push_back(f.CallMs);
                cpus.push_back(f.CpuMs);
                parts.push_back(f.PartMs);
            }
            row.push_back({Median(gaps), Median(calls), Median(cpus), Median(parts)});
        }
        if (main.Pictures.Count() != static_cast<std::size_t>(size) || windows.Form4->JvThumbView1->Count() != size ||
            main.Pictures.At(0).Number != "3") {
            std::fprintf(stderr, "the list of %d pictures did not come back whole\n", size);
            return 1;
        }
        WaitEventsFor(200);
        held[size] = static_cast<double>(StatusKiB("VmRSS:")) / 1024.0;
        std::printf("%5d pictures (gap, own call in wall and CPU time; medians of %d rounds):", size, kRounds);
        for (std::size_t i = 0; i < row.size(); ++i) {
            std::printf(" %s %lld ms, %.2f ms, %.2f ms CPU", kChanges[i], static_cast<long long>(row[i].GapMs),
                        row[i].CallMs, row[i].CpuMs);
            if (row[i].PartMs > 0) {
                std::printf(" (Ctrl+A %.2f ms)", row[i].PartMs);
            }
            std::printf("%s", i + 1 < row.size() ? ";" : "");
        }
        std::printf("; %.0f MiB held, history %zu KiB\n", held[size], main.Pictures.HistoryBytes() / 1024);
    }
    bool met = true;
    std::printf("growth 2,000 -> 10,000 (5x the pictures) of each change's own call in CPU time:");
    for (std::size_t i = 0; i < std::size(kChanges); ++i) {
        const double mid = std::max(figures[2000][i].CpuMs, 0.001);
        const double growth = figures[10000][i].CpuMs / mid;
        std::printf(" %s %.1fx%s", kChanges[i], growth, i + 1 < std::size(kChanges) ? "," : "\n");
        const qint64 limit = i == 0 ? 200 : 100;
        met = met && figures[10000][i].GapMs < limit && growth <= 5.5;
    }
    std::printf("at 10,000: Open under 200 ms, each change under 100 ms, growth at most 5.5x: %s\n",
                met ? "met" : "MISSED");
    return 0;
}
