// SPDX-License-Identifier: GPL-3.0-or-later
// The keypad on a list of 10,000 pictures that the program remembers: how
// long the window's thread spends on each press (numbering, the list, the
// strip's badge and handing the list to the keeper's thread) and the longest
// time its event loop went without running while 300 presses come 20 ms
// apart (target: under 16 ms, one frame). The same presses on a list that
// is not remembered show the keeper's share.
//
// Usage: window_keypad [WORK_DIR]   (default: a new folder under $TMPDIR or /tmp)
// Exit 0 when the target is met, 1 otherwise.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include "app_windows.h"
#include "camera_pictures.h"
#include "gap_meter.h"
#include "list_file.h"
#include "text.h"
#include "ui_services.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 10000;
constexpr int kPresses = 300;
constexpr int kPressIntervalMs = 20;
constexpr qint64 kLongestGapMs = 16;

class BenchUi : public UiServices {
public:
    QStringList GetOpenFileNames(QWidget*, const QStringList&) override { return {}; }
    std::optional<QString> GetExistingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
    void ShowMessage(QWidget*, const QString& text) override { Print(text); }
    void ShowError(QWidget*, const QString&, const QString& text) override { Print(text); }
    void ShowLongMessage(QWidget*, bool, const QString& text, const QString&) override { Print(text); }
    bool OpenDocument(const std::string&) override { return false; }

private:
    static void Print(const QString& text) { std::printf("box: %s\n", qPrintable(text)); }
};

void Settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures {
    double MedianMs = 0;
    double WorstMs = 0;
    qint64 GapMs = 0;
};

// kPresses keypad numbers on rows spread over the list, each alone selected.
Figures Press(TForm1& form)
{
    std::vector<double> times;
    GapMeter meter;
    QEventLoop loop;
    QTimer presser;
    presser.setInterval(kPressIntervalMs);
    int press = 0;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (press == kPresses) {
            presser.stop();
            loop.quit();
            return;
        }
        form.ListView1->SelectOnly(static_cast<std::size_t>(press) * 7919 % kPictures);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_1 + press % 6, Qt::KeypadModifier, QString::number(1 + press % 6));
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::sendEvent(form.ListView1, &key);
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        ++press;
    });
    meter.Start();
    presser.start();
    loop.exec();
    Figures figures;
    figures.GapMs = meter.Stop();
    std::sort(times.begin(), times.end());
    figures.MedianMs = times[times.size() / 2];
    figures.WorstMs = times.back();
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);

    const fs::path work = BenchWorkFolder(argc >= 2 ? argv[1] : nullptr, "sortiva-window-keypad");
    const fs::path pictures = work / "pictures";
    fs::create_directories(pictures);
    std::vector<std::string> paths;
    for (int i = 0; i < kPictures; ++i) {
        // Names only: numbering reads no file, and the strip's tiles of
        // these are drawn as pictures that cannot be read.
        const fs::path path = pictures / ("IMG_" + std::to_string(10000 + i) + ".jpg");
        std::ofstream(path) << "x";
        paths.push_back(path.string());
    }

    BenchUi ui;
    std::vector<std::pair<const char*, Figures>> rows;
    for (const bool remembered : {false, true}) {
        TApplicationWindows windows(ui);
        TForm1& form = *windows.Form1;
        form.show();
        if (remembered) {
            form.RememberList((work / "state/sortiva/list").string());
        }
        form.AddPictures(paths);
        Settle(2000);
        rows.emplace_back(remembered ? "remembered" : "not remembered", Press(form));
        if (remembered) {
            form.SaveListNow();
            const PictureListState kept = ReadListFile((work / "state/sortiva/list").string());
            std::printf("list file: %zu pictures, same numbers as the window: %s\n", kept.Items.size(),
                        kept.Items.size() == form.Pictures.Count() &&
                                std::equal(kept.Items.begin(), kept.Items.end(), form.Pictures.Items().begin(),
                                           [](const PictureEntry& a, const PictureEntry& b) {
                                               return a.Number == b.Number && a.Path == b.Path;
                                           })
                            ? "yes"
                            : "NO");
        }
    }
    bool met = true;
    for (const auto& [what, figures] : rows) {
        std::printf("keypad on %d pictures, %s: per press median %.2f ms, worst %.2f ms; longest event-loop gap "
                    "%lld ms\n",
                    kPictures, what, figures.MedianMs, figures.WorstMs, static_cast<long long>(figures.GapMs));
    }
    const Figures& kept = rows.back().second;
    met = kept.GapMs < kLongestGapMs;
    std::printf("target: event-loop gap under %lld ms with the list remembered: %s\n",
                static_cast<long long>(kLongestGapMs), met ? "met" : "MISSED");
    if (argc < 2) {
        fs::remove_all(work);
    }
    return met ? 0 : 1;
}
