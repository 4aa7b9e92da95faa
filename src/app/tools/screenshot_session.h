// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the README's screenshot programs share: the real windows with only
// "Open" answering from the command line, waiting with the event loop
// running, and writing what was grabbed. They run under Xvfb (scripts/).

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>

#include "app_windows.h"
#include "qt_ui_services.h"

// The real dialogs, except that "Open" answers with the given pictures.
class ScreenshotUi : public QtUiServices {
public:
    explicit ScreenshotUi(QStringList pictures) : pictures_(std::move(pictures)) {}
    QStringList GetOpenFileNames(QWidget*, const QStringList&) override { return pictures_; }

private:
    QStringList pictures_;
};

// The program arguments from index first on, as paths.
QStringList PathArguments(int argc, char** argv, int first);

// Runs the event loop for the given time.
void Wait(int milliseconds);

// Shows and activates the main window, lets it settle, then presses "Open".
void ShowAndOpen(TForm1& mainWindow);

// Lets the strip load its thumbnails, for 30 seconds at most.
void WaitForStrip(const TThumbView& strip);

// Writes shot to path; false, with a message on standard error, where the
// grab gave nothing or the file could not be written.
bool SaveShot(const QPixmap& shot, const QString& path);

// Grabs the area of the screen and writes it to path, as SaveShot.
bool GrabScreen(const QRect& area, const QString& path);
