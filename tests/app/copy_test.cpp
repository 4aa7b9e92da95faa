// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTest>
#include <QTimer>

#include "app_windows.h"
#include "jpeg_decode.h"
#include "jpeg_encode.h"
#include "list_file.h"
#include "qt_ui_services.h"
#include "text.h"
#include "window_fixture.h"
#include "windows/form2.h"
#include "windows/form4.h"

namespace {

// JPEG bytes of a width x height picture.
QByteArray Picture(int width, int height)
{
    // The pixel bytes are i * 13 / 7 truncated to eight bits, which gives varied content. For
    // example, i = 100 gives 185, and i = 200 gives 371, kept as 115.
    RgbImage image;
    image.Width = width;
    image.Height = height;
    image.Pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < image.Pixels.size(); ++i) {
        image.Pixels[i] = static_cast<uint8_t>(i * 13 / 7);
    }
    const std::vector<uint8_t> bytes = EncodeJpeg(image, kScaleSettings);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The notice uses \r\n, and the comparison needs its exact text.
const QString kCompressNotice =
    QStringLiteral("Compress take a little while\r\nChange Picture height and width 0 --> disabled");

}  // namespace

// WindowFixture provides form1_, windows_, ui_ (the scripted answers and recorded boxes) and dir_,
// and its helpers open, select and number list rows.
class CopyTest : public QObject, private WindowFixture<> {
    Q_OBJECT

private:
    // target_ is the folder that most runs copy into. init recreates it empty under dir_ for each
    // test.
    QString target_;

    // Writes the bytes under "sources/" in the fixture's folder and returns the full path, which
    // the list then shows.
    QString Source(const QString& name, const QByteArray& bytes)
    {
        return Write(QStringLiteral("sources/") + name, bytes);
    }

    // Opens the paths into the list and gives them their numbers (the list
    // sorts by path, so the numbers go by path too).
    void OpenNumbered(const QList<QPair<QString, QString>>& pictures)
    {
        // All paths are opened at once, then each one is selected alone and given its number.
        // Numbers are strings, and several pictures may share one.
        QStringList paths;
        for (const auto& p : pictures) {
            paths << p.first;
        }
        Open(paths);
        for (const auto& p : pictures) {
            SelectPaths({p.first});
            form1_->SetSelectedNumber(p.second);
        }
    }

    // Clicks Copy with folder as the picker's answer and returns once the
    // run has ended (the event loop turns meanwhile).
    void CopyTo(const QString& folder)
    {
        // The queued answer is what the folder picker returns, and an empty QString stands for a
        // cancelled picker. Boxes is cleared so that BoxTexts holds only this run's boxes.
        ui_->FolderAnswers.push_back(folder);
        ui_->Boxes.clear();
        QTest::mouseClick(form1_->JvXPButton1, Qt::LeftButton);
        // Waits up to 120 seconds while the event loop turns. Timers started before the click
        // therefore fire during the run.
        QTRY_VERIFY_WITH_TIMEOUT(!form1_->CopyRunning(), 120000);
    }

    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : ui_->Boxes) {
            texts << box.Text;
        }
        return texts;
    }

    static QSize DecodedSize(const QString& path)
    {
        const RgbImage image = DecodeJpegFile(PathBytes(path));
        return {image.Width, image.Height};
    }

    static int FrameMarker(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        // Scans past the start-of-image marker for the first FF C0 (baseline frame) or FF C2
        // (progressive frame) and returns its second byte. It returns 0 if there is none.
        for (qsizetype i = 2; i + 1 < bytes.size(); ++i) {
            const auto next = static_cast<uint8_t>(bytes[i + 1]);
            if (static_cast<uint8_t>(bytes[i]) == 0xFF && (next == 0xC0 || next == 0xC2)) {
                return next;
            }
        }
        return 0;
    }

    // After every run, whether finished, stopped or failed, the bar must be hidden and Copy, Open
    // and the list usable again.
    void ExpectIdle()
    {
        QVERIFY(!form1_->ProgressBar1->isVisible());
        QVERIFY(form1_->JvXPButton1->isEnabled());
        QVERIFY(form1_->JvXPButton2->isEnabled());
        QVERIFY(form1_->ListView1->isEnabled());
    }

