// SPDX-License-Identifier: GPL-3.0-or-later
#include <stdexcept>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app_windows.h"
#include "guard.h"
#include "list_order.h"
#include "text.h"
#include "window_fixture.h"

namespace {

// The main window with its list handlers observed: what was selected when
// the click and double-click handlers ran.
class ProbeForm1 : public TForm1 {
public:
    using TForm1::TForm1;

    // One entry per call of ListView1Click: the selection as it stood when the handler ran, before
    // the base class acted on it.
    QList<QStringList> ClickSelections;
    // The sender of each such call, in the same order as ClickSelections.
    QList<QObject*> ClickSenders;
    // How many times ListView1DblClick ran.
    int DoubleClicks = 0;

    // Records first and then calls the base handler, so the recorded selection is the one the
    // handler was given.
    void ListView1Click(QObject* sender) override
    {
        ClickSelections << SelectedPaths();
        ClickSenders << sender;
        TForm1::ListView1Click(sender);
    }
    void ListView1DblClick() override
    {
        ++DoubleClicks;
        TForm1::ListView1DblClick();
    }

    QStringList SelectedPaths() const
    {
        QStringList paths;
        // Captions of the selected items in list order; in these tests each caption is the full
        // path.
        for (const TListItem* item : ListView1->SelectedInListOrder()) {
            paths << item->Caption();
        }
        return paths;
    }
};

// Swallows every activation of the window it watches: a window system
// without a window manager activates no window.
class NoActivation : public QObject {
public:
    // Returning true for WindowActivate filters that event out; every other event passes through.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override { return event->type() == QEvent::WindowActivate; }
};

}  // namespace

class Form1Test : public QObject, private WindowFixture<ProbeForm1> {
    Q_OBJECT

private:
    // A small real picture under the given name in the test's folder.
    QString Picture(const QString& name)
    {
        const QString path = dir_->filePath(name);
        // An existing file is reused, so asking twice for one name yields the same file and no
        // second copy.
        return QFile::exists(path) ? path : CopyOf(QStringLiteral("Canon_40D.jpg"), name);
    }

    // Triggering the action runs its handler as a popup choice would, without opening the menu.
    void PopupEntry(QAction* entry) { entry->trigger(); }
    void ClickHeader(int column)
    {
        // Header clicks need an exposed window, so the window is shown on first use.
        if (!form1_->isVisible()) {
            form1_->show();
            QVERIFY(QTest::qWaitForWindowExposed(form1_));
        }
        QHeaderView* header = form1_->ListView1->header();
        // The middle of the section in viewport coordinates: with column 0 at 450 wide, column 1
        // starts at 450 and, at 50 wide, is clicked at x = 475.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    static QStringList SortedByCaption(QStringList paths)
    {
        // stable_sort keeps equal captions, the same path twice, in their given order;
        // CompareCaptions on the path bytes is the order the list is expected to show.
        std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
            return CompareCaptions(PathBytes(a), PathBytes(b)) < 0;
        });
        return paths;
    }
    static QStringList SortedForStrip(QStringList paths)
    {
        // Sorted with the strip's own comparison, then with duplicates dropped, because the strip
        // holds each path once.
        std::sort(paths.begin(), paths.end(),
                  [](const QString& a, const QString& b) { return CompareStripPaths(PathBytes(a), PathBytes(b)) < 0; });
        paths.removeDuplicates();
        return paths;
    }
    // The view inside the strip window Form4, whose Paths, Count, Pending and states the tests
    // read.
    TThumbView* Strip() const { return windows_->Form4->JvThumbView1; }

