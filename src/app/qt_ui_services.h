// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QMessageBox>

#include "ui_services.h"

// The message box every box of the program is: plain text (a file name such
// as "a<b>.jpg" shows as it is), the program's name as caption unless one is
// given, OK, and the details area when details is not empty.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                                            const QString& text, const QString& details = QString());

// The real dialogs: QFileDialog, QMessageBox and QDesktopServices.
class QtUiServices : public UiServices {
public:
    QStringList GetOpenFileNames(QWidget* owner, const QStringList& filters) override;
    std::optional<QString> GetExistingDirectory(QWidget* owner, const QString& caption, const QString& start) override;
    void ShowMessage(QWidget* owner, const QString& text) override;
    void ShowError(QWidget* owner, const QString& caption, const QString& text) override;
    void ShowLongMessage(QWidget* owner, bool error, const QString& text, const QString& details) override;
    bool AskYesNo(QWidget* owner, const QString& text) override;
    bool OpenDocument(const std::string& path) override;
};
