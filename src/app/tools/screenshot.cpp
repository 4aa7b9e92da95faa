// Makes the README's picture of the main window with its strip: the real
// windows, a few pictures opened through the real "Open" handler, grabbed
// from the screen. Run under Xvfb (scripts/screenshot.sh).
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "app_windows.h"
#include "qt_ui_services.h"

namespace {

// The real dialogs, except that "Open" answers with the given pictures.
class ScreenshotUi : public QtUiServices {
public:
    explicit ScreenshotUi(QStringList pictures) : pictures_(std::move(pictures)) {}
    QStringList GetOpenFileNames(QWidget*, const QStringList&) override { return pictures_; }

private:
    QStringList pictures_;
};

void Wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.png PICTURE...\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QStringList pictures;
    for (int i = 2; i < argc; ++i) {
        pictures << QString::fromLocal8Bit(argv[i]);
    }
    ScreenshotUi ui(pictures);
    TApplicationWindows windows(ui);
    TForm1& main_window = *windows.Form1;
    main_window.show();
    main_window.activateWindow();
    Wait(300);
    main_window.JvXPButton2->click();

    QElapsedTimer timer;
    timer.start();
    while (windows.Form4->JvThumbView1->Pending() > 0 && timer.elapsed() < 30000) {
        Wait(50);
    }
    // A few numbers given, two pictures selected, as in use.
    TListView& list = *main_window.ListView1;
    for (int i = 0; i < list.Count(); ++i) {
        list.Item(i)->setSelected(i % 3 == 1);
    }
    main_window.N31Click();
    for (int i = 0; i < list.Count(); ++i) {
        list.Item(i)->setSelected(i % 4 == 2);
    }
    main_window.N51Click();
    list.clearSelection();
    list.Item(std::min(1, list.Count() - 1))->setSelected(true);
    list.setFocus();
    Wait(500);

    const QRect area = windows.Form4->frameGeometry().united(main_window.frameGeometry()).adjusted(-6, -6, 6, 6);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "could not grab or write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
