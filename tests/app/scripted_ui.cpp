// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted_ui.h"

#include "text.h"

// The list is captured by value, so the caller may change or drop its own list afterwards without
// changing this answer; answers are used first in, first out by GetOpenFileNames.
void ScriptedUi::AnswerOpen(const QStringList& paths)
{
    OpenAnswers.push_back([paths] { return paths; });
}

void ScriptedUi::AnswerOpenCancel()
{
    // An empty list is what the caller reads as a cancelled dialog, the same result as when no
    // answer is left.
    OpenAnswers.push_back([] { return QStringList(); });
}

QStringList ScriptedUi::GetOpenFileNames(QWidget* /*owner*/, const QStringList& filters)
{
    // Filters are recorded before any answer is looked up, so a dialog shown with nothing scripted
    // still leaves its filters in OpenFilters.
    OpenFilters << filters;
    if (OpenAnswers.empty()) {
        return {};
    }
    // The answer is copied and popped before it is called, so one that throws is used up too and
    // the next dialog gets the next answer.
    const auto answer = OpenAnswers.front();
    OpenAnswers.pop_front();
    return answer();
}

std::optional<QString> ScriptedUi::GetExistingDirectory(QWidget* /*owner*/, const QString& caption,
                                                        const QString& start)
{
    FolderCaptions << caption;
    FolderStarts << start;
    if (FolderAnswers.empty()) {
        return std::nullopt;
    }
    const QString answer = FolderAnswers.front();
    FolderAnswers.pop_front();
    // An empty text and an empty queue both give nullopt, which the caller takes as a cancelled
    // picker.
    if (answer.isEmpty()) {
        return std::nullopt;
    }
    return answer;
}

void ScriptedUi::ShowMessage(QWidget* owner, const QString& text)
{
    Boxes.append({Box::Kind::Message, QString(), text, owner, QString()});
}

bool ScriptedUi::AskYesNo(QWidget* owner, const QString& text)
{
    Boxes.append({Box::Kind::Question, QString(), text, owner, QString()});
    // The question is recorded first, so an unscripted question still shows in Boxes and is
    // answered No.
    if (QuestionAnswers.empty())
        return false;
    const bool yes = QuestionAnswers.front();
    QuestionAnswers.pop_front();
    return yes;
}

void ScriptedUi::ShowError(QWidget* owner, const QString& caption, const QString& text)
{
    Boxes.append({Box::Kind::Error, caption, text, owner, QString()});
}

void ScriptedUi::ShowLongMessage(QWidget* owner, bool error, const QString& text, const QString& details)
{
    Boxes.append({error ? Box::Kind::Error : Box::Kind::Message, QString(), text, owner, details});
}

bool ScriptedUi::OpenDocument(const std::string& path)
{
    // Both the converted path and the exact bytes are kept; failure is reported only when the
    // converted path is listed in UnopenableDocuments.
    OpenedDocuments << PathFromBytes(path);
    OpenedDocumentBytes.push_back(path);
    return !UnopenableDocuments.contains(PathFromBytes(path));
}
