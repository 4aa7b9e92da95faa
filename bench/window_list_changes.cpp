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
// "Number", Ctrl+A and a number, "Clear all", its undo. Reported for each:
// the event loop's longest gap around it (the change and the painting after
// it), the time Open blocks the window, the memory the process holds, and
// the growth of each gap from 2,000 to 10,000 pictures (5x the pictures).
// Targets at 10,000: every change under 100 ms, Open under 200 ms, each
// growth at most 5.5x.
#include <algorithm>
#include <cstdio>
#include <cstring>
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
#include "window_bench.h"

namespace {

// As a folder listing gives them, not sorted.
QStringList LinkPictures(const QString& folder, int count)
{
    QStringList paths = LinkCorpusPictures(folder, count);
    std::reverse(paths.begin(), paths.end());
    return paths;
}

// The longest gap of the event loop while change runs from it and the
// windows paint what it did.
qint64 GapOf(const std::function<void()>& change)
{
    WaitEventsFor(50);
    GapMeter meter;
    meter.Start();
    QTimer::singleShot(2, change);
    WaitEventsFor(300);
    return meter.Stop();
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
    std::map<int, std::vector<qint64>> gaps;
    std::map<int, double> held;
    QtUiServices ui;
    for (int size : sizes) {
        const QStringList paths = LinkPictures(QString::fromStdString(folder.string()), size);
        TApplicationWindows windows(ui);
        TForm1& main = *windows.Form1;
        main.show();
        windows.Form4->show();
        WaitEventsFor(100);
        std::vector<qint64>& row = gaps[size];
        row.push_back(GapOf([&] { main.AddPictures(paths); }));
        // The strip filled before the changes are timed.
        while (windows.Form4->JvThumbView1->Pending() > 0) {
            WaitEventsFor(20);
        }
        windows.Form4->JvThumbView1->WaitForLoaderIdle();
        row.push_back(GapOf([&] { main.ListView1ColumnClick(0); }));
        row.push_back(GapOf([&] { main.ListView1ColumnClick(0); }));
        row.push_back(GapOf([&] { main.ListView1ColumnClick(1); }));
        row.push_back(GapOf([&] {
            main.ListView1->selectAll();
            main.N31Click();
        }));
        row.push_back(GapOf([&] { main.Deleteall1Click(); }));
        row.push_back(GapOf([&] { main.UndoActionClick(); }));
        if (main.Pictures.Count() != static_cast<std::size_t>(size) || windows.Form4->JvThumbView1->Count() != size ||
            main.Pictures.At(0).Number != "3") {
            std::fprintf(stderr, "the list of %d pictures did not come back whole\n", size);
            return 1;
        }
        WaitEventsFor(200);
        held[size] = static_cast<double>(StatusKiB("VmRSS:")) / 1024.0;
        std::printf("%5d pictures:", size);
        for (std::size_t i = 0; i < row.size(); ++i) {
            std::printf(" %s %lld ms%s", kChanges[i], static_cast<long long>(row[i]), i + 1 < row.size() ? "," : "");
        }
        std::printf("; %.0f MiB held, history %zu KiB\n", held[size], main.Pictures.HistoryBytes() / 1024);
    }
    bool met = true;
    std::printf("growth 2,000 -> 10,000 (5x the pictures):");
    for (std::size_t i = 0; i < std::size(kChanges); ++i) {
        const qint64 mid = std::max<qint64>(gaps[2000][i], 1);
        const double growth = static_cast<double>(gaps[10000][i]) / static_cast<double>(mid);
        std::printf(" %s %.1fx%s", kChanges[i], growth, i + 1 < std::size(kChanges) ? "," : "\n");
        const qint64 limit = i == 0 ? 200 : 100;
        met = met && gaps[10000][i] < limit && growth <= 5.5;
    }
    std::printf("at 10,000: Open under 200 ms, each change under 100 ms, growth at most 5.5x: %s\n",
                met ? "met" : "MISSED");
    return 0;
}
