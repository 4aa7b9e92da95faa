#include "form4.h"
#include "window_font.h"

TForm4::TForm4(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("All picture"));
    // Closing the main window ends the program whatever this window does.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Shown beside the main window at its activation; the main window keeps
    // the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setFixedSize(kWidth, kHeight);
    UseWindowFont(this);
    move(62, 140);

    JvThumbView1 = new TThumbView(this);
    JvThumbView1->setObjectName(QStringLiteral("JvThumbView1"));
    JvThumbView1->setGeometry(8, 16, 201, 457);
    JvThumbView1->setFixedSize(201, 457);
}
