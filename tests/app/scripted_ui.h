// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QList>
#include <QString>
#include <QStringList>

#include "ui_services.h"

// Dialogs for the window tests: answers come from a script, and every box
// that would have been shown is recorded instead.
class ScriptedUi : public UiServices {
public:
    struct Box {
        enum class Kind { Message, Error, Question } Kind;
        QString Caption;
        QString Text;
        QWidget* Owner = nullptr;
        QString Details;
    };

    // Answers of the file-open dialog, in order; a function may throw to
    // stand for a dialog that fails. With none left the dialog is cancelled.
    std::deque<std::function<QStringList()>> OpenAnswers;
    std::deque<QString> FolderAnswers;  // an empty text cancels the picker

    QList<QStringList> OpenFilters;  // the filters of every open dialog shown
    QStringList FolderCaptions;
    QStringList FolderStarts;  // the folder each picker opened in
    QList<Box> Boxes;
    QStringList OpenedDocuments;
    std::vector<std::string> OpenedDocumentBytes;  // the same as handed over
    QStringList UnopenableDocuments;  // the desktop reports failure for these
    // Answers of the question boxes, in order (true: Yes); with none left
    // a question is answered No.
    std::deque<bool> QuestionAnswers;

    void AnswerOpen(const QStringList& paths);
    void AnswerOpenCancel();

    QStringList GetOpenFileNames(QWidget* owner, const QStringList& filters) override;
    std::optional<QString> GetExistingDirectory(QWidget* owner, const QString& caption, const QString& start) override;
    void ShowMessage(QWidget* owner, const QString& text) override;
    void ShowError(QWidget* owner, const QString& caption, const QString& text) override;
    void ShowLongMessage(QWidget* owner, bool error, const QString& text, const QString& details) override;
    bool AskYesNo(QWidget* owner, const QString& text) override;
    bool OpenDocument(const std::string& path) override;
};
