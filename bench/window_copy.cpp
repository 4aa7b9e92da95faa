// SPDX-License-Identifier: GPL-3.0-or-later
// The main window during a numbered copy with "Compress JPG after copy" of
// 20 pictures of 12 megapixels: the longest time its event loop went without
// running (target: 100 ms), with the run's wall time beside it. The run works
// on its own threads; the window's thread only shows its progress.
//
// Usage: window_copy [WORK_DIR]   (default: a new folder under $TMPDIR or /tmp)
// Exit 0 when the target is met, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>

#include "app_windows.h"
#include "camera_pictures.h"
#include "gap_meter.h"
#include "text.h"
#include "ui_services.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 20;
constexpr qint64 kLongestGapMs = 100;

// The dialogs answered without a user: the folder picker gives the target,
// boxes are printed.
class BenchUi : public UiServices {
public:
    explicit BenchUi(QString target) : target_(std::move(target)) {}
    QStringList GetOpenFileNames(QWidget*, const QStringList&) override { return {}; }
    std::optional<QString> GetExistingDirectory(QWidget*, const QString&, const QString&) override { return target_; }
    void ShowMessage(QWidget*, const QString& text) override { Print(text); }
    void ShowError(QWidget*, const QString&, const QString& text) override { Print(text); }
    void ShowLongMessage(QWidget*, bool, const QString& text, const QString&) override { Print(text); }
    bool OpenDocument(const std::string&) override { return false; }

private:
    static void Print(const QString& text) { std::printf("box: %s\n", qPrintable(text)); }
    QString target_;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);

    const fs::path work = BenchWorkFolder(argc >= 2 ? argv[1] : nullptr, "sortiva-window-copy");
    const fs::path pictures = work / "pictures";
    const fs::path target = work / "target";
    fs::create_directories(pictures);
    fs::remove_all(target);
    fs::create_directories(target);
    std::printf("Preparing %d pictures of %d x %d in %s\n", kPictures, kCameraLongSide, kCameraShortSide,
                pictures.c_str());
    std::vector<std::string> paths;
    for (const fs::path& path : MakeCameraPictures(pictures, kPictures)) {
        paths.push_back(path.string());
    }

    BenchUi ui(DisplayText(target.string()));
    TApplicationWindows windows(ui);
    TForm1& form = *windows.Form1;
    form.show();
    form.AddPictures(paths);
    form.CheckBox2->setChecked(true);

    GapMeter meter;
    QElapsedTimer clock;
    meter.Start();
    clock.start();
    QEventLoop untilEnded;
    QObject::connect(&form, &TForm1::CopyEnded, &untilEnded, &QEventLoop::quit);
    form.JvXPButton1->click();  // starts the run; it ends through the event loop
    if (form.CopyRunning()) {
        untilEnded.exec();
    }
    const qint64 runMs = clock.elapsed();
    const qint64 gapMs = meter.Stop();

    const bool met = gapMs <= kLongestGapMs;
    std::printf("compressed copy of %d x 12 MP from the main window: %.2f s, longest event-loop gap %lld ms "
                "(target <= %lld): %s\n",
                kPictures, runMs / 1000.0, static_cast<long long>(gapMs), static_cast<long long>(kLongestGapMs),
                met ? "met" : "MISSED");
    fs::remove_all(target);
    if (argc < 2) {
        fs::remove_all(work);
    }
    return met ? 0 : 1;
}
