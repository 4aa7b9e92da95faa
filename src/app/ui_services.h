// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include <QString>
#include <QStringList>

class QWidget;

// Everything a window asks of the desktop: file dialogs, the folder picker,
// message boxes and the shell's "open". The windows receive one instance; the
// program passes the Qt one (QtUiServices), the window tests a scripted one
// that answers from a script and records what was shown.
class UiServices {
public:
    virtual ~UiServices() = default;

    // The file-open dialog: several existing files, the given name filters
    // ("*.jpg (*.jpg)"), the first preselected. Returns the chosen paths in
    // the dialog's order; an empty list when the user cancels.
    virtual QStringList GetOpenFileNames(QWidget* owner, const QStringList& filters) = 0;

    // The folder picker with its caption, opened in the folder start; no
    // value when the user cancels.
    virtual std::optional<QString> GetExistingDirectory(QWidget* owner, const QString& caption,
                                                        const QString& start) = 0;

    // Every box shows its texts as plain text, never as markup.

    // A plain message box without an icon and with an OK button.
    virtual void ShowMessage(QWidget* owner, const QString& text) = 0;

    // A message box with the critical icon, the caption and an OK button.
    virtual void ShowError(QWidget* owner, const QString& caption, const QString& text) = 0;

    // A box whose message may be long: text shown in the box, and when
    // details is not empty the whole message in the box's scrollable details
    // area. error gives it the critical icon, otherwise it has none. OK button.
    virtual void ShowLongMessage(QWidget* owner, bool error, const QString& text, const QString& details) = 0;

    // A question box with the warning icon, the text and the buttons Yes and
    // No (No the default); true for Yes.
    virtual bool AskYesNo(QWidget* owner, const QString& text) = 0;

    // Opens the file (its path as the file system's bytes) in the program
    // the desktop associates with it. False when the desktop reports that it
    // could not.
    virtual bool OpenDocument(const std::string& path) = 0;
};
