// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the README's pictures of the viewers: the preview of the embedded
// thumbnail with the strip and its info tooltip, and the view window. The
// real windows and handlers; only "Open" answers with the given pictures.
// Run under Xvfb (scripts/viewer-screenshots.sh).
#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>

#include "screenshot_session.h"

namespace {

void SelectOnly(TListView& list, const QString& path)
{
    list.clearSelection();
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Item(i)->Caption() == path) {
            list.Item(i)->setSelected(true);
            list.setCurrentItem(list.Item(i));
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s PREVIEW.png VIEW.png PREVIEWED VIEWED PICTURE...\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const QString previewShot = QString::fromLocal8Bit(argv[1]);
    const QString viewShot = QString::fromLocal8Bit(argv[2]);
    const QString previewed = QString::fromLocal8Bit(argv[3]);
    const QString viewed = QString::fromLocal8Bit(argv[4]);
    ScreenshotUi ui(PathArguments(argc, argv, 5));
    TApplicationWindows windows(ui);
    TForm1& main_window = *windows.Form1;
    ShowAndOpen(main_window);
    TThumbView& strip = *windows.Form4->JvThumbView1;
    WaitForStrip(strip);

    // "Preview" ticked and a picture clicked in the list.
    main_window.CheckBox1->setChecked(true);
    SelectOnly(*main_window.ListView1, previewed);
    emit main_window.ListView1->Clicked();

    // A click near the top of the strip's first thumbnail, the pointer
    // resting there.
    const int thumb = 0;
    strip.scrollToTop();
    const QPoint local = strip.visualRect(strip.model()->index(thumb, 0)).topLeft() + QPoint(60, 40);
    const QPoint global = strip.viewport()->mapToGlobal(local);
    QCursor::setPos(global);
    strip.SetSelectedIndex(thumb);
    emit strip.Click();
    Wait(200);
    QHelpEvent rest(QEvent::ToolTip, local, global);
    QApplication::sendEvent(strip.viewport(), &rest);
    Wait(500);
    QRect both = windows.Form4->frameGeometry().united(main_window.frameGeometry());
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->inherits("QTipLabel")) {
            both |= top->frameGeometry();
        }
    }
    both.adjust(-6, -6, 6, 6);
    if (!GrabScreen(both, previewShot)) {
        return 1;
    }

    // The picture before the viewed one shown, numbered 3 on the keypad:
    // the window steps on to the viewed one, its caption saying where.
    SelectOnly(*main_window.ListView1, viewed);
    const int row = main_window.ListView1->SelectedIndices().empty()
                        ? 0
                        : static_cast<int>(main_window.ListView1->SelectedIndices().front());
    main_window.ListView1->clearSelection();
    main_window.ListView1->Item(std::max(0, row - 1))->setSelected(true);
    emit main_window.ListView1->DoubleClicked();
    Wait(1000);
    QKeyEvent three(QEvent::KeyPress, Qt::Key_3, Qt::KeypadModifier, QStringLiteral("3"));
    QApplication::sendEvent(windows.Form2.get(), &three);
    Wait(1000);
    if (!GrabScreen(windows.Form2->frameGeometry(), viewShot)) {
        return 1;
    }
    return 0;
}
