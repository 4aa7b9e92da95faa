// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_ui_services.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "app_info.h"

QStringList QtUiServices::GetOpenFileNames(QWidget* owner, const QStringList& filters)
{
    QFileDialog dialog(owner);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty()) {
        dialog.selectNameFilter(filters.first());
    }
    dialog.setSizeGripEnabled(true);
    // Anything but Accepted, such as Escape or the close box, counts as a cancel, and the caller
    // gets an empty list.
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

std::optional<QString> QtUiServices::GetExistingDirectory(QWidget* owner, const QString& caption, const QString& start)
{
    // An empty result is how the dialog reports a cancel, so it becomes nullopt and callers never
    // see an empty folder name.
    const QString folder = QFileDialog::getExistingDirectory(owner, caption, start, QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return folder;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                                            const QString& text, const QString& details)
{
    // The returned pointer owns the box; in each caller below it lives until exec returns and is
    // deleted right after.
    auto box = std::make_unique<QMessageBox>(icon, caption, text, QMessageBox::Ok, owner);
    box->setTextFormat(Qt::PlainText);
    if (!details.isEmpty()) {
        box->setDetailedText(details);
    }
    return box;
}

void QtUiServices::ShowMessage(QWidget* owner, const QString& text)
{
    MakeMessageBox(owner, QMessageBox::NoIcon, QString::fromLatin1(kProductName), text)->exec();
}

void QtUiServices::ShowError(QWidget* owner, const QString& caption, const QString& text)
{
    MakeMessageBox(owner, QMessageBox::Critical, caption, text)->exec();
}

bool QtUiServices::AskYesNo(QWidget* owner, const QString& text)
{
    const std::unique_ptr<QMessageBox> box =
        MakeMessageBox(owner, QMessageBox::Warning, QString::fromLatin1(kProductName), text);
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // No is the default button, so Enter alone declines; only a press on Yes makes this return
    // true.
    box->setDefaultButton(QMessageBox::No);
    return box->exec() == QMessageBox::Yes;
}

void QtUiServices::ShowLongMessage(QWidget* owner, bool error, const QString& text, const QString& details)
{
    // error only chooses the icon: critical, or none as in ShowMessage.
    MakeMessageBox(owner, error ? QMessageBox::Critical : QMessageBox::NoIcon, QString::fromLatin1(kProductName), text,
                   details)
        ->exec();
}

bool QtUiServices::OpenDocument(const std::string& path)
{
    // A URL for the local file: the path is never handed to a shell. Its
    // bytes percent-encoded, so a name that is not UTF-8 reaches the desktop
    // as it is.
    const QByteArray encoded = QByteArray::fromStdString(path).toPercentEncoding("/");
    return QDesktopServices::openUrl(QUrl::fromEncoded(QByteArrayLiteral("file://") + encoded, QUrl::StrictMode));
}
