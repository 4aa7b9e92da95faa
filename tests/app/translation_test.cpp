// SPDX-License-Identifier: GPL-3.0-or-later
// The windows in the user's language: which translation a list of languages
// loads, the German windows, and the texts as written where the language is
// English or C. The program runs under LANGUAGE=de here (see CMakeLists.txt).
#include <cerrno>
#include <clocale>
#include <system_error>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include "../common/test_paths.h"
#include "text.h"
#include "translations.h"
#include "window_fixture.h"
#include "windows/form2.h"
#include "windows/form3.h"
#include "windows/form4.h"

namespace {

QStringList BuiltFolders()
{
    // A single folder: TranslationsDir converted with QFile::decodeName, the local file-name
    // encoding, so AppTranslations looks only in the build's translations here.
    return {QFile::decodeName(TranslationsDir().c_str())};
}

// What the user reads in the main window, its menu and the other windows'
// captions, each as "name=text".
QStringList WindowTexts(const TForm1& form1, const TApplicationWindows& windows)
{
    QStringList texts;
    // QAbstractButton covers both the push buttons and the check boxes, so each button, whatever
    // its kind, gives one "name=text" entry.
    for (const QAbstractButton* button : form1.findChildren<QAbstractButton*>()) {
        texts << button->objectName() + QLatin1Char('=') + button->text();
    }
    for (const QLabel* label : form1.findChildren<QLabel*>()) {
        // Labels without text add no entry, so only labels that show words are compared.
        if (!label->text().isEmpty()) {
            texts << label->objectName() + QLatin1Char('=') + label->text();
        }
    }
    for (const QMenu* menu : form1.findChildren<QMenu*>()) {
        // A menu's title is listed even when empty, which is why the expected list holds
        // "PopupMenu1=" for the popup that has no title.
        texts << menu->objectName() + QLatin1Char('=') + menu->title();
        for (const QAction* entry : menu->actions()) {
            // Separators and entries that open a submenu are skipped here; a submenu's title comes
            // only from its own QMenu when findChildren reaches it.
            if (!entry->isSeparator() && entry->menu() == nullptr) {
                texts << entry->objectName() + QLatin1Char('=') + entry->text();
            }
        }
    }
    const QTreeWidgetItem* header = form1.ListView1->headerItem();
    // Both column headers go into one entry joined by '|', for example "columns=Name|Number".
    texts << QStringLiteral("columns=") + header->text(0) + QLatin1Char('|') + header->text(1);
    // Only the other windows' captions and their one button are read, not all their children;
    // Form4 gives its caption alone.
    texts << QStringLiteral("Form2=") + windows.Form2->windowTitle();
    texts << QStringLiteral("Form2.Button1=") + windows.Form2->Button1->text();
    texts << QStringLiteral("Form3=") + windows.Form3->windowTitle();
    texts << QStringLiteral("Form3.Button1=") + windows.Form3->Button1->text();
    texts << QStringLiteral("Form4=") + windows.Form4->windowTitle();
    // Sorting makes the result independent of the order findChildren returns; the expected list is
    // sorted the same way before the comparison.
    texts.sort();
    return texts;
}

}  // namespace

// There is no init slot: each test builds its AppTranslations first and only then calls
// StartWindows, so the windows are built under that translation, and some tests start no windows
// at all.
class TranslationTest : public QObject, private WindowFixture<> {
    Q_OBJECT

private slots:
    // Runs after every test, including those that never called StartWindows.
    void cleanup() { StopWindows(); }

