#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The view window "View": one picture, centred, shrunk to fit when larger.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    QLabel* Image1;
    QPushButton* Button1;

    void Button1Click();
};
