// SPDX-License-Identifier: GPL-3.0-or-later
// What the windows ask of the desktop, through the real windows offscreen:
// message boxes and tooltips with their text as it stands, the view window in
// front after an error, the desktop's viewer that fails, the folder picker's
// starting folder.
#include <functional>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "app_windows.h"
#include "qt_ui_services.h"
#include "text.h"
#include "window_fixture.h"

namespace {

// What a box of the real services showed.
struct ShownBox {
    // Seen is the only sign that a box was caught; the other fields keep these defaults when the
    // timer found no message box.
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    Qt::TextFormat Format = Qt::AutoText;
    QString Caption;
    QString Text;
    bool Seen = false;
};

// Runs show, which opens one modal box, and notes and closes that box.
ShownBox CatchBox(const std::function<void()>& show)
{
    ShownBox seen;
    // The zero-delay timer fires inside the modal box's own event loop, after show() has opened
    // the box, so activeModalWidget() is that box by then.
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Nothing modal, or a modal widget that is not a QMessageBox: seen keeps its defaults with
        // Seen false.
        if (box == nullptr) {
            return;
        }
        seen = {box->icon(), box->textFormat(), box->windowTitle(), box->text(), true};
        // Accepting ends the box's exec, which lets show() and then CatchBox return.
        box->accept();
    });
    show();
    return seen;
}

}  // namespace

class DialogsTest : public QObject, private WindowFixture<> {
    Q_OBJECT

private:
    // Each picture is a copy of the same sample JPEG under its own name in the test folder, made
    // through the fixture's CopyOf.
    QString Picture(const QString& name) { return CopyOf(QStringLiteral("Canon_40D.jpg"), name); }

private slots:
    // Each test function gets fresh windows: QTest runs init before and cleanup after every test
    // slot.
    void init() { QVERIFY(StartWindows()); }
    void cleanup() { StopWindows(); }

    void plainBoxesHaveNoIconAndEveryBoxShowsItsTextAsItStands()
    {
        // The real services, not the fixture's scripted ui_, so a genuine QMessageBox comes up
        // that CatchBox can find.
        QtUiServices real;
        // Tags and an ampersand: in plain text format they must come back as these characters, not
        // as formatting.
        const QString text = QStringLiteral("pic.<b>bold</b> & <i>x</i>");
        const ShownBox plain = CatchBox([&] { real.ShowMessage(form1_, text); });
        QVERIFY(plain.Seen);
        QCOMPARE(plain.Icon, QMessageBox::NoIcon);
        QCOMPARE(plain.Format, Qt::PlainText);
        // ShowMessage is given no caption, so the title is the fixed program name.
        QCOMPARE(plain.Caption, QStringLiteral("Sortiva"));
        QCOMPARE(plain.Text, text);

        // ShowError takes its caption as given and shows the critical icon.
        const ShownBox error = CatchBox([&] { real.ShowError(form1_, QStringLiteral("ERROR"), text); });
        QVERIFY(error.Seen);
        QCOMPARE(error.Icon, QMessageBox::Critical);
        QCOMPARE(error.Format, Qt::PlainText);
        QCOMPARE(error.Caption, QStringLiteral("ERROR"));
        QCOMPARE(error.Text, text);
    }

    void tooltipsShowTheirTextAsItStands_data()
    {
        QTest::addColumn<QString>("text");
        // An entity that is already escaped and a br tag, both of which must survive as literal
        // characters.
        QTest::newRow("markup in a name") << QStringLiteral("pic.<b>bold</b> &amp; <br>");
        // Runs of spaces and empty lines, which rich text rendering would collapse.
        QTest::newRow("blanks and lines") << QStringLiteral("Size   : 1 x 2\n\nPicture Data\nFNumber   : F2.8");
        QTest::newRow("plain") << QStringLiteral("Make / Model : Canon / EOS 40D");
    }
    void tooltipsShowTheirTextAsItStands()
    {
        QFETCH(QString, text);
        // The markup built from text must render back to exactly the same characters before the
        // real tooltip is tried.
        QCOMPARE(RenderedText(PlainTextMarkup(text)), text);

        // The list shows its tooltip through it.
        form1_->show();
        // The tooltip appears over the list's viewport, so the window must be exposed before the
        // help event is sent.
        QVERIFY(QTest::qWaitForWindowExposed(form1_));
        TListView* list = form1_->ListView1;
        list->setToolTip(text);
        const QPoint at = list->viewport()->rect().center();
        // A tooltip request at the viewport's centre, with matching local and global positions, as
        // hovering would send.
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        // Sent to the viewport, where the item view receives help events, so the list's own
        // handling decides what text appears.
        QApplication::sendEvent(list->viewport(), &help);
        // QTRY_ polls, because the tooltip may come up through the event loop rather than at once.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(RenderedText(QToolTip::text()), text);
        // Hidden so the next data row starts with no tooltip up.
        QToolTip::hideText();
    }

    void clearAllEmptiesTheListsTooltip()
    {
        const QString a = Picture(QStringLiteral("a.jpg"));
        Open({a});
        SelectRows({0});
        // The click handler is called directly with the list as sender; it fills the tooltip from
        // the selected picture's data, which includes the checked word.
        form1_->ListView1Click(form1_->ListView1);
        QVERIFY(form1_->ListView1->toolTip().contains(QStringLiteral("Canon")));
        // Deleteall1 is the popup's clear-all entry; triggering it must empty the tooltip as well
        // as the rows.
        form1_->Deleteall1->trigger();
        QCOMPARE(form1_->ListView1->toolTip(), QString());
    }

