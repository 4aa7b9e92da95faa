#include "form3.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "text.h"
#include "window_font.h"

TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("More EXIF Infos"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(462, 288);
    UseWindowFont(this);
    move(344, 276);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 8, 441, 193);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(176, 208, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
}

void TForm3::AddReportLine(std::string_view text) {
    QString lines = DisplayText(text);
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo1->appendPlainText(lines);
}

void TForm3::Button1Click() { hide(); }