    // The rows expect "de" or nothing: regional German falls back to "de", French has no
    // translation and is passed over, and an English entry ahead of German stops the search with
    // nothing loaded, as C, POSIX and an empty list do.
    void theFirstLanguageWithATranslationWinsAndEnglishBeforeItKeepsTheTexts_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("German") << QStringList{"de"} << "de";
        QTest::newRow("German of Germany") << QStringList{"de-DE", "de"} << "de";
        QTest::newRow("German of Austria") << QStringList{"de-AT"} << "de";
        QTest::newRow("French, then German") << QStringList{"fr-FR", "fr", "de"} << "de";
        QTest::newRow("French only") << QStringList{"fr-FR", "fr"} << "";
        QTest::newRow("English, then German") << QStringList{"en-GB", "de"} << "";
        QTest::newRow("C") << QStringList{"C"} << "";
        QTest::newRow("POSIX") << QStringList{"POSIX"} << "";
        QTest::newRow("none") << QStringList{} << "";
    }
    void theFirstLanguageWithATranslationWinsAndEnglishBeforeItKeepsTheTexts()
    {
        QFETCH(QStringList, languages);
        QFETCH(QString, loaded);
        // The translation stays installed only while this object lives, so each row starts again
        // from the texts as written.
        const AppTranslations translations(languages, BuiltFolders(), AppTranslations::QtFolder());
        QCOMPARE(translations.Language(), loaded);
        // Qt's own dialogs and buttons follow: its "Cancel" in the same language.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 loaded.isEmpty() ? QStringLiteral("Cancel") : QStringLiteral("Abbrechen"));
        // Qt's own translation is loaded exactly when the program's is, checked here alongside its
        // "Cancel".
        QCOMPARE(translations.QtTranslated(), !loaded.isEmpty());
    }

    void theProgramFindsItsTranslationBesideItselfAndUnderItsPrefix()
    {
        // The build tree: "translations" beside the program.
        const QString program = QFileInfo(QFile::decodeName(AppProgram().c_str())).absolutePath();
        // value() gives an empty text when the list is shorter, so a missing folder fails the
        // check instead of reading past the end.
        const QStringList folders = AppTranslations::ProgramFolders(program);
        QVERIFY(QFileInfo::exists(folders.value(0) + QStringLiteral("/sortiva_de.qm")));
        // Installed: /usr/bin/sortiva looks in /usr/share/sortiva/translations.
        QCOMPARE(AppTranslations::ProgramFolders(QStringLiteral("/usr/bin")).value(1),
                 QStringLiteral("/usr/share/sortiva/translations"));
    }

    void languageFollowsTheEnvironment()
    {
        // LANGUAGE=de, as ctest starts this program.
        const AppTranslations translations(AppTranslations::UserLanguages(), BuiltFolders(),
                                           AppTranslations::QtFolder());
        // The expected "de" comes only from the environment the test program is started with, not
        // from this code.
        QCOMPARE(translations.Language(), QStringLiteral("de"));
    }

    void germanWindowsShowGermanCaptionsMenusBoxesAndInfo()
    {
        // "de-DE" takes the same fallback to "de" as in the data rows above.
        const AppTranslations translations({QStringLiteral("de-DE")}, BuiltFolders(), AppTranslations::QtFolder());
        QVERIFY(StartWindows());
        QCOMPARE(form1_->JvXPButton1->text(), QStringLiteral("Kopieren"));
        QCOMPARE(form1_->JvXPButton4->text(), QStringLiteral("&Schließen"));
        QCOMPARE(form1_->Deleteall1->text(), QStringLiteral("Alle entfernen"));
        QCOMPARE(form1_->Viewpictureexternal1->text(), QStringLiteral("Bild extern anzeigen"));
        QCOMPARE(windows_->Form4->windowTitle(), QStringLiteral("Alle Bilder"));
        QCOMPARE(windows_->Form3->windowTitle(), QStringLiteral("Mehr EXIF-Infos"));
        QCOMPARE(form1_->ListView1->headerItem()->text(0), QStringLiteral("Name"));
        QCOMPARE(form1_->ListView1->headerItem()->text(1), QStringLiteral("Nummer"));

        // A cancelled folder picker: its caption and the closing box.
        form1_->JvXPButton1Click();
        // No FolderAnswers are scripted, so the picker returns nullopt, yet the copy still ends
        // with its closing box.
        QCOMPARE(ui_->FolderCaptions, QStringList{QStringLiteral("Zielordner auswählen")});
        QCOMPARE(ui_->Boxes.size(), 1);
        QCOMPARE(ui_->Boxes[0].Text, QStringLiteral("Kopieren beendet"));

        // The info text's headings and labels; the camera's values stay.
        Open({CopyOf(QStringLiteral("Canon_40D.jpg"), QStringLiteral("a.jpg"))});
        SelectRows({0});
        form1_->ListView1Click(form1_->ListView1);
        // value() gives an empty text for a missing line, so a shorter tooltip fails the
        // comparison rather than indexing out of range.
        const QStringList info = form1_->ListView1->toolTip().split(QLatin1Char('\n'));
        QCOMPARE(info.value(0), QStringLiteral("Kameraeinstellungen"));
        QCOMPARE(info.value(1), QStringLiteral("Hersteller / Modell : Canon / Canon EOS 40D"));
        QCOMPARE(info.value(10), QStringLiteral("Bilddaten"));
        // The decimal separator is LC_NUMERIC's (C here), not the language's.
        QCOMPARE(info.value(4), QStringLiteral("Blende   : F7.1"));

        // A name that adds nothing, in the box that says why.
        ui_->Boxes.clear();
        const QString missing = dir_->filePath(QStringLiteral("gone.jpg"));
        // The path lies in the test's folder but the file was never made, so AddNames adds nothing
        // and says why in one box.
        form1_->AddNames(PathsAsBytes({missing}));
        QCOMPARE(ui_->Boxes.size(), 1);
        QCOMPARE(ui_->Boxes[0].Text, QStringLiteral("Nicht zur Liste hinzugefügt:\n%1: nicht vorhanden").arg(missing));

        // The view window's caption with its numbers.
        windows_->Form2->ShowPictures({0});
        // The caption is set once the picture has loaded, so QTRY polls instead of reading it at
        // once.
        QTRY_COMPARE(windows_->Form2->windowTitle(), QStringLiteral("Ansicht - a.jpg - 1 von 1 - Nummer 1"));
    }

    void germanWindowsShowTheWorkspacesNotesAndErrorsInGerman()
    {
        const AppTranslations translations({QStringLiteral("de-DE")}, BuiltFolders(), AppTranslations::QtFolder());
        QVERIFY(StartWindows());
        // The system's reason comes from the C library as it is.
        const QString gone = QString::fromStdString(std::error_code(ENOENT, std::system_category()).message());

        // A note of the copy: the picture went before its copy.
        const QString picture = CopyOf(QStringLiteral("Canon_40D.jpg"), QStringLiteral("card/a.jpg"));
        Open({picture});
        // The picture is in the list but gone from disk, so the copy fails to open it and reports
        // that in its closing box.
        QVERIFY(QFile::remove(picture));
        const QString target = dir_->filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(target));
        // The scripted target lets the picker return a real folder, so the copy actually runs.
        ui_->FolderAnswers.push_back(target);
        ui_->Boxes.clear();
        form1_->JvXPButton1Click();
        // The copy runs in the background; the box is checked only after CopyRunning turns false.
        QTRY_VERIFY_WITH_TIMEOUT(!form1_->CopyRunning(), 60000);
        QCOMPARE(ui_->Boxes.size(), 1);
        // The closing text, then one line for the failed file with the system's reason as the C
        // library words it, untranslated.
        QCOMPARE(ui_->Boxes[0].Text,
                 QStringLiteral("Kopieren beendet\n%1: lässt sich nicht öffnen: %2").arg(picture, gone));

        // The decoder's refusal in the view window.
        ui_->Boxes.clear();
        // A JPEG copied under a .png name, so the view window's decoder refuses it by its ending.
        const QString png = CopyOf(QStringLiteral("Canon_40D.jpg"), QStringLiteral("b.png"));
        // The list is emptied first so the .png is row 0 for ShowPictures({0}).
        form1_->Deleteall1->trigger();
        Open({png});
        windows_->Form2->ShowPictures({0});
        // The error box arrives from the loading, not at once, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(!ui_->Boxes.isEmpty(), 20000);
        QVERIFY2(ui_->Boxes[0].Text.endsWith(QStringLiteral("Unbekannte Bilddatei-Endung (.png)")),
                 qPrintable(ui_->Boxes[0].Text));

        // Why the remembered list could not be read, the line's number put
        // in where the German wants it.
        const QString list = dir_->filePath(QStringLiteral("state/list"));
        WriteTestFile(list, "sortiva-list 1\nsort name ascending\nx\n");
        form1_->RememberList(PathBytes(list));
        QVERIFY2(form1_->windowTitle().endsWith(QStringLiteral(
                     " - die letzte Liste ließ sich nicht lesen (Zeile 3: keine Nummer 1 bis 6, kein Tabulator und "
                     "Pfad) und wurde als list.bad beiseitegelegt")),
                 qPrintable(form1_->windowTitle()));
    }

    void helpAndCommandLineErrorsAreInTheUsersLanguage()
    {
        // As a German user starts it without a display.
        const auto run = [](const QStringList& args, QString* out, QString* err) {
            // Each run is a separate process started with the language "de" and no display, so its
            // output is read back from what it wrote.
            const AppRun app = RunAppWithoutDisplay(args, QStringLiteral("de"));
            *out = QString::fromUtf8(app.Out);
            *err = QString::fromUtf8(app.Err);
            return app.ExitCode;
        };
        QString out;
        QString err;
        // --help exits with 0 and its text goes to standard output.
        QCOMPARE(run({QStringLiteral("--help")}, &out, &err), 0);
        QVERIFY2(out.startsWith(QStringLiteral("Aufruf: sortiva [OPTION]... [DATEI|ORDNER]...\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("  -h, --help     diese Hilfe zeigen und beenden\n")), qPrintable(out));
        // Qt's own words for the unknown option, then ours.
        QCOMPARE(run({QStringLiteral("--frobnicate")}, &out, &err), 2);
        QCOMPARE(err,
                 QStringLiteral("sortiva: Unbekannte Option 'frobnicate'.\n„sortiva --help“ gibt weitere Hinweise.\n"));
    }

    void aDecimalCommaOfLcNumericLeavesTheTextsAsWritten()
    {
        // LC_NUMERIC alone, as a user with English windows and German numbers
        // sets it; the language stays C.
        QVERIFY(std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr);
        // The guard puts LC_NUMERIC back to C even when a later QVERIFY returns early, so the
        // following tests see C again.
        const auto restore = qScopeGuard([] { std::setlocale(LC_NUMERIC, "C"); });
        const AppTranslations translations({QStringLiteral("C")}, BuiltFolders(), AppTranslations::QtFolder());
        QVERIFY(StartWindows());
        Open({CopyOf(QStringLiteral("Canon_40D.jpg"), QStringLiteral("a.jpg"))});
        SelectRows({0});
        form1_->ListView1Click(form1_->ListView1);
        const QStringList info = form1_->ListView1->toolTip().split(QLatin1Char('\n'));
        QCOMPARE(info.value(0), QStringLiteral("Camara Settings"));
        // The comma comes from LC_NUMERIC while the label stays in the texts as written, as the
        // heading above does.
        QCOMPARE(info.value(4), QStringLiteral("FNumber   : F7,1"));
    }

    void englishAndCWindowsShowTheTextsAsWritten_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::newRow("C") << QStringList{"C"};
        QTest::newRow("English") << QStringList{"en-US", "en"};
        // German is available but comes after English, so nothing is loaded and the texts stay as
        // written.
        QTest::newRow("English before German") << QStringList{"en-GB", "de-DE", "de"};
    }
    void englishAndCWindowsShowTheTextsAsWritten()
    {
        QFETCH(QStringList, languages);
        const AppTranslations translations(languages, BuiltFolders(), AppTranslations::QtFolder());
        QVERIFY(StartWindows());
        QStringList expected{
            QStringLiteral("JvXPButton2=Open"),
            QStringLiteral("CheckBox1=Preview"),
            QStringLiteral("CheckBox2=Compress JPG after copy"),
            QStringLiteral("JvXPButton1=Copy"),
            QStringLiteral("CheckBox3=View all picture"),
            QStringLiteral("JvXPButton3=About"),
            QStringLiteral("Label1=Change Pict. height"),
            QStringLiteral("Label2=width"),
            QStringLiteral("JvXPButton4=&Close"),
            QStringLiteral("PopupMenu1="),
            QStringLiteral("Deleteall1=Clear all"),
            QStringLiteral("Clearselectedonly1=Clear selected only"),
            QStringLiteral("Note2=Note"),
            QStringLiteral("N11=1"),
            QStringLiteral("N21=2"),
            QStringLiteral("N31=3"),
            QStringLiteral("N41=4"),
            QStringLiteral("N51=5"),
            QStringLiteral("N61=6"),
            QStringLiteral("JPGInfo1=EXIF-Info"),
            QStringLiteral("MoreExifInfos1=More Exif Infos"),
            QStringLiteral("Viewpictureexternal1=View picture external"),
            QStringLiteral("CopyCompanions1=Copy RAW and sidecar files too"),
            QStringLiteral("StretchCopies1=Stretch scaled copies to the exact size"),
            QStringLiteral("columns=Name|Number"),
            QStringLiteral("Form2=View"),
            QStringLiteral("Form2.Button1=OK"),
            QStringLiteral("Form3=More EXIF Infos"),
            QStringLiteral("Form3.Button1=OK"),
            QStringLiteral("Form4=All picture"),
        };
        expected.sort();
        QCOMPARE(WindowTexts(*form1_, *windows_), expected);

        // With no folder answer the picker is cancelled, and the closing box becomes Boxes[0].
        form1_->JvXPButton1Click();
        QCOMPARE(ui_->FolderCaptions, QStringList{QStringLiteral("Select the target folder!")});
        QCOMPARE(ui_->Boxes.value(0).Text, QStringLiteral("Copy finish"));
        form1_->CheckBox2->setChecked(true);
        // setChecked does not emit clicked, so the handler is called directly; its box follows the
        // copy's as Boxes[1].
        form1_->CheckBox2Click();
        QCOMPARE(ui_->Boxes.value(1).Text,
                 QStringLiteral("Compress take a little while\r\nChange Picture height and width 0 --> disabled"));
    }
};

QTEST_MAIN(TranslationTest)
#include "translation_test.moc"
