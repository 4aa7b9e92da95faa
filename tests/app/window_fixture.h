// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "app_windows.h"
#include "scripted_ui.h"

// A corpus picture's path.
QString CorpusPath(const QString& name);

// Paths made here as the file system's bytes, as the windows take names.
inline std::vector<std::string> PathsAsBytes(const QStringList& paths)
{
    std::vector<std::string> bytes;
    for (const QString& path : paths) {
        bytes.push_back(QFile::encodeName(path).toStdString());
    }
    return bytes;
}

// What sortiva-cli prints for the arguments, as the windows show it: bytes
// as DisplayText makes them, no line end after the last line.
QString CliOutput(const QStringList& args);

// What the program sortiva does when started as from a terminal without a
// display (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM), LANGUAGE set
// to language unless it is empty: its exit code, or -1 when it did not end
// normally within a minute, with what it wrote to out and err.
struct AppRun {
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};
AppRun RunAppWithoutDisplay(const QStringList& args, const QString& language = {});

// Writes bytes to path, folders made as needed; a file that cannot be
// written ends the test program (the test would check nothing).
void WriteTestFile(const QString& path, const QByteArray& bytes);

// A copy of a corpus picture under a file name given as its bytes (which
// need not be UTF-8, as "caf\xE9.jpg"), removed again by those bytes:
// QTemporaryDir removes names by their text, which misses such a name.
// Stops the program when the copy cannot be written.
class BytesNamedCopy {
public:
    BytesNamedCopy(std::string path, const QString& corpusName);
    ~BytesNamedCopy();
    BytesNamedCopy(const BytesNamedCopy&) = delete;
    BytesNamedCopy& operator=(const BytesNamedCopy&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The text a reader sees where Qt shows this markup (a tooltip, say).
QString RenderedText(const QString& markup);

// The mean of the absolute differences of the RGB channels; 255 where the
// sizes differ.
double MeanDifference(const QImage& a, const QImage& b);

// The program's windows for one test function, over scripted dialogs, with
// a temporary folder of its own for the test's files. The windows remember
// no list unless a test asks for it (TForm1::RememberList). A window test derives
// from it beside QObject, calls StartWindows() in init() and StopWindows()
// in cleanup(). MainWindow may be a TForm1 that observes its handlers.
template <class MainWindow = TForm1>
class WindowFixture {
protected:
    // False where the folder could not be made (the windows are not made then).
    bool StartWindows()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid()) {
            return false;
        }
        ui_ = std::make_unique<ScriptedUi>();
        MakeWindows();
        return true;
    }
    // The windows ended and made anew, as when the program starts again; the
    // dialogs and the folder stay.
    void RestartWindows()
    {
        windows_.reset();
        form1_ = nullptr;
        MakeWindows();
    }
    void MakeWindows()
    {
        windows_ = std::make_unique<TApplicationWindows>(*ui_, [this](UiServices& ui) {
            auto form = std::make_unique<MainWindow>(ui);
            form1_ = form.get();
            return form;
        });
    }
    // The windows go before the dialogs they use, the folder last.
    void StopWindows()
    {
        windows_.reset();
        form1_ = nullptr;
        ui_.reset();
        dir_.reset();
    }

    // A file of the test's folder with these bytes.
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir_->filePath(name);
        WriteTestFile(path, bytes);
        return path;
    }
    QString Write(const QString& name, const std::string& bytes) const
    {
        return Write(name, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    // A copy of a corpus picture in the test's folder.
    QString CopyOf(const QString& corpusName, const QString& name) const
    {
        const QString path = dir_->filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!QFile::copy(CorpusPath(corpusName), path)) {
            qFatal("cannot copy %s to %s", qPrintable(corpusName), qPrintable(path));
        }
        return path;
    }

    // Opens the paths through "Open" and its scripted dialog.
    void Open(const QStringList& paths)
    {
        ui_->AnswerOpen(paths);
        QTest::mouseClick(form1_->JvXPButton2, Qt::LeftButton);
    }

    // Leaves exactly these rows (list order) selected.
    void SelectRows(std::initializer_list<int> rows) const
    {
        form1_->ListView1->clearSelection();
        for (int row : rows) {
            form1_->ListView1->Item(row)->setSelected(true);
        }
    }
    // Leaves exactly the items with these paths selected.
    void SelectPaths(const QStringList& paths) const
    {
        TListView* list = form1_->ListView1;
        for (int i = 0; i < list->Count(); ++i) {
            list->Item(i)->setSelected(paths.contains(list->Item(i)->Caption()));
        }
    }

    // The list's paths and number texts, in list order.
    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < form1_->ListView1->Count(); ++i) {
            captions << form1_->ListView1->Item(i)->Caption();
        }
        return captions;
    }
    QStringList Numbers() const
    {
        QStringList numbers;
        for (int i = 0; i < form1_->ListView1->Count(); ++i) {
            numbers << form1_->ListView1->Item(i)->Number();
        }
        return numbers;
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScriptedUi> ui_;
    std::unique_ptr<TApplicationWindows> windows_;
    MainWindow* form1_ = nullptr;
};
