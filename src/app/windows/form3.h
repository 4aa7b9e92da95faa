// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <string_view>

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The report window "More EXIF Infos": the reports appended so far, oldest
// first. The text only grows while the program runs, up to a bound: beyond
// ReportTextLimit characters the oldest whole reports are dropped.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    // About 5 MB of text, counted in characters (the reports are ASCII but
    // for the odd Latin-1 or UTF-8 value), line ends included.
    static constexpr qsizetype kReportTextLimit = 5 * 1024 * 1024;

    explicit TForm3(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QPushButton* Button1;

    // The bound of the text; the window tests lower it.
    qsizetype ReportTextLimit = kReportTextLimit;

    // The additions until EndReport make up one report, which the bound
    // drops as a whole.
    void StartReport();
    // Appends one addition to the current report; a text holding CR LF shows
    // as several lines. Bytes show as UTF-8 where valid, otherwise Latin-1.
    void AddReportLine(std::string_view text);
    // Closes the current report and keeps the text within the bound: the
    // oldest reports go first; a single report longer than the bound loses
    // its first lines.
    void EndReport();
    // Scrolls the text to its first line; the column stays.
    void ScrollToFirstLine();

    // The reports held, and the characters of the text with its line ends.
    int ReportCount() const { return static_cast<int>(reportBlocks_.size()); }
    qsizetype TextSize() const;

    void Button1Click();

private:
    // Removes the first count lines (text blocks) with their line ends.
    void RemoveFirstBlocks(int count);

    // The lines of each report held, oldest first; together they are every
    // line of the text.
    std::deque<int> reportBlocks_;
    // The lines of the text before the open report; -1 while none is open.
    int openStart_ = -1;
};
