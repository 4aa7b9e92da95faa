// SPDX-License-Identifier: GPL-3.0-or-later
#include "guard.h"

#include <exception>

#include <QCoreApplication>
#include <QString>

#include "app_info.h"
#include "text.h"
#include "ui_services.h"

bool RunGuarded(QWidget* owner, UiServices& ui, const std::function<void()>& handler)
{
    QString message;
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        message = ErrorText(error);
    } catch (...) {
        message = QCoreApplication::translate("RunGuarded", "Unknown error");
    }
    // The box is shown outside the catch block, so an error thrown while it
    // is open (by a handler run from its event loop) is a fresh one.
    ui.ShowError(owner, QString::fromLatin1(kProductName), message);
    return false;
}
