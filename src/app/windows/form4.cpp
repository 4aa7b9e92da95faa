// SPDX-License-Identifier: GPL-3.0-or-later
#include "form4.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QToolTip>

#include "window_font.h"
#include "window_frame.h"
#include "window_hints.h"

// A utility window (Qt::Tool) with its caption and no title-bar buttons:
// managers give such a window neither minimise nor maximise; the Motif hints
// ask for no close button either.
TForm4::TForm4(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(tr("All picture"));
    // Closing the main window ends the program whatever this window does.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Shown beside the main window at its activation; the main window keeps
    // the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setFixedSize(kWidth, kHeight);
    KeepOuterSize(this);
    AskForNoTitleBarButtons(this);
    UseWindowFont(this);
    move(62, 140);

    JvThumbView1 = new TThumbView(this);
    JvThumbView1->setObjectName(QStringLiteral("JvThumbView1"));
    JvThumbView1->setGeometry(8, 16, 201, 457);
    JvThumbView1->setFixedSize(201, 457);
    JvThumbView1->installEventFilter(this);
}

void TForm4::ShowNormal()
{
    // Shown again, a window the manager had minimised would come back
    // minimised: Qt maps it in the state it last knew.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    show();
    raise();
}

void TForm4::JvThumbView1Click(QObject* /*sender*/)
{
    HintAnchorY = QCursor::pos().y();
    JvThumbView1->SetShowHint(true);
    if (JvThumbView1->SelectedIndex() < 0) {
        JvThumbView1->SetShowHint(false);
    }
    const std::string path = JvThumbView1->SelectedPath().value_or(std::string());
    if (ShowStripInfo) {
        ShowStripInfo(path);
    }
    if (!path.empty() && SelectInList) {
        SelectInList(path);
    }
    JvThumbView1->SetSelectedIndex(-1);
}

void TForm4::JvThumbView1MouseMove()
{
    if (!JvThumbView1->ShowHint()) {
        return;
    }
    // In 64 bits: the anchor plus or minus the band must not overflow.
    const int64_t y = QCursor::pos().y();
    const int64_t anchor = HintAnchorY;
    if (y > anchor + kHintBand || y < anchor - kHintBand) {
        JvThumbView1->SetShowHint(false);
        QToolTip::hideText();
    }
}

void TForm4::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && Closed) {
        Closed();
    }
}

bool TForm4::eventFilter(QObject* watched, QEvent* event)
{
    // The arrow keys, Home and End move the selection by the selected
    // thumbnail, not by the list's current item, which a click leaves behind:
    // after a click has cleared the selection, any of them starts again at
    // the first thumbnail (Home and End where they say). One column, so Left
    // and Right step as Up and Down do.
    if (watched != JvThumbView1 || event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return QWidget::eventFilter(watched, event);
    }
    // The keypad numbers the list's selection, as in the list.
    if (key->key() >= Qt::Key_1 && key->key() <= Qt::Key_6 && (key->modifiers() & Qt::KeypadModifier)) {
        if (NumberSelected) {
            NumberSelected(QString::number(key->key() - Qt::Key_0));
        }
        return true;
    }
    const int count = JvThumbView1->Count();
    const int selected = JvThumbView1->SelectedIndex();
    int next = 0;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left: next = selected < 0 ? 0 : selected - 1; break;
    case Qt::Key_Down:
    case Qt::Key_Right: next = selected < 0 ? 0 : selected + 1; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = count - 1; break;
    default: return QWidget::eventFilter(watched, event);
    }
    if (count > 0) {
        next = std::clamp(next, 0, count - 1);
        JvThumbView1->SetSelectedIndex(next);
        JvThumbView1->ScrollToRow(next);
    }
    return true;
}
