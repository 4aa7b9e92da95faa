#include "qt_ui_services.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "app_info.h"

QStringList QtUiServices::GetOpenFileNames(QWidget* owner, const QStringList& filters) {
    QFileDialog dialog(owner);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty()) {
        dialog.selectNameFilter(filters.first());
    }
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

std::optional<QString> QtUiServices::GetExistingDirectory(QWidget* owner, const QString& caption) {
    const QString folder = QFileDialog::getExistingDirectory(owner, caption, QString(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return folder;
}

void QtUiServices::ShowMessage(QWidget* owner, const QString& text) {
    QMessageBox::information(owner, QString::fromLatin1(kProductName), text, QMessageBox::Ok);
}

void QtUiServices::ShowError(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox::critical(owner, caption, text, QMessageBox::Ok);
}

void QtUiServices::OpenDocument(const QString& path) {
    // A URL for the local file: the path is never handed to a shell.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