private slots:
    // Each test gets fresh windows and an empty target. The main window is shown and exposed, so
    // isVisible checks mean something.
    void init()
    {
        QVERIFY(StartWindows());
        target_ = dir_->filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(target_));
        form1_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form1_));
    }
    void cleanup() { StopWindows(); }

    void compressBoxWarnsWhenCheckedAndGatesTheFields()
    {
        // The size fields stay off until "Compress JPG after copy" is checked. Only checking shows
        // the notice, and unchecking keeps the entered 640.
        QVERIFY(!form1_->SpinEdit1->isEnabled());
        QTest::mouseClick(form1_->CheckBox2, Qt::LeftButton);
        QVERIFY(form1_->CheckBox2->isChecked());
        QCOMPARE(BoxTexts(), QStringList{kCompressNotice});
        QVERIFY(form1_->SpinEdit1->isEnabled());
        QVERIFY(form1_->SpinEdit2->isEnabled());
        form1_->SpinEdit1->setValue(640);

        ui_->Boxes.clear();
        QTest::mouseClick(form1_->CheckBox2, Qt::LeftButton);
        QVERIFY(!form1_->CheckBox2->isChecked());
        QVERIFY(ui_->Boxes.isEmpty());
        QVERIFY(!form1_->SpinEdit1->isEnabled());
        QVERIFY(!form1_->SpinEdit2->isEnabled());
        QCOMPARE(form1_->SpinEdit1->value(), 640);
    }

    void runCopiesRecompressesAndScalesIntoNumberedFolders()
    {
        const QString landscape = Source(QStringLiteral("a/land.jpg"), Picture(300, 200));
        const QString portrait = Source(QStringLiteral("b/port.jpg"), Picture(200, 300));
        const QString square = Source(QStringLiteral("c/square.jpg"), Picture(150, 150));
        // The landscape and portrait pictures share number 1, so only folders 1 and 3 should
        // appear.
        OpenNumbered(
            {{landscape, QStringLiteral("1")}, {portrait, QStringLiteral("1")}, {square, QStringLiteral("3")}});
        QTest::mouseClick(form1_->CheckBox2, Qt::LeftButton);
        form1_->SpinEdit1->setValue(64);
        form1_->SpinEdit2->setValue(48);

        // Inside the run the event loop turns: the bar shows, Copy reads
        // Stop, Open is off and the list stays there to look at but does not
        // change.
        bool barShown = false;
        QString copyText;
        bool openEnabled = true;
        bool listEnabled = false;
        QString numberAfterKey;
        // A zero-delay timer queued before the click runs at the first turn of the event loop
        // inside the run. The keypad 5 there must leave row 0 (a/land.jpg, first by path) at
        // number 1.
        QTimer::singleShot(0, form1_, [&] {
            barShown = form1_->ProgressBar1->isVisible();
            copyText = form1_->JvXPButton1->text();
            openEnabled = form1_->JvXPButton2->isEnabled();
            listEnabled = form1_->ListView1->isEnabled();
            SelectPaths({landscape});
            QTest::keyClick(form1_->ListView1, Qt::Key_5, Qt::KeypadModifier);
            numberAfterKey = form1_->ListView1->Item(0)->Number();
        });
        // The trailing slash must not create an extra folder level.
        CopyTo(target_ + QStringLiteral("/"));

        QCOMPARE(ui_->FolderCaptions.last(), QStringLiteral("Select the target folder!"));
        QCOMPARE(BoxTexts(), QStringList{QStringLiteral("Copy finish")});
        QVERIFY(barShown);
        QCOMPARE(copyText, QStringLiteral("Stop"));
        QVERIFY(!openEnabled);
        QVERIFY(listEnabled);
        QCOMPARE(numberAfterKey, QStringLiteral("1"));
        QCOMPARE(form1_->JvXPButton1->text(), QStringLiteral("Copy"));
        ExpectIdle();
        QCOMPARE(QDir(target_).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"1", "3"}));
        // Fitted into the box, proportions kept (200 x 64 / 300 = 42.67).
        QCOMPARE(DecodedSize(target_ + "/1/land.jpg"), QSize(64, 43));
        QCOMPARE(DecodedSize(target_ + "/1/port.jpg"), QSize(43, 64));
        QCOMPARE(DecodedSize(target_ + "/3/square.jpg"), QSize(48, 48));
        // A scaled copy is written as a baseline JPEG (0xC0).
        QCOMPARE(FrameMarker(target_ + "/1/land.jpg"), 0xC0);

        // The popup menu's switch stretches them to the fields exactly.
        QAction* const stretch = form1_->StretchCopies1;
        QVERIFY(form1_->PopupMenu1->actions().contains(stretch));
        QCOMPARE(stretch->text(), QStringLiteral("Stretch scaled copies to the exact size"));
        QVERIFY(stretch->isCheckable());
        QVERIFY(!stretch->isChecked());
        stretch->trigger();
        const QString stretched = dir_->filePath(QStringLiteral("stretched"));
        QVERIFY(QDir().mkpath(stretched));
        CopyTo(stretched);
        QCOMPARE(DecodedSize(stretched + "/1/land.jpg"), QSize(64, 48));
        QCOMPARE(DecodedSize(stretched + "/1/port.jpg"), QSize(48, 64));
        // When stretched, the square takes the portrait box, 48 x 64, instead of the landscape 64
        // x 48.
        QCOMPARE(DecodedSize(stretched + "/3/square.jpg"), QSize(48, 64));
    }

    // A target inside the folder the pictures come from is asked about: No
    // writes nothing, Yes copies there.
    void aTargetInsideTheSourceFolderIsAskedAbout()
    {
        const QString picture = Source(QStringLiteral("card/DCIM/a.jpg"), Picture(60, 40));
        OpenNumbered({{picture, QStringLiteral("2")}});
        // card is the very folder the picture sits in, so the question names the same path twice.
        const QString card = dir_->filePath(QStringLiteral("sources/card/DCIM"));
        ui_->QuestionAnswers.push_back(false);
        CopyTo(card);
        QCOMPARE(ui_->Boxes.size(), 2);
        QCOMPARE(ui_->Boxes[0].Kind, ScriptedUi::Box::Kind::Question);
        QCOMPARE(ui_->Boxes[0].Text, QStringLiteral("The target %1 is inside the folder the pictures come from (%1).\n\n"
                                                    "Copy there anyway?")
                                         .arg(card));
        QCOMPARE(ui_->Boxes[1].Text, QStringLiteral("Copy finish"));
        // Answering No still ends with "Copy finish", but nothing is written: no folder 2 appears
        // beside a.jpg.
        QCOMPARE(QDir(card).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"a.jpg"});

        QVERIFY(QDir().mkpath(card + QStringLiteral("/inside")));
        ui_->QuestionAnswers.push_back(true);
        // A subfolder of the source folder is asked about too. Answering Yes copies into its own
        // numbered folder.
        CopyTo(card + QStringLiteral("/inside"));
        QCOMPARE(ui_->Boxes[0].Kind, ScriptedUi::Box::Kind::Question);
        QCOMPARE(BoxTexts().mid(1), QStringList{QStringLiteral("Copy finish")});
        QVERIFY(QFile::exists(card + QStringLiteral("/inside/2/a.jpg")));

        // Elsewhere nothing is asked.
        CopyTo(target_);
        QCOMPARE(BoxTexts(), QStringList{QStringLiteral("Copy finish")});
    }

    // A card of a camera set to RAW+JPEG: the strip and the view window show
    // which pictures have a RAW file, the copy takes it along unless the
    // popup menu's switch is off, and the switch is remembered.
    void companionsAreShownAndGoWithTheirPicturesUnlessSwitchedOff()
    {
        // DSC_1.jpg has a RAW file and a sidecar with the same base name. DSC_2.jpg has neither.
        const QString withRaw = Source(QStringLiteral("card/DSC_1.jpg"), Picture(60, 40));
        Source(QStringLiteral("card/DSC_1.NEF"), QByteArray("raw"));
        Source(QStringLiteral("card/DSC_1.xmp"), QByteArray("<x:xmpmeta/>"));
        const QString alone = Source(QStringLiteral("card/DSC_2.jpg"), Picture(60, 40));
        OpenNumbered({{withRaw, QStringLiteral("3")}, {alone, QStringLiteral("1")}});

        const TThumbView* strip = windows_->Form4->JvThumbView1;
        // The strip's row order is looked up, not assumed. With exactly two pictures, 1 - rawRow
        // is the other row.
        const int rawRow = static_cast<int>(strip->Paths().indexOf(withRaw));
        QVERIFY(rawRow >= 0);
        QVERIFY(strip->RawAt(rawRow));
        QVERIFY(!strip->RawAt(1 - rawRow));
        SelectPaths({withRaw});
        // A double click opens the view window, and loading finishes asynchronously, hence the
        // wait before the title is read.
        emit form1_->ListView1->DoubleClicked();
        QTRY_VERIFY_WITH_TIMEOUT(!windows_->Form2->Loading(), 20000);
        QVERIFY2(windows_->Form2->windowTitle().startsWith(QStringLiteral("View - DSC_1.jpg + RAW - ")),
                 qPrintable(windows_->Form2->windowTitle()));
        SelectPaths({alone});
        emit form1_->ListView1->DoubleClicked();
        QTRY_VERIFY_WITH_TIMEOUT(!windows_->Form2->Loading(), 20000);
        QVERIFY(windows_->Form2->windowTitle().startsWith(QStringLiteral("View - DSC_2.jpg - ")));

        QAction* const entry = form1_->CopyCompanions1;
        QVERIFY(form1_->PopupMenu1->actions().contains(entry));
        QCOMPARE(entry->text(), QStringLiteral("Copy RAW and sidecar files too"));
        QVERIFY(entry->isCheckable());
        // The companion switch starts checked.
        QVERIFY(entry->isChecked());
        CopyTo(target_);
        QCOMPARE(BoxTexts(),
                 QStringList{QStringLiteral("Copy finish\n1 RAW file and 1 sidecar copied with their pictures")});
        // Companions go into the same numbered folder as their picture, and entryList sorts the
        // names.
        QCOMPARE(QDir(target_ + "/3").entryList(QDir::Files), (QStringList{"DSC_1.jpg", "DSC_1.NEF", "DSC_1.xmp"}));

        // Off, and kept so across a restart.
        const QString settings = dir_->filePath(QStringLiteral("config/sortiva/settings.conf"));
        // RememberSettings ties the switch to this settings file, so the unchecking that follows
        // is stored there.
        form1_->RememberSettings(settings);
        entry->trigger();
        QVERIFY(!entry->isChecked());
        const QString other = dir_->filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other));
        CopyTo(other);
        QCOMPARE(BoxTexts(), QStringList{QStringLiteral("Copy finish")});
        QCOMPARE(QDir(other + "/3").entryList(QDir::Files), QStringList{"DSC_1.jpg"});
        // The restarted window starts with the switch on again until RememberSettings reads the
        // file that holds the off state.
        RestartWindows();
        QVERIFY(form1_->CopyCompanions1->isChecked());
        form1_->RememberSettings(settings);
        QVERIFY(!form1_->CopyCompanions1->isChecked());
    }

    // A folder of RAW files only, opened under "All files": listed like any
    // file, a "No picture" tile in the strip, copied plain even with
    // "Compress JPG after copy".
    void rawFilesAloneAreListedAndCopiedPlain()
    {
        // A real RAW file from the test corpus, alone in its folder.
        const QString raw = CopyOf(QStringLiteral("et-Nikon.nef"), QStringLiteral("card/DSC_0001.NEF"));
        OpenNumbered({{raw, QStringLiteral("2")}});
        QCOMPARE(Captions(), QStringList{raw});
        const TThumbView* strip = windows_->Form4->JvThumbView1;
        // The strip has no pending tiles only once every tile has been tried. The RAW file gets
        // the Failed ("No picture") tile, and RawAt stays false for it.
        QTRY_COMPARE(strip->Pending(), 0);
        QCOMPARE(strip->StateAt(0), TThumbView::TThumbState::Failed);
        QVERIFY(!strip->RawAt(0));
        QTest::mouseClick(form1_->CheckBox2, Qt::LeftButton);
        CopyTo(target_);
        QCOMPARE(BoxTexts(), QStringList{QStringLiteral("Copy finish")});
        QFile copy(target_ + QStringLiteral("/2/DSC_0001.NEF"));
        QFile original(CorpusPath(QStringLiteral("et-Nikon.nef")));
        QVERIFY(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        // Even with compression checked, the RAW file is copied byte for byte.
        QVERIFY(copy.readAll() == original.readAll());
    }

    void oneFieldZeroRecompressesWithoutScaling()
    {
        const QString picture = Source(QStringLiteral("p.jpg"), Picture(120, 80));
        OpenNumbered({{picture, QStringLiteral("2")}});
        QTest::mouseClick(form1_->CheckBox2, Qt::LeftButton);
        // Only the width is set and the height stays 0: the copy keeps 120 x 80 and is written
        // progressive (0xC2).
        form1_->SpinEdit1->setValue(64);
        CopyTo(target_);
        QCOMPARE(BoxTexts(), QStringList{QStringLiteral("Copy finish")});
        QCOMPARE(DecodedSize(target_ + "/2/p.jpg"), QSize(120, 80));
        QCOMPARE(FrameMarker(target_ + "/2/p.jpg"), 0xC2);
    }

    void cancelledPickerStillShowsCopyFinish()
    {
        OpenNumbered({{Source(QStringLiteral("p.jpg"), Picture(16, 16)), QStringLiteral("1")}});
        // The empty answer stands for a cancelled picker. "Copy finish" still appears and nothing
        // is written.
        CopyTo(QString());
        QCOMPARE(BoxTexts(), QStringList{QStringLiteral("Copy finish")});
        QVERIFY(QDir(target_).isEmpty());
        ExpectIdle();
    }

    void failedFilesAreNamedAfterCopyFinish()
    {
        const QString kept = Source(QStringLiteral("kept.jpg"), Picture(16, 16));
        const QString gone = Source(QStringLiteral("gone.jpg"), Picture(16, 16));
        OpenNumbered({{kept, QStringLiteral("1")}, {gone, QStringLiteral("1")}});
        // The file is removed after being listed, so opening it fails during the run.
        QFile::remove(gone);
        CopyTo(target_);

        // No box of its own for the failure: it is in the closing message.
        QCOMPARE(ui_->Boxes.size(), 1);
        QCOMPARE(ui_->Boxes[0].Kind, ScriptedUi::Box::Kind::Message);
        QCOMPARE(ui_->Boxes[0].Text,
                 QStringLiteral("Copy finish\n%1: cannot open: No such file or directory").arg(gone));
        // A short failure list goes entirely into the text, so the details stay empty.
        QVERIFY(ui_->Boxes[0].Details.isEmpty());
        QVERIFY(QFile::exists(target_ + "/1/kept.jpg"));
        QCOMPARE(QDir(target_ + "/1").entryList(QDir::Files | QDir::Hidden), QStringList{"kept.jpg"});
    }

    void manyFailuresGiveOneClosingBoxThatFitsTheScreen()
    {
        QList<QPair<QString, QString>> pictures;
        // "a<b>.jpg" sorts first by path and checks that the box does not read the angle brackets
        // as markup.
        pictures.append({Source(QStringLiteral("a<b>.jpg"), Picture(8, 8)), QStringLiteral("1")});
        for (int i = 0; i < 40; ++i) {
            pictures.append({Source(QStringLiteral("gone%1.jpg").arg(i, 2, 10, QLatin1Char('0')), Picture(8, 8)),
                             QStringLiteral("1")});
        }
        OpenNumbered(pictures);
        for (const auto& p : pictures) {
            QFile::remove(p.first);
        }
        CopyTo(target_);

        QCOMPARE(ui_->Boxes.size(), 1);
        const ScriptedUi::Box box = ui_->Boxes[0];
        QVERIFY(box.Text.startsWith(QStringLiteral("Copy finish\n%1: cannot open").arg(pictures[0].first)));
        // 41 failures: "Copy finish", 14 failure lines and the "... and 27 more" line make 16
        // lines, so 15 line breaks.
        QCOMPARE(box.Text.count(QLatin1Char('\n')), 15);
        QVERIFY2(box.Text.endsWith(QStringLiteral("... and 27 more (the whole list is in the details)")),
                 qPrintable(box.Text));
        for (const auto& p : pictures) {
            // The details still hold every failed path, including the 27 cut from the text.
            QVERIFY(box.Details.contains(p.first + QStringLiteral(": cannot open")));
        }

        // The real box: plain text, the list in its details, on the screen.
        const auto real = MakeMessageBox(form1_, QMessageBox::NoIcon, QStringLiteral("Sortiva"), box.Text, box.Details);
        QCOMPARE(real->textFormat(), Qt::PlainText);
        QCOMPARE(real->detailedText(), box.Details);
        real->show();
        QVERIFY(QTest::qWaitForWindowExposed(real.get()));
        // The whole message box must fit in the screen's available height.
        QVERIFY(real->frameGeometry().height() <= real->screen()->availableGeometry().height());
        bool literal = false;
        for (const QLabel* label : real->findChildren<QLabel*>()) {
            // Some label must show the text literally, as plain text.
            literal = literal || (label->text() == box.Text && label->textFormat() == Qt::PlainText);
        }
        QVERIFY(literal);
        real->hide();
    }

    void folderThatCannotBeCreatedEndsTheRunWithTheSystemText()
    {
        // A file named 2 in the target makes creating folder 2 fail with "File exists".
        QFile blocker(target_ + "/2");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        OpenNumbered({{Source(QStringLiteral("a.jpg"), Picture(16, 16)), QStringLiteral("1")},
                      {Source(QStringLiteral("b.jpg"), Picture(16, 16)), QStringLiteral("2")},
                      {Source(QStringLiteral("c.jpg"), Picture(16, 16)), QStringLiteral("1")}});
        CopyTo(target_);
        QCOMPARE(ui_->Boxes.size(), 1);
        QCOMPARE(ui_->Boxes[0].Kind, ScriptedUi::Box::Kind::Error);
        QCOMPARE(ui_->Boxes[0].Text, QStringLiteral("Cannot create folder \"%1/2\": File exists").arg(target_));
        // The run ends at b.jpg with only the error box. a.jpg was copied before it, and c.jpg,
        // also numbered 1, is never reached.
        QCOMPARE(QDir(target_ + "/1").entryList(QDir::Files), QStringList{"a.jpg"});
        ExpectIdle();
    }

    // Twelve pictures that take a while to recompress.
    void OpenTwelveToRecompress()
    {
        QList<QPair<QString, QString>> pictures;
        for (int i = 0; i < 12; ++i) {
            // Twelve 900 x 700 pictures with compression on and no sizes, so each is recompressed
            // without scaling. That takes long enough for a stop to land mid-run.
            pictures.append({Source(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), Picture(900, 700)),
                             QStringLiteral("1")});
        }
        OpenNumbered(pictures);
        QTest::mouseClick(form1_->CheckBox2, Qt::LeftButton);
    }

    void stopKeepsFinishedCopies_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Stop button") << QStringLiteral("button");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("closing the window") << QStringLiteral("close");
    }
    void stopKeepsFinishedCopies()
    {
        QFETCH(QString, how);
        OpenTwelveToRecompress();
        // Once the bar says a picture is done, the user stops the run.
        QTimer poll;
        connect(&poll, &QTimer::timeout, form1_, [&] {
            // Every 5 ms the poll waits until the bar is shown and no longer reads "0 of", meaning
            // at least one picture is done.
            if (!form1_->ProgressBar1->isVisible() || form1_->ProgressBar1->text().startsWith(QLatin1String("0 of"))) {
                return;
            }
            poll.stop();
            if (how == QLatin1String("button")) {
                QTest::mouseClick(form1_->JvXPButton1, Qt::LeftButton);
            } else if (how == QLatin1String("escape")) {
                // The window's Escape shortcut, as the shortcut map fires it
                // when the main window is the active one.
                for (QShortcut* shortcut : form1_->findChildren<QShortcut*>()) {
                    if (shortcut->key() == QKeySequence(Qt::Key_Escape)) {
                        emit shortcut->activated();
                    }
                }
            } else {
                form1_->close();
            }
        });
        poll.start(5);
        CopyTo(target_);

        QCOMPARE(ui_->Boxes.size(), 1);
        const QString text = ui_->Boxes[0].Text;
        // The stopped count must equal the files in folder 1, and every file there must decode at
        // full size: no half-written copy is left.
        QVERIFY2(text.startsWith(QLatin1String("Copy stopped: ")) &&
                     text.endsWith(QLatin1String(" of 12 pictures copied")),
                 qPrintable(text));
        const QStringList names = QDir(target_ + "/1").entryList(QDir::Files | QDir::Hidden);
        QVERIFY(!names.isEmpty() && names.size() < 12);
        QVERIFY(text.startsWith(QStringLiteral("Copy stopped: %1 of").arg(names.size())));
        for (const QString& name : names) {
            QCOMPARE(DecodedSize(target_ + "/1/" + name), QSize(900, 700));
        }
        // Closing the window stops the run and leaves the window hidden, so the idle checks apply
        // only to the other two ways.
        QCOMPARE(form1_->isVisible(), how != QLatin1String("close"));
        if (how != QLatin1String("close")) {
            ExpectIdle();
        }
    }

    // The program told to end during a run (a signal): the run stops, no
    // closing box comes, and the end is called back once the run is over,
    // through the event loop.
    void endingTheSessionDuringARunWaitsForItsEnd()
    {
        OpenTwelveToRecompress();
        int calledBack = 0;
        bool runningWhenCalledBack = true;
        QTimer poll;
        connect(&poll, &QTimer::timeout, form1_, [&] {
            if (!form1_->ProgressBar1->isVisible() || form1_->ProgressBar1->text().startsWith(QLatin1String("0 of"))) {
                return;
            }
            poll.stop();
            // EndSession takes a callback. The check below requires that it not run synchronously
            // while the copy is still going.
            form1_->EndSession([&] {
                ++calledBack;
                runningWhenCalledBack = form1_->CopyRunning();
            });
            // Not before the run has ended.
            QCOMPARE(calledBack, 0);
        });
        poll.start(5);
        CopyTo(target_);

        QCOMPARE(calledBack, 1);
        QVERIFY(!runningWhenCalledBack);
        // An ended session shows no closing box, neither "Copy finish" nor "Copy stopped".
        QVERIFY(ui_->Boxes.isEmpty());
        const QStringList names = QDir(target_ + "/1").entryList(QDir::Files | QDir::Hidden);
        QVERIFY(!names.isEmpty() && names.size() < 12);
        for (const QString& name : names) {
            QCOMPARE(DecodedSize(target_ + "/1/" + name), QSize(900, 700));
        }
    }

    // Names handed over during a run wait for its end to be listed, but are
    // in the list file at once: a session ended before the run's end (a
    // signal) keeps them for the next start.
    void namesHandedOverDuringARunAreKeptWhenTheSessionEnds()
    {
        const std::string list = PathBytes(dir_->filePath(QStringLiteral("state/sortiva/list")));
        // The list file path given here is where the list is kept, and where the next start reads
        // it back.
        form1_->RememberList(list);
        OpenTwelveToRecompress();
        const std::string late = PathBytes(Source(QStringLiteral("late/late.jpg"), Picture(60, 40)));
        const auto inFile = [&] {
            for (const PictureEntry& item : ReadListFile(list).Items) {
                if (item.Path == late) {
                    return true;
                }
            }
            return false;
        };
        int calledBack = 0;
        bool keptDuringTheRun = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, form1_, [&] {
            if (!form1_->ProgressBar1->isVisible() || form1_->ProgressBar1->text().startsWith(QLatin1String("0 of"))) {
                return;
            }
            poll.stop();
            // Both the file and its folder are handed over. The list file must hold late.jpg while
            // the copy is still running.
            form1_->AddHandedOverNames({late, PathBytes(dir_->filePath(QStringLiteral("late")))});
            form1_->EndSession([&] { ++calledBack; });
            keptDuringTheRun = form1_->CopyRunning() && inFile();
        });
        poll.start(5);
        CopyTo(target_);

        QCOMPARE(calledBack, 1);
        QVERIFY(keptDuringTheRun);
        QVERIFY(inFile());
        // 13 entries: the twelve pictures plus late.jpg once, although it was handed over both
        // alone and through its folder.
        QCOMPARE(ReadListFile(list).Items.size(), std::size_t{13});
    }

    // While pictures are recompressed, the window's thread turns its event
    // loop and the list answers clicks (how long the loop may wait is the
    // bench's figure, not a test's).
    void windowAnswersDuringTheRun()
    {
        OpenTwelveToRecompress();
        int ticks = 0;
        QString tooltip;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, form1_, [&] {
            if (!form1_->ProgressBar1->isVisible()) {
                return;
            }
            // On the third tick with the bar shown, the tooltip is cleared and row 4 clicked. A
            // non-empty tooltip afterwards proves the click was handled during the run.
            if (++ticks == 3) {
                form1_->ListView1->setToolTip(QString());
                const QRect row = form1_->ListView1->visualItemRect(form1_->ListView1->Item(4));
                QTest::mouseClick(form1_->ListView1->viewport(), Qt::LeftButton, {}, row.center());
                tooltip = form1_->ListView1->toolTip();
            }
        });
        ticker.start(10);
        CopyTo(target_);

        QCOMPARE(BoxTexts(), QStringList{QStringLiteral("Copy finish")});
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
        QVERIFY2(!tooltip.isEmpty(), "the list's tooltip was not updated during the run");
        QCOMPARE(QDir(target_ + "/1").entryList(QDir::Files | QDir::Hidden).size(), 12);
    }

    // A number key during a run would be lost: the view window stays on its
    // picture and its caption says why, as the main and strip windows do
    // for the keypad; the numbers stay as they were.
    void numberKeysDuringARunStayAndSayWhy()
    {
        OpenTwelveToRecompress();
        TForm2* view = windows_->Form2.get();
        TForm4* strip = windows_->Form4.get();
        view->show();
        // The view shows index 2, p02.jpg, third by path.
        view->ShowIndex(2);
        bool pressed = false;
        std::optional<std::size_t> shown;
        QString viewCaption;
        QString mainCaption;
        QString stripCaption;
        QTimer poll;
        connect(&poll, &QTimer::timeout, form1_, [&] {
            if (pressed || !form1_->ProgressBar1->isVisible()) {
                return;
            }
            pressed = true;
            // A plain 3 and a keypad 4 to the view, and a keypad 6 to the strip with row 5
            // selected. None of them may change a number or move the view.
            QTest::keyClick(view, Qt::Key_3);
            QTest::keyClick(view, Qt::Key_4, Qt::KeypadModifier);
            shown = view->ShownIndex();
            viewCaption = view->windowTitle();
            SelectRows({5});
            QTest::keyClick(strip->JvThumbView1, Qt::Key_6, Qt::KeypadModifier);
            mainCaption = form1_->windowTitle();
            stripCaption = strip->windowTitle();
        });
        poll.start(5);
        CopyTo(target_);

        QVERIFY(pressed);
        QCOMPARE(shown, std::optional<std::size_t>(2));
        QVERIFY2(viewCaption.startsWith(QStringLiteral("View - p02.jpg - 3 of 12 - number 1")),
                 qPrintable(viewCaption));
        QVERIFY2(viewCaption.endsWith(QStringLiteral(" - numbers are locked while copying")), qPrintable(viewCaption));
        QCOMPARE(mainCaption, QStringLiteral("Sortiva 1.0 - numbers are locked while copying"));
        QCOMPARE(stripCaption, QStringLiteral("All picture - numbers are locked while copying"));
        QCOMPARE(Numbers(), QStringList(12, QStringLiteral("1")));
        QCOMPARE(BoxTexts(), QStringList{QStringLiteral("Copy finish")});
        // After the run the main and strip captions are their own again, and
        // the keys number.
        QCOMPARE(form1_->windowTitle(), QStringLiteral("Sortiva 1.0"));
        QCOMPARE(strip->windowTitle(), QStringLiteral("All picture"));
        QTest::keyClick(view, Qt::Key_3);
        // After the run, 3 in the view numbers the shown picture (index 2) and moves the view on
        // to index 3.
        QCOMPARE(Numbers()[2], QStringLiteral("3"));
        QCOMPARE(view->ShownIndex(), std::optional<std::size_t>(3));
    }

    void negativeFieldsAreRefusedBeforeTheFirstFile()
    {
        OpenNumbered({{Source(QStringLiteral("a.jpg"), Picture(16, 16)), QStringLiteral("1")}});
        QTest::mouseClick(form1_->CheckBox2, Qt::LeftButton);
        // A negative width must stop the run with an error box before anything is written.
        form1_->SpinEdit1->setValue(-64);
        form1_->SpinEdit2->setValue(48);
        CopyTo(target_);
        QCOMPARE(ui_->Boxes.size(), 1);
        QCOMPARE(ui_->Boxes[0].Kind, ScriptedUi::Box::Kind::Error);
        QVERIFY2(ui_->Boxes[0].Text.contains(QStringLiteral("must not be negative")), qPrintable(ui_->Boxes[0].Text));
        QVERIFY(QDir(target_).isEmpty());
        ExpectIdle();
    }
};

QTEST_MAIN(CopyTest)
#include "copy_test.moc"
