// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTest>
#include <QThread>

#include "list_file.h"
#include "text.h"
#include "window_fixture.h"
#include "windows/form2.h"

// Undo and redo in the windows, and the list kept across a restart.
class ListMemoryTest : public QObject, private WindowFixture<> {
    Q_OBJECT

private:
    // Returns the path of a picture under dir_, reusing the file if it is already there and
    // otherwise making it with CopyOf from the one sample JPEG, so a second call with the same
    // name gives the same file without copying again.
    QString Picture(const QString& name)
    {
        const QString path = dir_->filePath(name);
        return QFile::exists(path) ? path : CopyOf(QStringLiteral("Canon_40D.jpg"), name);
    }
    // The list as "name:number" in list order.
    QStringList Shown() const
    {
        // Drops the folder from each caption, so "card/a.jpg" is compared as "a.jpg:3"; rows are
        // read in view order, so sorting shows up in the result.
        QStringList shown;
        for (int i = 0; i < form1_->ListView1->Count(); ++i) {
            const TListItem* item = form1_->ListView1->Item(i);
            shown << QFileInfo(item->Caption()).fileName() + ":" + item->Number();
        }
        return shown;
    }
    QStringList Strip() const
    {
        // The strip's pictures by file name, in the order the thumbnail view holds them.
        QStringList names;
        for (const QString& path : windows_->Form4->JvThumbView1->Paths()) {
            names << QFileInfo(path).fileName();
        }
        return names;
    }
    void SelectRows(std::initializer_list<int> rows) const
    {
        // Clears first, so the selection is exactly the given rows and not added to what was
        // selected before.
        form1_->ListView1->clearSelection();
        for (int row : rows) {
            form1_->ListView1->Item(row)->setSelected(true);
        }
    }
    // The same path on every call, so windows after RestartWindows read the file the previous ones
    // wrote.
    std::string ListFile() const { return PathBytes(dir_->filePath(QStringLiteral("state/sortiva/list"))); }
    // Triggers the same actions the menu and shortcuts use, so each call is one undo or redo step.
    void Undo() { form1_->UndoAction->trigger(); }
    void Redo() { form1_->RedoAction->trigger(); }

private slots:
    // Each slot gets windows from StartWindows and stops them after, so no list or history carries
    // from one slot to the next.
    void init() { QVERIFY(StartWindows()); }
    void cleanup() { StopWindows(); }

