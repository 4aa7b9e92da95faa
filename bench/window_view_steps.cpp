// SPDX-License-Identifier: GPL-3.0-or-later
// Steps forward through 21 pictures of 12 megapixels in the view window, as
// a photographer sorting with the Right key does, and compares in one run
// with the first picture, which nothing has read ahead.
//
//   window_view_steps [FOLDER] [--loupe]
//
// The pictures are made in FOLDER (made when missing; default a new folder
// under $TMPDIR, see camera_pictures.h), once for a FOLDER given again. The
// first picture is shown and the time it takes is the time of one picture;
// before each of the 20 steps the window gets that much time for its
// read-ahead, then Right goes to the window. Reported:
// for each step the time from the key until the picture is in the window
// and painted (median and worst), the event loop's longest gap over the
// whole run, the peak memory. Targets: 50 ms for the median and the worst
// step, 100 ms for the gap.
//
// Then the window as large as a maximised one (1900 x 1040): pictures that
// nothing has read ahead, shown by a jump, each timed until it is in the
// window and painted, against `djpeg -scale N/8` of the same file at the
// scale the window decoded it at (a process started for each, as a user
// would run it, at the workers' niceness), median of five. Target: at most
// 1.3x djpeg.
//
// Then the loupe, in the same large window, over 8 pictures of 24
// megapixels (6000 x 4000): the first 100 % view of a picture, from Z until
// the part in sight is painted (target 400 ms), and until the whole
// picture is there for panning, against `nice -n 10 djpeg` of the same file
// at full size run right after each (the workers' niceness, so that on a
// busy machine both get the same share); steps at 100 % with the read-ahead
// given its time (the time of one whole picture at 100 %, longer where it needs it; how
// often it did is counted), target 50 ms; the same in compare, stepping the
// focused pane, and numbering there (which replaces the pane's picture).
// The process's resident memory after these steps and its peak over this
// part, each also above what the process held before the window showed a
// picture of 24 MP: the window holds at most the pictures shown and two
// neighbours at full size, 96 MiB each, which makes 288 MiB, 384 MiB in
// compare. The window's own count of the pictures at full size it has in
// memory (decodes under way and dropped ones not yet over counted) is
// looked at every millisecond; its highest is reported against the bound.
// With --loupe only this part runs.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include "camera_pictures.h"
#include "gap_meter.h"
#include "picture_list.h"
#include "window_bench.h"
#include "windows/form2.h"

