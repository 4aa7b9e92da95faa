// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the README's picture of the report window: the real windows, one
// picture opened through "Open" and reported through "More Exif Infos",
// the report window grabbed as it shows. Run under Xvfb
// (scripts/report-screenshot.sh).
#include <cstdio>

#include <QAction>
#include <QApplication>

#include "screenshot_session.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.png PICTURE\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    ScreenshotUi ui(PathArguments(argc, argv, 2));
    TApplicationWindows windows(ui);
    TForm1& main_window = *windows.Form1;
    ShowAndOpen(main_window);
    if (main_window.ListView1->Count() != 1) {
        std::fprintf(stderr, "could not open %s\n", argv[2]);
        return 1;
    }
    main_window.ListView1->Item(0)->setSelected(true);
    main_window.MoreExifInfos1->trigger();
    windows.Form3->raise();
    windows.Form3->activateWindow();
    Wait(500);

    return SaveShot(windows.Form3->grab(), QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
