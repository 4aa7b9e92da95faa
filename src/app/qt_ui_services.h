#pragma once

#include "ui_services.h"

// The real dialogs: QFileDialog, QMessageBox and QDesktopServices.
class QtUiServices : public UiServices {
public:
    QStringList GetOpenFileNames(QWidget* owner, const QStringList& filters) override;
    std::optional<QString> GetExistingDirectory(QWidget* owner, const QString& caption,
                                                const QString& start) override;
    void ShowMessage(QWidget* owner, const QString& text) override;
    void ShowError(QWidget* owner, const QString& caption, const QString& text) override;
    bool OpenDocument(const QString& path) override;
};