    void numbersComeBackAfterARestartAndClearAllIsOneUndoAway()
    {
        form1_->RememberList(ListFile());
        QCOMPARE(form1_->windowTitle(), QStringLiteral("Sortiva 1.0"));
        Open({Picture("c.jpg"), Picture("a.jpg"), Picture("b.jpg")});
        // Open sorts by name, so rows 0 and 2 are a and c (set to 3 by N31) and row 1 is b (set to
        // 6 by N61).
        SelectRows({0, 2});
        form1_->N31->trigger();
        SelectRows({1});
        form1_->N61->trigger();
        QCOMPARE(Shown(), QStringList({"a.jpg:3", "b.jpg:6", "c.jpg:3"}));

        // A restart without RememberList would not load the file; it is called again after every
        // restart.
        RestartWindows();
        form1_->RememberList(ListFile());
        QCOMPARE(Shown(), QStringList({"a.jpg:3", "b.jpg:6", "c.jpg:3"}));
        QCOMPARE(form1_->windowTitle(), QStringLiteral("Sortiva 1.0"));
        QTRY_COMPARE(Strip(), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
        // The history starts with the session.
        Undo();
        QCOMPARE(Shown(), QStringList({"a.jpg:3", "b.jpg:6", "c.jpg:3"}));

        // Clear all empties the list and the strip in one step, and one Undo brings both back;
        // Boxes staying empty means no message box was raised.
        form1_->Deleteall1->trigger();
        QCOMPARE(form1_->ListView1->Count(), 0);
        QCOMPARE(Strip(), QStringList());
        Undo();
        QCOMPARE(Shown(), QStringList({"a.jpg:3", "b.jpg:6", "c.jpg:3"}));
        QCOMPARE(Strip(), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
        QCOMPARE(ui_->Boxes.size(), 0);

        // What was undone is what is kept.
        RestartWindows();
        form1_->RememberList(ListFile());
        QCOMPARE(Shown(), QStringList({"a.jpg:3", "b.jpg:6", "c.jpg:3"}));
    }

    void undoAndRedoTakeBackEachActionAndKeepTheSelection()
    {
        const QString a = Picture("a.jpg");
        const QString b = Picture("b.jpg");
        const QString c = Picture("c.jpg");
        Open({a, b});
        SelectRows({0, 1});
        QTest::keyClick(form1_->ListView1, Qt::Key_4, Qt::KeypadModifier);
        QCOMPARE(Shown(), QStringList({"a.jpg:4", "b.jpg:4"}));
        // The first click on column 0 leaves a, b as they are, and the second reverses them to b,
        // a; each click is its own undo step.
        form1_->ListView1ColumnClick(0);
        form1_->ListView1ColumnClick(0);
        QCOMPARE(Shown(), QStringList({"b.jpg:4", "a.jpg:4"}));
        Open({c});
        QCOMPARE(Shown(), QStringList({"a.jpg:4", "b.jpg:4", "c.jpg:1"}));
        QCOMPARE(Strip(), QStringList({"c.jpg"}));
        // The pictures selected before stay selected as the list changes.
        QCOMPARE(form1_->ListView1->SelectedIndices(), (std::vector<std::size_t>{0, 1}));

        // The first Undo takes back the open of c, the next three the two column clicks and the
        // keypad 4, and the one after that the first open; an Undo with nothing left changes
        // nothing, and two Redos replay the open and the 4.
        Undo();
        QCOMPARE(Shown(), QStringList({"b.jpg:4", "a.jpg:4"}));
        QCOMPARE(Strip(), QStringList({"a.jpg", "b.jpg"}));
        QCOMPARE(form1_->ListView1->SelectedIndices(), (std::vector<std::size_t>{0, 1}));
        Undo();
        Undo();
        Undo();
        QCOMPARE(Shown(), QStringList({"a.jpg:1", "b.jpg:1"}));
        Undo();
        QCOMPARE(Shown(), QStringList());
        Undo();
        QCOMPARE(Shown(), QStringList());
        Redo();
        Redo();
        QCOMPARE(Shown(), QStringList({"a.jpg:4", "b.jpg:4"}));

        // "Clear selected only" deselects (no step) and refills the strip
        // (a step).
        form1_->Clearselectedonly1->trigger();
        QVERIFY(form1_->ListView1->SelectedIndices().empty());
        SelectRows({1});
        // Row 1 is b, so N21 gives b:2; the refill by Clear selected only is then undone alone,
        // leaving the numbers as they were.
        form1_->N21->trigger();
        Open({c});
        QCOMPARE(Strip(), QStringList({"c.jpg"}));
        form1_->Clearselectedonly1->trigger();
        QCOMPARE(Strip(), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
        Undo();
        QCOMPARE(Strip(), QStringList({"c.jpg"}));
        QCOMPARE(Shown(), QStringList({"a.jpg:4", "b.jpg:2", "c.jpg:1"}));
        // Thumbnails dropped while still loading are not waited for.
        QTRY_COMPARE(windows_->Form4->JvThumbView1->Pending(), 0);
        QCOMPARE(windows_->Form4->JvThumbView1->StateAt(0), TThumbView::TThumbState::Shown);
    }

    void theKeysWorkInTheMainViewAndStripWindows()
    {
        QCOMPARE(form1_->UndoAction->shortcuts(), QList<QKeySequence>({QKeySequence(QStringLiteral("Ctrl+Z"))}));
        QCOMPARE(form1_->RedoAction->shortcuts(), QList<QKeySequence>({QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                                                       QKeySequence(QStringLiteral("Ctrl+Y"))}));
        // The actions are added to each window, so their shortcuts reach them whichever window has
        // the focus.
        for (QWidget* window : {static_cast<QWidget*>(form1_), static_cast<QWidget*>(windows_->Form2.get()),
                                static_cast<QWidget*>(windows_->Form4.get())}) {
            QVERIFY(window->actions().contains(form1_->UndoAction));
            QVERIFY(window->actions().contains(form1_->RedoAction));
        }

        Open({Picture("a.jpg")});
        SelectRows({0});
        // N51 makes a:5, the state each pass of the loop below starts from and ends at, so the
        // three windows are checked alike.
        form1_->N51->trigger();
        form1_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form1_));
        // Each window in turn the active one, as when the user clicks it.
        const QList<QWidget*> windows = {form1_, windows_->Form2.get(), windows_->Form4.get()};
        for (QWidget* window : windows) {
            window->show();
            // Activation is asynchronous, hence the QTRY wait before the key is sent to the
            // window.
            QApplication::setActiveWindow(window);
            QTRY_COMPARE(QApplication::activeWindow(), window);
            QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(Shown(), QStringList({"a.jpg:1"}));
            QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(Shown(), QStringList({"a.jpg:5"}));
            // Ctrl+Z undoes to 1 and Ctrl+Y, the second redo shortcut, brings back 5.
            QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
            QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
            QCOMPARE(Shown(), QStringList({"a.jpg:5"}));
        }
    }

    void gonePicturesAndAnUnreadableListAreToldInTheCaption()
    {
        const QString a = Picture("a.jpg");
        const QString b = Picture("b.jpg");
        const QString c = Picture("c.jpg");
        form1_->RememberList(ListFile());
        Open({a, b, c});
        // With b and c removed, the restarted list shows only a and the caption counts the two
        // that are missing.
        QVERIFY(QFile::remove(b));
        QVERIFY(QFile::remove(c));
        RestartWindows();
        form1_->RememberList(ListFile());
        QCOMPARE(form1_->windowTitle(),
                 QStringLiteral("Sortiva 1.0 - 2 pictures of the last list are not here (kept until they come back)"));
        QCOMPARE(Shown(), QStringList({"a.jpg:1"}));
        // Until the next change.
        SelectRows({0});
        // Any change to the list drops the note about missing pictures from the caption.
        form1_->N21->trigger();
        QCOMPARE(form1_->windowTitle(), QStringLiteral("Sortiva 1.0"));

        // Written while no window keeps the list (the last one wrote its
        // list as it went).
        RestartWindows();
        // The text is written between restarts; the window reading it shows an empty list, says in
        // the caption that it could not be read, and keeps the file beside it with ".bad" added,
        // without a message box.
        WriteTestFile(QString::fromStdString(ListFile()), "sortiva-list 7\n1\t/a.jpg\n");
        RestartWindows();
        form1_->RememberList(ListFile());
        QCOMPARE(Shown(), QStringList());
        QVERIFY(form1_->windowTitle().startsWith(QStringLiteral("Sortiva 1.0 - the last list could not be read (")));
        QVERIFY(form1_->windowTitle().endsWith(QStringLiteral(") and is kept as list.bad")));
        QVERIFY(QFile::exists(QString::fromStdString(ListFile() + ".bad")));
        QCOMPARE(ui_->Boxes.size(), 0);
    }

    void aFolderThatCannotBeWrittenIsToldOnceAndTheWindowGoesOn()
    {
        // A file where the state folder should be stops root as well.
        const QString blocker = Write(QStringLiteral("blocker"), QByteArray("x"));
        // blocker is a plain file, so a folder cannot be made below it; exactly one Error box
        // names that folder, and the later numbering raises no second one.
        form1_->RememberList(PathBytes(blocker + "/sortiva/list"));
        QCOMPARE(ui_->Boxes.size(), 1);
        QCOMPARE(ui_->Boxes[0].Kind, ScriptedUi::Box::Kind::Error);
        QVERIFY(ui_->Boxes[0].Text.contains(blocker + "/sortiva: "));
        QCOMPARE(form1_->windowTitle(), QStringLiteral("Sortiva 1.0"));
        Open({Picture("a.jpg")});
        SelectRows({0});
        form1_->N31->trigger();
        QCOMPARE(Shown(), QStringList({"a.jpg:3"}));
        QCOMPARE(ui_->Boxes.size(), 1);
    }

    // A card that is not plugged in at start: its pictures stay in the file,
    // whatever is done with the others, and come back with their numbers.
    void picturesNotHereAtStartComeBackWithTheirNumbers()
    {
        // The card folder must exist before Picture copies into it.
        QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("card"))));
        const QStringList card = {Picture("card/a.jpg"), Picture("card/b.jpg"), Picture("card/c.jpg")};
        const QString other = Picture("d.jpg");
        form1_->RememberList(ListFile());
        Open(card + QStringList{other});
        // The card's full paths sort before d.jpg, so rows 0 to 2 are card a, b, c, set to 3, 5
        // and 6, while d keeps 1.
        for (const auto& [row, number] : {std::pair{0, 3}, {1, 5}, {2, 6}}) {
            SelectRows({row});
            form1_->SetSelectedNumber(QString::number(number));
        }
        RestartWindows();

        const QString away = dir_->filePath(QStringLiteral("card-away"));
        // With the card moved away, the three card pictures are counted as missing and only d is
        // listed.
        QVERIFY(QDir().rename(dir_->filePath(QStringLiteral("card")), away));
        form1_->RememberList(ListFile());
        QCOMPARE(form1_->windowTitle(),
                 QStringLiteral("Sortiva 1.0 - 3 pictures of the last list are not here (kept until they come back)"));
        QCOMPARE(Shown(), QStringList({"d.jpg:1"}));
        SelectRows({0});
        form1_->N21->trigger();
        // Sorting by column 1 while the card is away still keeps the absent pictures in the file:
        // back again, they are listed by number, d:2 first.
        form1_->ListView1ColumnClick(1);
        RestartWindows();

        QVERIFY(QDir().rename(away, dir_->filePath(QStringLiteral("card"))));
        form1_->RememberList(ListFile());
        QCOMPARE(form1_->windowTitle(), QStringLiteral("Sortiva 1.0"));
        QCOMPARE(Shown(), QStringList({"d.jpg:2", "a.jpg:3", "b.jpg:5", "c.jpg:6"}));

        // "Clear all" lets them go: away again, they are gone for good.
        QVERIFY(QDir().rename(dir_->filePath(QStringLiteral("card")), away));
        RestartWindows();
        form1_->RememberList(ListFile());
        QCOMPARE(Shown(), QStringList({"d.jpg:2"}));
        form1_->Deleteall1->trigger();
        RestartWindows();
        QVERIFY(QDir().rename(away, dir_->filePath(QStringLiteral("card"))));
        form1_->RememberList(ListFile());
        QCOMPARE(Shown(), QStringList());
    }

    // 1,000 keypad numbers in a burst: the window's thread writes (and
    // syncs) nothing, and the list file holds the last state once the
    // windows are gone, as at the program's end.
    void aBurstOfNumbersIsWrittenOffTheWindowThreadAndTheLastStateAtTheEnd()
    {
        // The counters are set from whatever thread calls the writer, hence the mutex around them
        // and around the final read.
        QMutex mutex;
        int onWindowThread = 0;
        int writes = 0;
        QThread* const windowThread = QThread::currentThread();
        form1_->RememberList(ListFile(), [&](const std::string& path, const std::string& text) {
            {
                const QMutexLocker lock(&mutex);
                ++writes;
                // Counts a write made on the thread that runs the test, where the windows live.
                onWindowThread += QThread::currentThread() == windowThread ? 1 : 0;
            }
            WriteListTextToDisk(path, text);
        });
        QStringList paths;
        for (int i = 0; i < 20; ++i) {
            // Files p00.jpg to p19.jpg; the zero padding keeps name order equal to i order.
            paths << Write(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), QByteArray("not read"));
        }
        form1_->CheckBox3->setChecked(false);
        Open(paths);
        for (int i = 0; i < 1000; ++i) {
            SelectRows({i % 20});
            // Numbers cycle through 1 to 6, e.g. i = 1 gives (7 % 6) = 1, so Key_2.
            QTest::keyClick(form1_->ListView1, static_cast<Qt::Key>(Qt::Key_1 + (i * 7) % 6), Qt::KeypadModifier);
        }
        const QStringList last = Shown();
        RestartWindows();

        form1_->RememberList(ListFile());
        QCOMPARE(Shown(), last);
        const QMutexLocker lock(&mutex);
        QCOMPARE(onWindowThread, 0);
        // Fewer writes than key presses means writes of several changes were merged; at least one
        // shows the writer ran.
        QVERIFY2(writes > 0 && writes < 1000, qPrintable(QString::number(writes)));
    }

    // At start the first row is current and selected: Home and Enter show it.
    void homeThenEnterShowsTheFirstPictureOfARememberedList()
    {
        // A list of three is written first so that the restarted windows have a remembered list to
        // load.
        form1_->RememberList(ListFile());
        Open({Picture("a.jpg"), Picture("b.jpg"), Picture("c.jpg")});
        RestartWindows();
        form1_->RememberList(ListFile());
        form1_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form1_));
        QCOMPARE(form1_->ListView1->SelectedIndices(), std::vector<std::size_t>{0});
        QTest::keyClick(form1_->ListView1, Qt::Key_Home);
        // Enter opens the view window on the current row; its load is asynchronous, so Loading()
        // is waited out before ShownIndex is checked.
        QTest::keyClick(form1_->ListView1, Qt::Key_Return);
        TForm2* view = windows_->Form2.get();
        QVERIFY(view->isVisible());
        QTRY_VERIFY(!view->Loading());
        QCOMPARE(view->ShownIndex(), std::optional<std::size_t>(0));
        QVERIFY(!view->Picture().isNull());

        // Home and End select the row they land on, also the current one.
        view->hide();
        form1_->ListView1->clearSelection();
        QTest::keyClick(form1_->ListView1, Qt::Key_Home);
        QCOMPARE(form1_->ListView1->SelectedIndices(), std::vector<std::size_t>{0});
        // End then clear then End again: the second End lands on row 2, already current, and still
        // selects it.
        QTest::keyClick(form1_->ListView1, Qt::Key_End);
        form1_->ListView1->clearSelection();
        QTest::keyClick(form1_->ListView1, Qt::Key_End);
        QCOMPARE(form1_->ListView1->SelectedIndices(), std::vector<std::size_t>{2});
    }
};

QTEST_MAIN(ListMemoryTest)
#include "list_memory_test.moc"
