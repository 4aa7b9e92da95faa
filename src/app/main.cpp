// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "app_info.h"
#include "app_windows.h"
#include "list_file.h"
#include "qt_ui_services.h"
#include "start_arguments.h"

namespace {

// Qt ends the process with a core dump when it finds no display; say it in
// one line instead.
bool HasDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0') {
        return true;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Prints what the command line asks to print and returns the exit code;
// -1 when the windows are to start.
int AnswerArguments(const StartArguments& start)
{
    switch (start.What) {
    case StartArguments::Action::Help:
    case StartArguments::Action::Version: std::fputs(start.Text.toLocal8Bit().constData(), stdout); return 0;
    case StartArguments::Action::Error: std::fputs(start.Text.toLocal8Bit().constData(), stderr); return 2;
    case StartArguments::Action::Run: break;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    // --help and --version answer without a display. Qt's own options
    // (-platform, -style, ...) are unknown here; they are read once more below,
    // after QApplication has taken those out.
    const StartArguments early = ParseStartArguments(ArgumentList(argc, argv));
    if (early.What != StartArguments::Action::Error || !HasDisplay()) {
        if (const int code = AnswerArguments(early); code >= 0) {
            return code;
        }
    }
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "sortiva: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                     "start it under a virtual one with: xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(kProductName));
    QApplication::setApplicationVersion(QLatin1String(kProductVersion));
    // Ties the windows to the desktop entry (its icon on Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.sortiva.Sortiva"));
    const StartArguments start = ParseStartArguments(QApplication::arguments());
    if (const int code = AnswerArguments(start); code >= 0) {
        return code;
    }

    QtUiServices ui;
    TApplicationWindows windows(ui);
    windows.Form1->show();
    windows.Form1->RememberList(DefaultListFilePath());
    // Once the event loop runs, so that a box about names that added nothing
    // stands over the shown window.
    if (!start.Names.isEmpty()) {
        QMetaObject::invokeMethod(
            windows.Form1.get(), [&windows, &start] { windows.Form1->AddNames(start.Names); }, Qt::QueuedConnection);
    }
    return app.exec();
}
