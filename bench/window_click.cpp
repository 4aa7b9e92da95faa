// SPDX-License-Identifier: GPL-3.0-or-later
// A click in the main window's list with 1, 100 and 400 pictures selected,
// "Preview" off and on: what the click costs the window's thread.
//
//   window_click [FOLDER]
//
// The pictures are 401 links under their own names to eight corpus photos,
// made once in FOLDER (default: a new folder under $TMPDIR), opened as Open
// does after its dialog. The selection is the last 1, 100 or 400 rows, so
// that the picture whose info text and preview show is always the same
// photo (one with an EXIF thumbnail). Each figure is the median of kRounds
// clicks of the click handler's call, in wall time on a nanosecond clock and
// in the window thread's CPU time, and what 400 selected cost more than 1.
// Target: at most 5 ms of the window's thread a click with 400 selected and
// the preview on; the same cost whatever the selection (less than 1 ms more
// with 400 than with 1, where a picture read costs 0.1 to 0.3 ms).
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>

#include "app_windows.h"
#include "camera_pictures.h"
#include "qt_ui_services.h"
#include "window_bench.h"

namespace {

constexpr int kPictures = 401;
constexpr int kRounds = 15;

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

template <class T>
T Median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The program's dialogs, counted instead of shown: a box would wait for a
// user.
class CountingUi : public QtUiServices {
public:
    void ShowMessage(QWidget*, const QString&) override { ++Boxes; }
    void ShowError(QWidget*, const QString&, const QString&) override { ++Boxes; }
    void ShowLongMessage(QWidget*, bool, const QString&, const QString&) override { ++Boxes; }
    int Boxes = 0;
};

struct ClickFigures {
    double WallMs = 0;
    double CpuMs = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const std::filesystem::path folder = BenchWorkFolder(argc > 1 ? argv[1] : nullptr, "sortiva-click-bench");
    const QStringList paths = LinkCorpusPictures(QString::fromStdString(folder.string()), kPictures);
    CountingUi ui;
    TApplicationWindows windows(ui);
    TForm1& main = *windows.Form1;
    main.show();
    main.AddPictures(paths);
    WaitEventsFor(100);
    if (main.Pictures.Count() != static_cast<std::size_t>(kPictures)) {
        std::fprintf(stderr, "the list holds %zu pictures, not %d\n", main.Pictures.Count(), kPictures);
        return 1;
    }
    const int sizes[] = {1, 100, 400};
    double cpuAt[2][3] = {};
    for (const bool preview : {false, true}) {
        main.CheckBox1->setChecked(preview);
        for (int s = 0; s < 3; ++s) {
            const int selected = sizes[s];
            main.ListView1->clearSelection();
            QItemSelectionModel* selection = main.ListView1->selectionModel();
            const QModelIndex first = main.ListView1->model()->index(kPictures - selected, 0);
            const QModelIndex last = main.ListView1->model()->index(kPictures - 1, 0);
            selection->select(QItemSelection(first, last), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            WaitEventsFor(20);
            std::vector<double> walls;
            std::vector<double> cpus;
            for (int round = 0; round < kRounds; ++round) {
                QElapsedTimer clock;
                const double cpu = ThreadCpuMs();
                clock.start();
                main.ListView1Click(main.ListView1);
                walls.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
                cpus.push_back(ThreadCpuMs() - cpu);
                app.processEvents();
            }
            if (ui.Boxes != 0 || main.CheckBox1->isChecked() != preview) {
                std::fprintf(stderr, "the click showed a box: the last picture has no preview\n");
                return 1;
            }
            if (main.ListView1->SelectedIndices().size() != static_cast<std::size_t>(selected) ||
                !main.ListView1->toolTip().contains(QStringLiteral("Camara Settings")) ||
                (preview && main.Image1->pixmap().isNull())) {
                std::fprintf(stderr, "the click made no info text or preview\n");
                return 1;
            }
            cpuAt[preview ? 1 : 0][s] = Median(cpus);
            std::printf("preview %-3s %3d selected: %.2f ms, %.2f ms CPU (medians of %d clicks)\n",
                        preview ? "on" : "off", selected, Median(walls), Median(cpus), kRounds);
        }
    }
    const double moreOff = cpuAt[0][2] - cpuAt[0][0];
    const double moreOn = cpuAt[1][2] - cpuAt[1][0];
    const bool met = cpuAt[1][2] <= 5.0 && moreOn < 1.0 && moreOff < 1.0;
    std::printf("400 selected against 1 (CPU): preview off %+.2f ms, on %+.2f ms; at most 5 ms with 400 and the "
                "preview, less than 1 ms more than with 1: %s\n",
                moreOff, moreOn, met ? "met" : "MISSED");
    return 0;
}
