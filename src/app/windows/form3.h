#pragma once

#include <string_view>

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The report window "More EXIF Infos": the reports appended so far.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QPushButton* Button1;

    // Appends one addition; a text holding CR LF shows as several lines.
    void AddReportLine(std::string_view text);
    void Button1Click();
};
