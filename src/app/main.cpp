// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QStandardPaths>

#include "app_info.h"
#include "app_windows.h"
#include "end_signals.h"
#include "list_file.h"
#include "pending_file.h"
#include "qt_ui_services.h"
#include "single_instance.h"
#include "start_arguments.h"
#include "text.h"
#include "translations.h"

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
    // --help and --version answer without a display, in the user's language:
    // a QCoreApplication, which needs none, carries the translations. Qt's
    // own options (-platform, -style, ...) are unknown here; they are read
    // once more below, after QApplication has taken those out.
    const StartArguments early = ParseStartArguments(ArgumentList(argc, argv));
    if (early.What != StartArguments::Action::Run && (early.What != StartArguments::Action::Error || !HasDisplay())) {
        const QCoreApplication core(argc, argv);
        const AppTranslations translations(AppTranslations::UserLanguages(),
                                           AppTranslations::ProgramFolders(QCoreApplication::applicationDirPath()),
                                           AppTranslations::QtFolder());
        return AnswerArguments(ParseStartArguments(ArgumentList(argc, argv)));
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
    // The windows speak the user's language where a translation is there.
    const AppTranslations translations(AppTranslations::UserLanguages(),
                                       AppTranslations::ProgramFolders(QCoreApplication::applicationDirPath()),
                                       AppTranslations::QtFolder());
    // QApplication took its own options out of argc and argv.
    const StartArguments start = ParseStartArguments(ArgumentList(argc, argv));
    if (const int code = AnswerArguments(start); code >= 0) {
        return code;
    }

    const std::string listPath = DefaultListFilePath();
    if (!listPath.empty()) {
        // The lock and the socket go beside the list where the session has
        // no runtime folder; a folder that cannot be made is told below.
        PrepareListFolder(listPath);
    }
    SingleInstance instance(SingleInstance::RuntimeFolder(PathFromBytes(FolderOf(listPath))));
    const SingleInstance::Role role = instance.Start(start.Names);
    if (role == SingleInstance::Role::HandedOver) {
        return 0;
    }

    QtUiServices ui;
    TApplicationWindows windows(ui);
    TForm1* form1 = windows.Form1.get();
    windows.Form1->show();
    // $XDG_CONFIG_HOME/sortiva/settings.conf (~/.config/... when unset).
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!configFolder.isEmpty()) {
        form1->RememberSettings(configFolder + QStringLiteral("/sortiva/settings.conf"));
    }
    if (role == SingleInstance::Role::First) {
        form1->RememberList(listPath);
        QObject::connect(&instance, &SingleInstance::NamesArrived, form1,
                         [form1](const std::vector<std::string>& names) { form1->AddHandedOverNames(names); });
    } else {
        // Two programs must not write one list: this one keeps none.
        const QString why = instance.Problem() +
                            QCoreApplication::translate("SingleInstance", "\nThis window does not remember its list.");
        std::fprintf(stderr, "sortiva: %s\n", why.toLocal8Bit().constData());
        QMetaObject::invokeMethod(
            form1, [&ui, form1, why] { ui.ShowError(form1, QLatin1String(kProductName), why); }, Qt::QueuedConnection);
    }
    // A logout, a kill or Ctrl+C: the list is written and the program ends
    // as if closed, with the shell's code for the signal.
    EndSignals endSignals(
        [form1](int signal) { form1->EndSession([signal] { QCoreApplication::exit(128 + signal); }); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, form1, [form1] { form1->SaveListNow(); });
    // Once the event loop runs, so that a box about names that added nothing
    // stands over the shown window.
    if (!start.Names.empty()) {
        QMetaObject::invokeMethod(
            form1,
            [form1, &start] {
                form1->AddNames(start.Names);
                form1->SelectFirstIfNone();
            },
            Qt::QueuedConnection);
    }
    return app.exec();
}
