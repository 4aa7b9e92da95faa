// SPDX-License-Identifier: GPL-3.0-or-later
#include "screenshot_session.h"

#include <cstdio>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

QStringList PathArguments(int argc, char** argv, int first)
{
    QStringList paths;
    for (int i = first; i < argc; ++i) {
        paths << QString::fromLocal8Bit(argv[i]);
    }
    return paths;
}

void Wait(int milliseconds)
{
    // A local loop keeps timers, painting and queued events running while waiting, and the single
    // shot quits it.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void ShowAndOpen(TForm1& mainWindow)
{
    mainWindow.show();
    mainWindow.activateWindow();
    // This gives the window time to show; the click runs the real Open handler, which gets its
    // pictures from ScreenshotUi.
    Wait(300);
    mainWindow.JvXPButton2->click();
}

void WaitForStrip(const TThumbView& strip)
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 50 ms; after 30000 ms it gives up silently, so the shot may show thumbnails
    // still loading.
    while (strip.Pending() > 0 && timer.elapsed() < 30000) {
        Wait(50);
    }
}

bool SaveShot(const QPixmap& shot, const QString& path)
{
    if (shot.isNull() || !shot.save(path)) {
        std::fprintf(stderr, "could not grab or write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool GrabScreen(const QRect& area, const QString& path)
{
    // Window id 0 grabs the whole primary screen, cut to the area in screen coordinates.
    return SaveShot(QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()),
                    path);
}