    void theViewWindowComesToTheFrontAlsoAfterAnError()
    {
        const QString good = Picture(QStringLiteral("a.jpg"));
        // Bytes that are no JPEG, so loading the second picture fails.
        const QString broken = Write(QStringLiteral("b.jpg"), QByteArray("not a picture"));
        Open({good, broken});
        form1_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form1_));
        SelectRows({0, 1});
        // Emitting DoubleClicked directly runs the list's double-click path with both rows
        // selected, without any mouse input.
        emit form1_->ListView1->DoubleClicked();
        // One box, over the view window, which is the active window after it.
        QTRY_VERIFY_WITH_TIMEOUT(!windows_->Form2->Loading(), 20000);
        // ui_ is the fixture's scripted services, which record each box rather than show it.
        QCOMPARE(ui_->Boxes.size(), 1);
        QCOMPARE(ui_->Boxes[0].Kind, ScriptedUi::Box::Kind::Error);
        // The box is owned by the view window, so it comes up over that window rather than over
        // the main one.
        QCOMPARE(ui_->Boxes[0].Owner, windows_->Form2.get());
        QVERIFY(windows_->Form2->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), windows_->Form2.get());
        // The window is at the broken picture, named in its caption and box.
        QCOMPARE(windows_->Form2->windowTitle(), QStringLiteral("View - b.jpg - 2 of 2 - number 1"));
        QVERIFY(ui_->Boxes[0].Text.startsWith(QStringLiteral("b.jpg\nNot a JPEG file")));
        QVERIFY(windows_->Form2->Picture().isNull());

        // Shown again from behind the main window.
        form1_->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), form1_);
        SelectRows({0});
        emit form1_->ListView1->DoubleClicked();
        QTRY_COMPARE(QApplication::activeWindow(), windows_->Form2.get());
        QTRY_VERIFY_WITH_TIMEOUT(!windows_->Form2->Loading(), 20000);
        // Still one box: showing the good picture adds none.
        QCOMPARE(ui_->Boxes.size(), 1);
    }

    void picturesTheDesktopCannotOpenAreListedInOneBox()
    {
        const QString a = Picture(QStringLiteral("a.jpg"));
        const QString b = Picture(QStringLiteral("b.jpg"));
        const QString c = Picture(QStringLiteral("c.jpg"));
        Open({a, b, c});
        SelectRows({0, 1, 2});
        // With nothing marked unopenable, every open succeeds and no box is recorded.
        form1_->Viewpictureexternal1->trigger();
        QVERIFY(ui_->Boxes.isEmpty());

        // a and c are scripted to fail and b to succeed.
        ui_->UnopenableDocuments = QStringList({a, c});
        ui_->OpenedDocuments.clear();
        form1_->Viewpictureexternal1->trigger();
        // Every selected file is still tried, in list order, the failing ones included.
        QCOMPARE(ui_->OpenedDocuments, QStringList({a, b, c}));
        QCOMPARE(ui_->Boxes.size(), 1);
        QCOMPARE(ui_->Boxes[0].Kind, ScriptedUi::Box::Kind::Error);
        const QStringList lines = ui_->Boxes[0].Text.split(QLatin1Char('\n'));
        // The lines after the first name the failing files, a then c, and leave b out.
        QCOMPARE(lines.mid(1), QStringList({a, c}));
    }

    void theFolderPickerStartsWhereTheLastTargetWas()
    {
        // A picture inside a subfolder, so its own folder differs from every start the picker is
        // expected to get.
        const QString a = Write(QStringLiteral("photos/a.jpg"), QByteArray("a"));
        const QString first = dir_->filePath(QStringLiteral("first"));
        const QString second = dir_->filePath(QStringLiteral("second"));
        QVERIFY(QDir().mkpath(first) && QDir().mkpath(second));

        // The first time the user's pictures folder from user-dirs.dirs,
        // without one the home folder; never the pictures' own folder.
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        const QString config = dir_->filePath(QStringLiteral("config"));
        const QString pictures = dir_->filePath(QStringLiteral("Bilder"));
        QVERIFY(QDir().mkpath(config) && QDir().mkpath(pictures));
        // The config home points at an empty folder, so no user-dirs.dirs exists yet.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        // An empty answer cancels this pick.
        ui_->FolderAnswers.push_back(QString());
        form1_->JvXPButton1->click();
        QCOMPARE(ui_->FolderStarts.last(), QDir::homePath());
        Write(QStringLiteral("config/user-dirs.dirs"),
              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"" + QFile::encodeName(pictures) + "\"\n");
        ui_->FolderAnswers.push_back(QString());
        form1_->JvXPButton1->click();
        Open({a});
        ui_->FolderAnswers.push_back(QString());
        form1_->JvXPButton1->click();
        // Both later starts are the configured pictures folder, before and after a picture from
        // photos is listed.
        QCOMPARE(ui_->FolderStarts.mid(1), QStringList({pictures, pictures}));

        // Then the target chosen last; a cancelled picker changes nothing.
        ui_->FolderStarts.clear();
        // first, then a cancel, then second: the cancel must leave first as the start of the next
        // pick.
        for (const QString& answer : {first, QString(), second}) {
            ui_->FolderAnswers.push_back(answer);
            form1_->JvXPButton1->click();
            // The run ends through the event loop; until then Copy stops it.
            QTRY_VERIFY(!form1_->CopyRunning());
        }
        ui_->FolderAnswers.push_back(QString());
        form1_->JvXPButton1->click();
        // The variable is restored before the final compare, so a failing QCOMPARE cannot leave
        // the environment changed.
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
        // Starts of the four picks: pictures before any choice, first after choosing first, still
        // first after the cancel, and second for the last click.
        QCOMPARE(ui_->FolderStarts, QStringList({pictures, first, first, second}));
    }
};

// QTEST_MAIN builds the application and runs every private slot of DialogsTest.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
