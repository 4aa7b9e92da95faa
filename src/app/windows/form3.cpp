// SPDX-License-Identifier: GPL-3.0-or-later
#include "form3.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "text.h"
#include "window_font.h"
#include "window_frame.h"

TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(tr("More EXIF Infos"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(462, 288);
    KeepOuterSize(this);
    UseWindowFont(this);
    move(344, 276);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 8, 441, 193);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The report lines up its values in columns of blanks.
    Memo1->setFont(FixedWidthFont(font().pixelSize() > 0 ? font().pixelSize() : 11));
    // The text is only ever appended to or cut at its start; an undo history
    // would hold every report a second time.
    Memo1->setUndoRedoEnabled(false);

    Button1 = new QPushButton(tr("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(176, 208, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    GrowWithWindow(this, {Memo1});
}

qsizetype TForm3::TextSize() const
{
    // The document counts one paragraph separator after its last line.
    return Memo1->document()->characterCount() - 1;
}

void TForm3::StartReport()
{
    if (openStart_ >= 0) {
        EndReport();
    }
    // An empty text still has one (empty) line, which the first addition
    // fills instead of adding a line after it.
    const QTextDocument* text = Memo1->document();
    openStart_ = text->isEmpty() ? 0 : text->blockCount();
}

void TForm3::AddReportLine(std::string_view text)
{
    QString lines = DisplayText(text);
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo1->appendPlainText(lines);
}

void TForm3::EndReport()
{
    if (openStart_ < 0) {
        return;
    }
    const QTextDocument* text = Memo1->document();
    const int lines = text->isEmpty() ? 0 : text->blockCount() - openStart_;
    openStart_ = -1;
    if (lines > 0) {
        reportBlocks_.push_back(lines);
    }

    while (TextSize() > ReportTextLimit && reportBlocks_.size() > 1) {
        RemoveFirstBlocks(reportBlocks_.front());
        reportBlocks_.pop_front();
    }
    if (TextSize() <= ReportTextLimit || reportBlocks_.empty()) {
        return;
    }
    // One report alone is too long: its first lines go, the last one stays
    // whatever its length.
    qsizetype excess = TextSize() - ReportTextLimit;
    int drop = 0;
    for (QTextBlock block = text->firstBlock(); excess > 0 && block != text->lastBlock(); block = block.next()) {
        excess -= block.length();  // the line with its separator
        ++drop;
    }
    RemoveFirstBlocks(drop);
    reportBlocks_.front() -= drop;
}

void TForm3::RemoveFirstBlocks(int count)
{
    if (count <= 0) {
        return;
    }
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::Start);
    if (!cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, count)) {
        // Every line goes.
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
}

void TForm3::ScrollToFirstLine()
{
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->minimum());
}

void TForm3::Button1Click()
{
    hide();
}
