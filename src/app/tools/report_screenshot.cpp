// Makes the README's picture of the report window: the real windows, one
// picture opened through "Open" and reported through "More Exif Infos",
// the report window grabbed as it shows. Run under Xvfb
// (scripts/report-screenshot.sh).
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "app_windows.h"
#include "qt_ui_services.h"

namespace {

// The real dialogs, except that "Open" answers with the given picture.
class ScreenshotUi : public QtUiServices {
public:
    explicit ScreenshotUi(QString picture) : picture_(std::move(picture)) {}
    QStringList GetOpenFileNames(QWidget*, const QStringList&) override { return {picture_}; }

private:
    QString picture_;
};

void Wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.png PICTURE\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    ScreenshotUi ui(QString::fromLocal8Bit(argv[2]));
    TApplicationWindows windows(ui);
    TForm1& main_window = *windows.Form1;
    main_window.show();
    Wait(300);
    main_window.JvXPButton2->click();
    if (main_window.ListView1->Count() != 1) {
        std::fprintf(stderr, "could not open %s\n", argv[2]);
        return 1;
    }
    main_window.ListView1->Item(0)->setSelected(true);
    main_window.MoreExifInfos1->trigger();
    windows.Form3->raise();
    windows.Form3->activateWindow();
    Wait(500);

    const QPixmap shot = windows.Form3->grab();
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "could not grab or write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