namespace {

constexpr int kPictures = 21;

// Runs the event loop until the window holds the pictures of its panes at
// the size its zoom asks for, and paints them; the milliseconds since clock
// started.
double UntilReady(TForm2& view, const QElapsedTimer& clock)
{
    while (view.Loading() || !view.PaneReady(0) || (view.Comparing() && !view.PaneReady(1))) {
        // Sleeps until an event comes: a loop that spins would take a core
        // from the workers.
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    view.Image1->repaint();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Runs the event loop until the window shows what is in sight of its
// picture at the size its zoom asks for (the part in sight, or the whole
// picture), and paints it; the milliseconds since clock started.
double UntilInSight(TForm2& view, const QElapsedTimer& clock)
{
    while (!view.PaneReady(0) || (view.Loading() && !view.ShowingPart())) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    view.Image1->repaint();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Waits (at most 20 s) until the picture at index is decoded at the size
// the zoom asks for.
void UntilDecoded(const TForm2& view, std::size_t index)
{
    QElapsedTimer waited;
    waited.start();
    while (!view.Decoded(index) && waited.elapsed() < 20000) {
        WaitEventsFor(5);
    }
}

struct Series {
    double Median = 0;
    double Worst = 0;
};

Series Summary(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? Series{} : Series{ms[ms.size() / 2], ms.back()};
}

void Key(TForm2& view, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
}

// Runs the event loop for the longest of the times: what the read-ahead is
// given before a step.
void GiveTime(double ms)
{
    WaitEventsFor(static_cast<qint64>(ms) + 1);
}

double MiB(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

// The loupe over 24-megapixel pictures; returns 1 when a step went wrong.
int Loupe(const std::filesystem::path& folder)
{
    constexpr int kLarge = 8;
    std::vector<std::string> paths;
    for (const std::filesystem::path& path : MakeCameraPictures(folder, kLarge, 6000, 4000, "large")) {
        paths.push_back(path.string());
    }
    std::printf("\n%d pictures of 6000x4000 (24 MP)\n", kLarge);
    PictureList list;
    list.Open(paths, false);
    TForm2 view;
    view.SetList(&list);
    view.resize(1900, 1040);
    view.show();
    WaitEventsFor(300);
    // The peak from here on: Linux starts VmHWM anew at the resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKiB("VmRSS:");
    std::printf("resident before the first picture: %.0f MiB\n", MiB(before));
    // The most pictures at full size the window had in memory at a time,
    // and the bound then.
    int mostHeld = 0;
    int heldBound = 0;
    int over = 0;
    QTimer looker;
    QObject::connect(&looker, &QTimer::timeout, [&] {
        const int held = view.FullSizeHeld();
        over += held > view.FullSizeBound() ? 1 : 0;
        if (held > mostHeld) {
            mostHeld = held;
            heldBound = view.FullSizeBound();
        }
    });
    looker.start(1);
    QElapsedTimer clock;

    // The first 100 % view: the window at fit with its neighbours read
    // ahead at fit, then Z.
    std::vector<double> first;
    std::vector<double> whole;
    std::vector<double> djpeg;
    for (int index : {0, 2, 4, 6}) {
        clock.restart();
        view.ShowIndex(static_cast<std::size_t>(index));
        UntilReady(view, clock);
        WaitEventsFor(1500);
        clock.restart();
        Key(view, Qt::Key_Z);
        first.push_back(UntilInSight(view, clock));
        whole.push_back(UntilReady(view, clock));
        clock.restart();
        QProcess process;
        process.start(QStringLiteral("nice"),
                      {QStringLiteral("-n"), QStringLiteral("10"), QStringLiteral("djpeg"), QStringLiteral("-outfile"),
                       QStringLiteral("/dev/null"), QString::fromStdString(paths[static_cast<std::size_t>(index)])});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            std::fprintf(stderr, "djpeg failed\n");
            return 1;
        }
        djpeg.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        Key(view, Qt::Key_Z);
        UntilReady(view, clock);
    }
    const Series firstView = Summary(first);
    const Series djpegFull = Summary(djpeg);
    std::printf("first 100 %% view of a 24 MP picture: median %.0f ms, worst %.0f ms (target <= 400): %s; "
                "nice -n 10 djpeg of the same files at full size: median %.0f ms (%.2fx)\n",
                firstView.Median, firstView.Worst, firstView.Worst <= 400 ? "met" : "MISSED", djpegFull.Median,
                djpegFull.Median > 0 ? firstView.Median / djpegFull.Median : 0.0);
    const Series wholeView = Summary(whole);
    std::printf("the whole picture at 100 %% (for panning) after Z: median %.0f ms, worst %.0f ms\n", wholeView.Median,
                wholeView.Worst);

    // Steps at 100 %.
    view.ShowIndex(0);
    UntilReady(view, clock);
    Key(view, Qt::Key_Z);
    UntilReady(view, clock);
    GapMeter meter;
    meter.Start();
    std::vector<double> steps;
    int ready = 0;
    for (int step = 1; step < kLarge; ++step) {
        // The read-ahead is given its time: the time of one 100 % view, and
        // longer where it needs it on a busy machine (counted).
        GiveTime(wholeView.Worst);
        ready += view.Decoded(static_cast<std::size_t>(step)) ? 1 : 0;
        UntilDecoded(view, static_cast<std::size_t>(step));
        clock.restart();
        Key(view, Qt::Key_Right);
        steps.push_back(UntilReady(view, clock));
        if (view.ShownIndex().value_or(0) != static_cast<std::size_t>(step)) {
            std::fprintf(stderr, "step %d at 100 %% did not show picture %d\n", step, step + 1);
            return 1;
        }
    }
    const qint64 gap = meter.Stop();
    const Series full = Summary(steps);
    std::printf("steps at 100 %%: median %.1f ms, worst %.1f ms (target <= 50): %s; read ahead within the time of "
                "one 100 %% view before %d of %zu; "
                "longest event-loop gap %lld ms\n",
                full.Median, full.Worst, full.Worst <= 50 ? "met" : "MISSED", ready, steps.size(),
                static_cast<long long>(gap));
    const long afterSteps = StatusKiB("VmRSS:");
    const long peakSteps = StatusKiB("VmHWM:");
    std::printf("resident after the steps at 100 %%: %.0f MiB (%.0f above the start); peak so far %.0f MiB (%.0f "
                "above, bound 288)\n",
                MiB(afterSteps), MiB(afterSteps - before), MiB(peakSteps), MiB(peakSteps - before));

    // Compare at 100 %: the right pane steps, then numbers (its picture
    // replaced by the next one not in a pane).
    view.ShowIndex(0);
    UntilReady(view, clock);
    clock.restart();
    Key(view, Qt::Key_C);
    const double opened = UntilReady(view, clock);
    Key(view, Qt::Key_Tab);
    std::vector<double> compared;
    for (int step = 0; step < 3; ++step) {
        GiveTime(wholeView.Worst);
        UntilDecoded(view, view.PaneIndex(1).value_or(0) + 1);
        clock.restart();
        Key(view, Qt::Key_Right);
        compared.push_back(UntilReady(view, clock));
    }
    std::vector<double> numbered;
    for (int step = 0; step < 3; ++step) {
        GiveTime(wholeView.Worst);
        UntilDecoded(view, view.PaneIndex(1).value_or(0) + 1);
        clock.restart();
        Key(view, Qt::Key_2);
        numbered.push_back(UntilReady(view, clock));
    }
    if (view.PaneIndex(1).value_or(0) != 7 || list.At(6).Number != "2") {
        std::fprintf(stderr, "compare went elsewhere: right pane at %zu\n", view.PaneIndex(1).value_or(0));
        return 1;
    }
    const Series stepsCompared = Summary(compared);
    const Series numbersCompared = Summary(numbered);
    std::printf("compare at 100 %%: two panes shown in %.0f ms; steps of the focused pane median %.1f ms, worst "
                "%.1f ms; numbering there median %.1f ms, worst %.1f ms (target <= 50): %s\n",
                opened, stepsCompared.Median, stepsCompared.Worst, numbersCompared.Median, numbersCompared.Worst,
                std::max(stepsCompared.Worst, numbersCompared.Worst) <= 50 ? "met" : "MISSED");
    looker.stop();
    const long afterCompare = StatusKiB("VmRSS:");
    const long peak = StatusKiB("VmHWM:");
    std::printf("resident after compare: %.0f MiB (%.0f above the start); peak of the loupe part %.0f MiB (%.0f above "
                "the start; the window holds at most the pictures shown and two neighbours, 96 MiB each at 24 MP: "
                "288 MiB, 384 MiB in compare)\n",
                MiB(afterCompare), MiB(afterCompare - before), MiB(peak), MiB(peak - before));
    std::printf("pictures at full size in memory at a time, by the window's count: at most %d (bound then %d); "
                "above the bound in %d looks: %s\n",
                mostHeld, heldBound, over, over == 0 ? "met" : "MISSED");
    return 0;
}

// Runs the event loop until the window holds the picture it is at, and
// paints it; the milliseconds since clock started.
double UntilShown(TForm2& view, const QElapsedTimer& clock)
{
    while (view.Loading()) {
        // Sleeps until an event comes: a loop that spins would take a core
        // from the workers.
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    view.Image1->repaint();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const bool loupeOnly = argc > 2 && std::strcmp(argv[2], "--loupe") == 0;
    const std::filesystem::path folder = BenchWorkFolder(argc > 1 ? argv[1] : nullptr, "sortiva-view-bench");
    if (loupeOnly) {
        return Loupe(folder);
    }
    std::vector<std::string> paths;
    for (const std::filesystem::path& path : MakeCameraPictures(folder, kPictures)) {
        paths.push_back(path.string());
    }
    std::printf("%d pictures of %dx%d (12 MP) in %s\n", kPictures, kCameraLongSide, kCameraShortSide, folder.c_str());

    PictureList list;
    list.Open(paths, false);
    TForm2 view;
    view.SetList(&list);
    view.show();
    WaitEventsFor(200);

    GapMeter meter;
    meter.Start();
    QElapsedTimer clock;
    clock.start();
    view.ShowIndex(0);
    const double first_ms = UntilShown(view, clock);

    std::vector<double> steps;
    int ready = 0;  // steps whose picture the read-ahead had decoded
    for (int step = 1; step < kPictures; ++step) {
        WaitEventsFor(static_cast<qint64>(first_ms) + 1);
        ready += view.Decoded(static_cast<std::size_t>(step)) ? 1 : 0;
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        clock.restart();
        QApplication::sendEvent(&view, &right);
        steps.push_back(UntilShown(view, clock));
        if (view.ShownIndex().value_or(0) != static_cast<std::size_t>(step) || view.Picture().isNull()) {
            std::fprintf(stderr, "step %d did not show picture %d\n", step, step + 1);
            return 1;
        }
    }
    const qint64 gap_ms = meter.Stop();
    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double worst = sorted.back();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;

    std::printf("first picture, nothing read ahead: %6.1f ms\nsteps:", first_ms);
    for (double ms : steps) {
        std::printf(" %.1f", ms);
    }
    std::printf("\n");
    std::printf("steps with read-ahead (%zu):       median %5.1f ms, worst %5.1f ms (target <= 50): %s\n", steps.size(),
                median, worst, worst <= 50.0 ? "met" : "MISSED");
    std::printf("the read-ahead was done before %d of the %zu steps\n", ready, steps.size());
    std::printf("a step takes %.0fx less than the first picture (median)\n", median > 0 ? first_ms / median : 0.0);
    std::printf("longest event-loop gap %lld ms (target <= 100): %s\n", static_cast<long long>(gap_ms),
                gap_ms <= 100 ? "met" : "MISSED");
    std::printf("peak memory %.0f MiB\n", peak_mib);

    // Waits until the decodes under way are over: the window at index with
    // its neighbours read ahead.
    const auto settle = [&view, &list](std::size_t index) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000 &&
               (view.Loading() || !view.Decoded(index) || (index > 0 && !view.Decoded(index - 1)) ||
                (index + 1 < list.Count() && !view.Decoded(index + 1)))) {
            WaitEventsFor(5);
        }
        WaitEventsFor(50);
    };
    view.resize(1900, 1040);
    WaitEventsFor(400);
    settle(view.ShownIndex().value_or(0));
    std::vector<double> shown_ms;
    std::vector<double> djpeg_ms;
    int scale = 8;
    for (int index : {2, 6, 10, 14, 18}) {
        // Nothing read ahead: the jump's neighbours were decoded for the
        // smaller window, if at all.
        clock.restart();
        view.ShowIndex(static_cast<std::size_t>(index));
        shown_ms.push_back(UntilShown(view, clock));
        const QImage picture = view.Picture();
        scale =
            std::clamp((std::max(picture.width(), picture.height()) * 8 + kCameraLongSide - 1) / kCameraLongSide, 1, 8);
        clock.restart();
        QProcess djpeg;
        // At the niceness of the window's workers (10): on a busy machine
        // both get the same share.
        djpeg.start(QStringLiteral("nice"),
                    {QStringLiteral("-n"), QStringLiteral("10"), QStringLiteral("djpeg"), QStringLiteral("-scale"),
                     QStringLiteral("%1/8").arg(scale), QStringLiteral("-outfile"), QStringLiteral("/dev/null"),
                     QString::fromStdString(paths[static_cast<std::size_t>(index)])});
        if (!djpeg.waitForFinished(30000) || djpeg.exitCode() != 0) {
            std::fprintf(stderr, "djpeg failed\n");
            return 1;
        }
        djpeg_ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        settle(static_cast<std::size_t>(index));  // the read-ahead is not timed
    }
    std::sort(shown_ms.begin(), shown_ms.end());
    std::sort(djpeg_ms.begin(), djpeg_ms.end());
    const double shown_median = shown_ms[shown_ms.size() / 2];
    const double djpeg_median = djpeg_ms[djpeg_ms.size() / 2];
    const double ratio = djpeg_median > 0 ? shown_median / djpeg_median : 0.0;
    std::printf("1900 x 1040 window, nothing read ahead: picture shown in %.1f ms (median of %zu), djpeg -scale %d/8 "
                "%.1f ms: %.2fx (target <= 1.3): %s\n",
                shown_median, shown_ms.size(), scale, djpeg_median, ratio, ratio <= 1.3 ? "met" : "MISSED");
    view.hide();
    return Loupe(folder);
}
