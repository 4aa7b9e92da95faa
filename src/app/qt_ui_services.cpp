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

std::optional<QString> QtUiServices::GetExistingDirectory(QWidget* owner, const QString& caption,
                                                          const QString& start) {
    const QString folder = QFileDialog::getExistingDirectory(owner, caption, start, QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return folder;
}

namespace {

// The text as it stands: a file name such as "pic.<b>" is not markup.
void ShowBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void QtUiServices::ShowMessage(QWidget* owner, const QString& text) {
    ShowBox(owner, QMessageBox::NoIcon, QString::fromLatin1(kProductName), text);
}

void QtUiServices::ShowError(QWidget* owner, const QString& caption, const QString& text) {
    ShowBox(owner, QMessageBox::Critical, caption, text);
}

bool QtUiServices::OpenDocument(const QString& path) {
    // A URL for the local file: the path is never handed to a shell.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