private slots:
    void init() { QVERIFY(StartWindows()); }
    void cleanup() { StopWindows(); }

    // Before anything is shown, each window carries its starting title and geometry, and none of
    // the secondary windows is visible.
    void startUpCreatesTheWindowsAndPlacesTheStripAtFirstActivation()
    {
        QCOMPARE(form1_->windowTitle(), QStringLiteral("Sortiva 1.0"));
        QCOMPARE(form1_->size(), QSize(568, 510));
        QCOMPARE(windows_->Form3->windowTitle(), QStringLiteral("More EXIF Infos"));
        QCOMPARE(windows_->Form3->geometry(), QRect(344, 276, 462, 288));
        QCOMPARE(windows_->Form2->windowTitle(), QStringLiteral("View"));
        QCOMPARE(windows_->Form2->size(), QSize(624, 454));
        QCOMPARE(windows_->Form4->windowTitle(), QStringLiteral("All picture"));
        QCOMPARE(windows_->Form4->geometry(), QRect(62, 140, 230, 518));
        // No close button on the strip, and equal minimum and maximum sizes keep its size fixed.
        QVERIFY(!(windows_->Form4->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(windows_->Form4->minimumSize(), windows_->Form4->maximumSize());
        QCOMPARE(form1_->ListView1->headerItem()->text(0), QStringLiteral("Name"));
        QCOMPARE(form1_->ListView1->headerItem()->text(1), QStringLiteral("Number"));
        for (QWidget* secondary :
             {static_cast<QWidget*>(windows_->Form2.get()), static_cast<QWidget*>(windows_->Form3.get()),
              static_cast<QWidget*>(windows_->Form4.get())}) {
            QVERIFY(!secondary->isVisible());
        }

        // The strip comes up beside the main window whatever "View all
        // picture" says.
        form1_->CheckBox3->setChecked(false);
        form1_->move(400, 100);
        form1_->show();
        form1_->activateWindow();
        // The offscreen platform hands activation on to the strip as it is
        // shown, so wait for the strip rather than for an active main window.
        QTRY_VERIFY(windows_->Form4->isVisible());
        // The strip's right side meets the main window's left: x minus the strip's 230 width at
        // the same y, so 400,100 gives 170,100.
        QCOMPARE(windows_->Form4->pos(), QPoint(form1_->x() - 230, form1_->y()));

        // Later activations leave the strip where the user put it.
        windows_->Form4->move(10, 20);
        // A synthetic activation is sent straight to the main window, so the check does not depend
        // on the platform activating anything.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(form1_, &activate);
        // Unchanged, because only the first activation places the strip.
        QCOMPARE(windows_->Form4->pos(), QPoint(10, 20));
    }

    void withoutAnActivationTheStripComesUpOnceAndFlush()
    {
        // Every activation of the main window is swallowed, so the strip has to come up without
        // one.
        NoActivation noActivation;
        form1_->installEventFilter(&noActivation);
        form1_->move(400, 100);
        form1_->show();
        QTRY_VERIFY(windows_->Form4->isVisible());

        // Sizes are outer sizes: where the window system draws a frame, the
        // inner area gives way to it, and the strip's right edge meets the
        // main window's left frame edge.
        QTRY_COMPARE(form1_->frameGeometry().size(), QSize(568, 510));
        QTRY_COMPARE(windows_->Form4->frameGeometry().size(), QSize(230, 518));
        // right() is the last pixel inside the rectangle, so right() + 1 is where the strip ends;
        // flush means this equals the main window's left edge.
        QCOMPARE(windows_->Form4->frameGeometry().right() + 1, form1_->frameGeometry().left());
        QCOMPARE(windows_->Form4->frameGeometry().top(), form1_->frameGeometry().top());
        QCOMPARE(windows_->Form4->minimumSize(), windows_->Form4->maximumSize());
        // The report window: its outer rectangle where it is placed.
        windows_->Form3->show();
        // Form3 is placed by its outer rectangle, frame included.
        QTRY_COMPARE(windows_->Form3->frameGeometry(), QRect(344, 276, 462, 288));

        // The activation that comes late places nothing: the strip stays
        // where the user moved it.
        windows_->Form4->move(10, 20);
        form1_->removeEventFilter(&noActivation);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(form1_, &activate);
        // Waits twice kStripWithoutActivation's count, long enough for a pending timed placement
        // to have run.
        QTest::qWait(2 * TForm1::kStripWithoutActivation.count());
        // Neither the late activation nor the timer moved the strip.
        QCOMPARE(windows_->Form4->pos(), QPoint(10, 20));
    }

    // Each row holds an object name, the geometry expected at the starting size, and the expected
    // text, which is empty for controls without one.
    void controlsSitWhereTheLayoutPutsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Open") << "JvXPButton2" << QRect(32, 8, 73, 21) << "Open";
        QTest::newRow("Preview") << "CheckBox1" << QRect(168, 8, 73, 17) << "Preview";
        QTest::newRow("Compress") << "CheckBox2" << QRect(288, 8, 153, 17) << "Compress JPG after copy";
        QTest::newRow("Copy") << "JvXPButton1" << QRect(472, 8, 73, 21) << "Copy";
        QTest::newRow("View all") << "CheckBox3" << QRect(167, 36, 97, 17) << "View all picture";
        QTest::newRow("list") << "ListView1" << QRect(8, 56, 537, 313) << "";
        QTest::newRow("About") << "JvXPButton3" << QRect(8, 376, 73, 21) << "About";
        QTest::newRow("preview") << "Image1" << QRect(96, 375, 137, 97) << "";
        QTest::newRow("progress") << "ProgressBar1" << QRect(240, 375, 265, 17) << "";
        QTest::newRow("height label") << "Label1" << QRect(249, 407, 93, 13) << "Change Pict. height";
        QTest::newRow("height") << "SpinEdit1" << QRect(347, 405, 55, 22) << "";
        QTest::newRow("width label") << "Label2" << QRect(409, 407, 25, 13) << "width";
        QTest::newRow("width") << "SpinEdit2" << QRect(441, 403, 65, 22) << "";
        // The ampersand marks a mnemonic and is part of the button's text.
        QTest::newRow("Close") << "JvXPButton4" << QRect(288, 440, 73, 21) << "&Close";
    }
    void controlsSitWhereTheLayoutPutsThem()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, caption);
        auto* control = form1_->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        auto* check_box = qobject_cast<QCheckBox*>(control);
        auto* label = qobject_cast<QLabel*>(control);
        // Check boxes and captioned labels may grow wider than planned; every other control must
        // match exactly.
        if (check_box != nullptr || (label != nullptr && !caption.isEmpty())) {
            // A caption wider than its place in the desktop font widens it:
            // check boxes to the right, labels to the left.
            const QRect actual = control->geometry();
            QCOMPARE(actual.top(), place.top());
            QCOMPARE(actual.height(), place.height());
            // Check boxes keep their left edge and grow to the right; labels keep their right edge
            // and grow to the left.
            QCOMPARE(check_box != nullptr ? actual.left() : actual.right(),
                     check_box != nullptr ? place.left() : place.right());
            QVERIFY(actual.width() >= place.width());
            // Wide enough at least for the caption as the current font draws it.
            QVERIFY(actual.width() >= control->sizeHint().width());
        } else {
            QCOMPARE(control->geometry(), place);
        }
        // QAbstractButton covers push buttons and check boxes alike.
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            QCOMPARE(button->text(), caption);
        } else if (label != nullptr && !caption.isEmpty()) {
            QCOMPARE(label->text(), caption);
        }
    }

    void theListGrowsWithTheWindowAndTheControlsKeepToTheNearerEdges()
    {
        // Right and Bottom name the edges a control keeps its distance to; false means it keeps
        // its distance from the left or the top.
        struct Control {
            const char* Name;
            bool Right;   // keeps its distance from the right edge
            bool Bottom;  // from the bottom edge
        };
        const Control controls[] = {
            {"JvXPButton2", false, false}, {"CheckBox1", false, false},  {"CheckBox2", true, false},
            {"JvXPButton1", true, false},  {"CheckBox3", false, false},  {"JvXPButton3", false, true},
            {"Image1", false, true},       {"ProgressBar1", true, true}, {"Label1", true, true},
            {"SpinEdit1", true, true},     {"Label2", true, true},       {"SpinEdit2", true, true},
            {"JvXPButton4", true, true},
        };
        // Geometries before the window is shown or resized, the base that each later size is
        // compared against.
        QHash<QString, QRect> start;
        for (const Control& control : controls) {
            start[control.Name] = form1_->findChild<QWidget*>(control.Name)->geometry();
        }
        const QRect list = form1_->ListView1->geometry();
        QCOMPARE(list, QRect(8, 56, 537, 313));
        form1_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form1_));
        // The frame, where there is one, is taken from the window's size;
        // the controls stay where they are.
        QCOMPARE(form1_->ListView1->geometry(), list);
        // The size after showing is the reference, and changes are measured from it rather than
        // from the drawn outer size.
        const QSize inner = form1_->size();
        // Larger, then smaller, then back; 500 by 400 is below the minimum, so change comes from
        // the size actually reached and the shrink is clamped.
        for (const QSize size : {QSize(1200, 900), QSize(500, 400), inner}) {
            form1_->resize(size);
            const QSize change = form1_->size() - inner;
            // The list keeps its top-left and grows by the whole change, in both directions.
            QCOMPARE(form1_->ListView1->geometry(), QRect(list.topLeft(), list.size() + change));
            // The paths get the room.
            QCOMPARE(form1_->ListView1->columnWidth(0), 450 + change.width());
            QCOMPARE(form1_->ListView1->columnWidth(1), 50);
            for (const Control& control : controls) {
                // Each control moves by the change only along the edges it keeps its distance to,
                // and its size stays the same.
                QCOMPARE(form1_->findChild<QWidget*>(control.Name)->geometry(),
                         start[control.Name].translated(control.Right ? change.width() : 0,
                                                        control.Bottom ? change.height() : 0));
            }
        }
    }

    void noWindowGetsSmallerThanItsDrawnSize()
    {
        struct Window {
            QWidget* Widget;
            QSize Drawn;  // outer size
        };
        // Drawn is the outer size including any frame, the size each window starts at and may not
        // go below.
        const Window windows[] = {{form1_, QSize(568, 510)},
                                  {windows_->Form2.get(), QSize(624, 454)},
                                  {windows_->Form3.get(), QSize(462, 288)}};
        for (const Window& window : windows) {
            window.Widget->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.Widget));
            QTRY_COMPARE(window.Widget->frameGeometry().size(), window.Drawn);
            // Asked for less than its drawn size, the window stays at that size.
            window.Widget->resize(300, 200);
            QTRY_COMPARE(window.Widget->frameGeometry().size(), window.Drawn);
            // At the smallest size every control has a place of its own.
            const QList<QWidget*> controls =
                window.Widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
            for (int i = 0; i < controls.size(); ++i) {
                for (int j = i + 1; j < controls.size(); ++j) {
                    // Child windows are placed on their own and are skipped.
                    if (controls[i]->isWindow() || controls[j]->isWindow()) {
                        continue;
                    }
                    QVERIFY2(
                        !controls[i]->geometry().intersects(controls[j]->geometry()),
                        qPrintable(controls[i]->objectName() + QStringLiteral(" on ") + controls[j]->objectName()));
                }
                // Each control lies inside the window's rectangle unless it is a window of its
                // own.
                QVERIFY(window.Widget->rect().contains(controls[i]->geometry()) || controls[i]->isWindow());
            }
            // Larger it grows as before.
            window.Widget->resize(window.Widget->size() + QSize(40, 30));
            QTRY_COMPARE(window.Widget->frameGeometry().size(), window.Drawn + QSize(40, 30));
        }
    }

    void controlsStartInTheirSettingsAndTabOrder()
    {
        QVERIFY(!form1_->CheckBox1->isChecked());
        QVERIFY(!form1_->CheckBox2->isChecked());
        QVERIFY(form1_->CheckBox3->isChecked());
        QVERIFY(form1_->ProgressBar1->isHidden());
        QVERIFY(!form1_->SpinEdit1->isEnabled());
        QVERIFY(!form1_->SpinEdit2->isEnabled());
        QCOMPARE(form1_->SpinEdit1->value(), 0);
        // No limits are set on this field: it accepts the whole int range.
        QCOMPARE(form1_->SpinEdit1->minimum(), INT_MIN);
        QCOMPARE(form1_->SpinEdit1->maximum(), INT_MAX);
        QCOMPARE(form1_->ListView1->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(form1_->ListView1->editTriggers(), QAbstractItemView::NoEditTriggers);

        // The expected tab order; each step follows the focus chain from one control to the next.
        const QList<QWidget*> order = {form1_->ListView1,   form1_->JvXPButton1, form1_->JvXPButton2, form1_->CheckBox1,
                                       form1_->CheckBox2,   form1_->SpinEdit1,   form1_->SpinEdit2,   form1_->CheckBox3,
                                       form1_->JvXPButton3, form1_->JvXPButton4};
        for (int i = 0; i + 1 < order.size(); ++i) {
            QWidget* next = order[i]->nextInFocusChain();
            // Skip what takes no focus and the inner editor of a spin field.
            while (next != order[i + 1] && (next->focusPolicy() == Qt::NoFocus || order[i]->isAncestorOf(next))) {
                next = next->nextInFocusChain();
            }
            QCOMPARE(next, order[i + 1]);
        }

        QStringList entries;
        for (const QAction* entry : form1_->PopupMenu1->actions()) {
            // Separators are written as "-" so that the list follows the menu's layout.
            entries << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
        }
        // The last entries, switches of the copy, are Sortiva's own.
        QCOMPARE(entries,
                 QStringList({"Clear all", "Clear selected only", "-", "Note", "-", "EXIF-Info", "More Exif Infos", "-",
                              "View picture external", "-", "Copy RAW and sidecar files too",
                              "Stretch scaled copies to the exact size"}));
        QStringList numbers;
        // The Note submenu has one entry per number, 1 to 6.
        for (const QAction* entry : form1_->Note2->actions()) {
            numbers << entry->text();
        }
        QCOMPARE(numbers, QStringList({"1", "2", "3", "4", "5", "6"}));
    }

    void openListsEveryPathSortedWithNumberOneAndDuplicates()
    {
        const QString a = Picture("a.jpg");
        const QString b = Picture("B.jpg");
        const QString c = Picture("c.jpg");
        // a appears twice: a duplicate path stays in the list as a row of its own.
        Open({c, a, b, a});
        // One open dialog, with a JPEG filter first and an all-files filter second.
        QCOMPARE(ui_->OpenFilters, QList<QStringList>({{"*.jpg (*.jpg)", "All files (*)"}}));
        // Listed in caption order, whatever order the dialog returned the files in.
        QCOMPARE(Captions(), SortedByCaption({c, a, b, a}));
        QCOMPARE(Numbers(), QStringList({"1", "1", "1", "1"}));
        // The strip shows each path once, in its own order.
        QCOMPARE(Strip()->Paths(), SortedForStrip({a, b, c}));

        // A second Open of a listed file adds it again with "1".
        SelectRows({0, 1, 2, 3});
        PopupEntry(form1_->N41);
        Open({b});
        QCOMPARE(Captions(), SortedByCaption({c, a, b, a, b}));
        // Only the newly added b carries 1; the rows numbered before keep their numbers.
        QCOMPARE(Numbers().count(QStringLiteral("1")), 1);
        // The strip shows only what the last Open added.
        QCOMPARE(Strip()->Paths(), QStringList({b}));
    }

    void pathsDifferingInCaseAreTwoItemsInAFixedOrder()
    {
        const QString lower = Picture("img.jpg");
        const QString upper = Picture("IMG.jpg");
        Open({lower, upper});
        // The order recorded with the lower-case name opened first.
        const QStringList first = Captions();
        QCOMPARE(first, SortedByCaption({lower, upper}));
        Deleteall();
        Open({upper, lower});
        // Opening the two in reverse gives the same order, because the order comes from the
        // captions and not from the input.
        QCOMPARE(Captions(), first);
        // The strip keeps both, since the two paths differ in case.
        QCOMPARE(Strip()->Count(), 2);
    }

    void cancelChangesNothingAndConfirmEmptiesTheStrip()
    {
        const QString a = Picture("a.jpg");
        const QString b = Picture("b.jpg");
        Open({a});
        // The next open dialog is scripted to be cancelled.
        ui_->AnswerOpenCancel();
        // A real click on the Open button runs the open that is cancelled.
        QTest::mouseClick(form1_->JvXPButton2, Qt::LeftButton);
        QCOMPARE(Captions(), QStringList({a}));
        QCOMPARE(Strip()->Paths(), QStringList({a}));

        // With the strip unticked, a further Open still adds to the list but leaves the strip
        // empty.
        form1_->CheckBox3->setChecked(false);
        Open({b});
        QCOMPARE(Captions(), QStringList({a, b}));
        QCOMPARE(Strip()->Count(), 0);
    }

    void keypadAndPopupNumberTheSelection()
    {
        Open({Picture("a.jpg"), Picture("b.jpg"), Picture("c.jpg")});
        form1_->ListView1->setFocus();
        SelectRows({0, 2});
        // Keypad 3 numbers rows 0 and 2; the keypad modifier is what makes the key count.
        QTest::keyClick(form1_->ListView1, Qt::Key_3, Qt::KeypadModifier);
        QCOMPARE(Numbers(), QStringList({"3", "1", "3"}));

        // The digits of the main keyboard number nothing.
        QTest::keyClick(form1_->ListView1, Qt::Key_5);
        QCOMPARE(Numbers(), QStringList({"3", "1", "3"}));

        // Rows 1 and 2 are numbered through the popup's N61 entry, so row 2 changes from 3 to 6.
        SelectRows({1, 2});
        PopupEntry(form1_->N61);
        QCOMPARE(Numbers(), QStringList({"3", "6", "6"}));

        // Numbering does not re-sort.
        form1_->ListView1->clearSelection();
        PopupEntry(form1_->N21);
        QCOMPARE(Numbers(), QStringList({"3", "6", "6"}));
    }

    void arrowsAndEnterReachTheHandlersBeforeTheSelectionMoves()
    {
        const QString a = Picture("a.jpg");
        const QString b = Picture("b.jpg");
        const QString c = Picture("c.jpg");
        Open({a, b, c});
        form1_->ListView1->setFocus();
        // Row 0 is made current and selected, the starting point for the arrow keys.
        form1_->ListView1->setCurrentItem(form1_->ListView1->Item(0));
        // The click handler sees the selection before Down moves it, {a}, and afterwards b is
        // selected.
        QTest::keyClick(form1_->ListView1, Qt::Key_Down);
        QCOMPARE(form1_->ClickSelections, QList<QStringList>({{a}}));
        QCOMPARE(form1_->ClickSenders, QList<QObject*>({form1_->ListView1}));
        QCOMPARE(form1_->SelectedPaths(), QStringList({b}));

        QTest::keyClick(form1_->ListView1, Qt::Key_Up);
        // In the same way, Up reports b before the selection moves back to a.
        QCOMPARE(form1_->ClickSelections.last(), QStringList({b}));
        QCOMPARE(form1_->SelectedPaths(), QStringList({a}));

        // Return counts as a double click and opens the view window.
        QTest::keyClick(form1_->ListView1, Qt::Key_Return);
        QCOMPARE(form1_->DoubleClicks, 1);
        QVERIFY(windows_->Form2->isVisible());
    }

    void aClickAfterADoubleClickWhoseReleaseABoxTookActsNormally()
    {
        const QString a = Picture("a.jpg");
        const QString b = Picture("b.jpg");
        Open({a, b});
        form1_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form1_));
        TListView* list = form1_->ListView1;
        // The double click opens a box; while it is up the button comes
        // back up over the box, so the list sees press, release, press,
        // double click, and no second release.
        connect(list, &TListView::DoubleClicked, this,
                [this] { ui_->ShowError(form1_, QStringLiteral("Sortiva"), QStringLiteral("a box")); });
        // Item centres in viewport coordinates, where the mouse events are sent.
        const QPoint first = list->visualItemRect(list->Item(0)).center();
        const QPoint second = list->visualItemRect(list->Item(1)).center();
        // A click and then a double click on row 0: one click is recorded with a selected, and the
        // double click opens one box.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
        QCOMPARE(form1_->DoubleClicks, 1);
        QCOMPARE(ui_->Boxes.size(), 1);
        QCOMPARE(form1_->ClickSelections, QList<QStringList>({{a}}));

        // The next click is a click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second, 500);
        QCOMPARE(form1_->ClickSelections, QList<QStringList>({{a}, {b}}));
        // A double click whose release comes to the list is still one click.
        disconnect(list, &TListView::DoubleClicked, this, nullptr);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second, 500);
        // The extra release ends the double click without counting as a click.
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(form1_->DoubleClicks, 2);
        // Still two clicks: neither the double click nor its release added one.
        QCOMPARE(form1_->ClickSelections.size(), 2);
    }

    void columnSortTogglesPerColumnAndSurvivesClearAll()
    {
        const QString a = Picture("a.jpg");
        const QString b = Picture("b.jpg");
        const QString c = Picture("c.jpg");
        Open({a, b, c});
        // a, b and c get the numbers 5, 2 and 3.
        SelectRows({0});
        PopupEntry(form1_->N51);
        SelectRows({1});
        PopupEntry(form1_->N21);
        SelectRows({2});
        PopupEntry(form1_->N31);

        // First click on Number sorts ascending, 2, 3, 5; the second click reverses it.
        ClickHeader(1);
        QCOMPARE(Numbers(), QStringList({"2", "3", "5"}));
        ClickHeader(1);
        QCOMPARE(Numbers(), QStringList({"5", "3", "2"}));
        ClickHeader(0);  // its own first click: ascending
        QCOMPARE(Captions(), QStringList({a, b, c}));

        // Clear all empties the list and the strip but keeps each column's sort direction for its
        // next header click.
        PopupEntry(form1_->Deleteall1);
        QCOMPARE(form1_->ListView1->Count(), 0);
        QCOMPARE(Strip()->Count(), 0);
        Open({b, a, c});
        // Freshly opened files are listed in path order, not in the remembered column order.
        QCOMPARE(Captions(), QStringList({a, b, c}));
        ClickHeader(0);  // second click on "Name", across "Clear all": descending
        QCOMPARE(Captions(), QStringList({c, b, a}));
        SelectRows({0});
        PopupEntry(form1_->N21);
        ClickHeader(1);  // third click on "Number": ascending, equal numbers keep their order
        // b and a both carry 1 and keep their descending-name order b, a; c with 2 comes last.
        QCOMPARE(Captions(), QStringList({b, a, c}));
        QCOMPARE(Numbers(), QStringList({"1", "1", "2"}));
    }

    void openingAfterAColumnSortRestoresPathOrder()
    {
        const QString a = Picture("a.jpg");
        const QString b = Picture("b.jpg");
        const QString c = Picture("c.jpg");
        const QString d = Picture("d.jpg");
        Open({a, b, c});
        SelectRows({0});
        PopupEntry(form1_->N61);
        // Sorted by Number: b and c with 1 come before a with 6.
        ClickHeader(1);
        QCOMPARE(Captions(), QStringList({b, c, a}));
        // A new Open sorts the whole list by path again and drops the column order.
        Open({d});
        QCOMPARE(Captions(), QStringList({a, b, c, d}));
        QCOMPARE(Numbers(), QStringList({"6", "1", "1", "1"}));
    }

    void clearSelectedOnlyDeselectsAndRefillsTheStrip()
    {
        const QString a = Picture("a.jpg");
        const QString b = Picture("b.jpg");
        const QString c = Picture("c.jpg");
        Open({a, b});
        // After two Opens the strip shows only the latest, c.
        Open({c});
        QCOMPARE(Strip()->Paths(), QStringList({c}));
        SelectRows({0, 2});
        // Clear selected only removes no rows: it deselects them and fills the strip with every
        // listed path.
        PopupEntry(form1_->Clearselectedonly1);
        QVERIFY(form1_->ListView1->SelectedInListOrder().empty());
        QCOMPARE(form1_->ListView1->Count(), 3);
        QVERIFY(windows_->Form4->isVisible());
        QCOMPARE(Strip()->Paths(), QStringList({a, b, c}));

        // Nothing selected: the strip is still refilled.
        Open({c});
        QCOMPARE(Strip()->Paths(), QStringList({c}));
        QVERIFY(form1_->ListView1->SelectedInListOrder().empty());
        PopupEntry(form1_->Clearselectedonly1);
        QCOMPARE(Strip()->Paths(), QStringList({a, b, c}));

        // Not while the strip is unticked.
        Open({c});
        // With the strip unticked, the entry leaves the strip as the last Open left it.
        form1_->CheckBox3->setChecked(false);
        PopupEntry(form1_->Clearselectedonly1);
        QCOMPARE(Strip()->Paths(), QStringList({c}));
    }

    void viewAllPictureHidesAndRefillsTheStripBesideTheMainWindow()
    {
        const QString a = Picture("a.jpg");
        const QString b = Picture("B.jpg");
        Open({b});
        // Two Opens leave only a in the strip before the toggle.
        Open({a});
        form1_->move(300, 50);
        // Real clicks, so the checkbox's own toggle handling runs.
        QTest::mouseClick(form1_->CheckBox3, Qt::LeftButton);
        QVERIFY(!form1_->CheckBox3->isChecked());
        QVERIFY(!windows_->Form4->isVisible());
        QTest::mouseClick(form1_->CheckBox3, Qt::LeftButton);
        QVERIFY(windows_->Form4->isVisible());
        // Shown again beside the main window: at 300,50 that is 70,50.
        QCOMPARE(windows_->Form4->pos(), QPoint(form1_->x() - 230, form1_->y()));
        // Filled with every listed path, not only the last Open's.
        QCOMPARE(Strip()->Paths(), SortedForStrip({a, b}));
    }

    void theStripComesBackNormalWhateverTheWindowManagerDid()
    {
        TForm4& strip = *windows_->Form4;
        // A utility window: managers give it no minimise or maximise button.
        QCOMPARE(strip.windowType(), Qt::Tool);
        form1_->show();
        QTRY_VERIFY(strip.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        // Minimised by a window manager, then ticked off and on.
        strip.setWindowState(Qt::WindowMinimized);
        QTest::mouseClick(form1_->CheckBox3, Qt::LeftButton);
        QVERIFY(!strip.isVisible());
        QTest::mouseClick(form1_->CheckBox3, Qt::LeftButton);
        QVERIFY(strip.isVisible());
        // Shown again in the normal state and placed beside the main window.
        QCOMPARE(strip.windowState(), Qt::WindowNoState);
        QCOMPARE(strip.pos(), QPoint(form1_->x() - 230, form1_->y()));
        // Minimised while ticked: "Clear selected only" brings it back where
        // the user put it.
        strip.move(20, 30);
        strip.setWindowState(Qt::WindowMinimized);
        // The entry restores the normal state but does not place the strip again, so it stays at
        // 20,30.
        PopupEntry(form1_->Clearselectedonly1);
        QCOMPARE(strip.windowState(), Qt::WindowNoState);
        QVERIFY(strip.isVisible());
        QCOMPARE(strip.pos(), QPoint(20, 30));
    }

    void anEscapingErrorShowsOneBoxAndTheProgramCarriesOn()
    {
        const QString a = Picture("a.jpg");
        // The open dialog's answer throws, so the exception leaves the Open handler.
        ui_->OpenAnswers.push_back([]() -> QStringList { throw std::runtime_error("The disk went away"); });
        QTest::mouseClick(form1_->JvXPButton2, Qt::LeftButton);
        // Caught, and turned into one error box whose text is the exception's message.
        QCOMPARE(ui_->Boxes.size(), 1);
        QCOMPARE(ui_->Boxes[0].Kind, ScriptedUi::Box::Kind::Error);
        QCOMPARE(ui_->Boxes[0].Caption, QStringLiteral("Sortiva"));
        QCOMPARE(ui_->Boxes[0].Text, QStringLiteral("The disk went away"));
        // Nothing was added to the list.
        QCOMPARE(form1_->ListView1->Count(), 0);

        // The next Open works and adds no box.
        Open({a});
        QCOMPARE(Captions(), QStringList({a}));
        QCOMPARE(ui_->Boxes.size(), 1);

        // Anything thrown, and messages in Latin-1 as well as UTF-8.
        QVERIFY(!RunGuarded(form1_, *ui_, [] { throw 42; }));
        QCOMPARE(ui_->Boxes.last().Text, QStringLiteral("Unknown error"));
        // \xFC on its own is not valid UTF-8, so the message is read as Latin-1 and the box shows
        // U+00FC.
        QVERIFY(!RunGuarded(form1_, *ui_, [] { throw std::runtime_error("f\xFCr"); }));
        QCOMPARE(ui_->Boxes.last().Text, QStringLiteral("f\u00FCr"));
        // A call that throws nothing returns true and adds no box, which leaves three boxes in
        // all.
        QVERIFY(RunGuarded(form1_, *ui_, [] {}));
        QCOMPARE(ui_->Boxes.size(), 3);
    }

    void aboutCloseAndExternalViewer()
    {
        // About shows a plain message box whose text starts with the program's name and version.
        QTest::mouseClick(form1_->JvXPButton3, Qt::LeftButton);
        QCOMPARE(ui_->Boxes.size(), 1);
        QCOMPARE(ui_->Boxes[0].Kind, ScriptedUi::Box::Kind::Message);
        QVERIFY(ui_->Boxes[0].Text.startsWith(QStringLiteral("Sortiva 1.0")));

        const QString a = Picture("a.jpg");
        const QString b = Picture("b.jpg");
        const QString c = Picture("c.jpg");
        Open({c, b, a});
        // Selected rows 2 and 0 are opened in list order: a in row 0 before c in row 2.
        SelectRows({2, 0});
        PopupEntry(form1_->Viewpictureexternal1);
        QCOMPARE(ui_->OpenedDocuments, QStringList({a, c}));

        form1_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form1_));
        // Close hides the main window.
        QTest::mouseClick(form1_->JvXPButton4, Qt::LeftButton);
        QVERIFY(!form1_->isVisible());
    }

    void aFileThatCannotBeShownKeepsItsItemAndGetsAPlaceholder()
    {
        const QString good = Picture("good.jpg");
        const QString broken = dir_->filePath(QStringLiteral("broken.jpg"));
        // Written directly as bytes that no JPEG decoder accepts.
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        Open({broken, good});
        // The broken file stays listed, in path order before good.
        QCOMPARE(Captions(), QStringList({broken, good}));
        // Waits until the strip has no pictures pending.
        QTRY_COMPARE(Strip()->Pending(), 0);
        // The broken file's entry is marked Failed and the good one Shown.
        QCOMPARE(Strip()->StateAt(0), TThumbView::TThumbState::Failed);
        QCOMPARE(Strip()->StateAt(1), TThumbView::TThumbState::Shown);
    }

private:
    // Clear all, through the popup entry.
    void Deleteall() { PopupEntry(form1_->Deleteall1); }
};

// QTEST_MAIN runs every private slot, with init and cleanup around each one.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
