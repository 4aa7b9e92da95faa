#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "app_info.h"
#include "app_windows.h"
#include "list_file.h"
#include "qt_ui_services.h"

namespace {

// Qt ends the process with a core dump when it finds no display; say it in
// one line instead.
bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0') {
        return true;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

int main(int argc, char** argv) {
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

    QtUiServices ui;
    TApplicationWindows windows(ui);
    windows.Form1->show();
    windows.Form1->RememberList(DefaultListFilePath());
    return app.exec();
}
