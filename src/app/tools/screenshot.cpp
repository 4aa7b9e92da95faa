// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the README's picture of the main window with its strip: the real
// windows, a few pictures opened through the real "Open" handler, grabbed
// from the screen. Run under Xvfb (scripts/screenshot.sh).
#include <algorithm>
#include <cstdio>

#include <QApplication>

#include "screenshot_session.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.png PICTURE...\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    ScreenshotUi ui(PathArguments(argc, argv, 2));
    TApplicationWindows windows(ui);
    TForm1& main_window = *windows.Form1;
    ShowAndOpen(main_window);
    WaitForStrip(*windows.Form4->JvThumbView1);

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
    return GrabScreen(area, QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
