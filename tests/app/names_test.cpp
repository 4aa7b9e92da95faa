// SPDX-License-Identifier: GPL-3.0-or-later
// Files and folders from outside the dialog: names given at start and drops
// on the picture list or the strip add pictures exactly as "Open" does.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "app_info.h"
#include "start_arguments.h"
#include "text.h"
#include "window_fixture.h"
#include "windows/form4.h"

class NamesTest : public QObject, private WindowFixture<> {
    Q_OBJECT

private:
    // A card folder: two JPEGs in differing letter case, one picture given
    // by itself, a file and a subfolder that a folder does not add.
    QString card_;
    QStringList given_;
    QStringList expected_;

    QStringList StripPaths() const { return windows_->Form4->JvThumbView1->Paths(); }

    // A drag over widget and, when it is accepted, the drop; returns
    // whether the drag was accepted (what the cursor shows). The source
    // proposes a move, as a file manager does for a plain drag.
    bool DragAndDrop(QWidget* widget, const QList<QUrl>& urls, Qt::DropAction* taken = nullptr)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at(10, 10);
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
        QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(Qt::MoveAction);
        QCoreApplication::sendEvent(widget, &drop);
        if (taken != nullptr) {
            *taken = drop.dropAction();
        }
        return move.isAccepted() && drop.isAccepted();
    }
    static QList<QUrl> Urls(const QStringList& paths)
    {
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls << QUrl::fromLocalFile(path);
        }
        return urls;
    }

private slots:
    void init()
    {
        QVERIFY(StartWindows());
        card_ = dir_->filePath(QStringLiteral("card"));
        QVERIFY(QDir().mkpath(card_ + QStringLiteral("/sub")));
        const QString b = CopyOf(QStringLiteral("Canon_40D.jpg"), QStringLiteral("card/b.jpg"));
        const QString a = CopyOf(QStringLiteral("Nikon_D70.jpg"), QStringLiteral("card/A.JPEG"));
        Write(QStringLiteral("card/notes.txt"), QByteArray("notes"));
        CopyOf(QStringLiteral("Canon_40D.jpg"), QStringLiteral("card/sub/c.jpg"));
        const QString one = CopyOf(QStringLiteral("Canon_40D.jpg"), QStringLiteral("one.jpg"));
        const QString two = Write(QStringLiteral("two.tif"), QByteArray("not read when added"));
        given_ = {one, card_, two};
        expected_ = {a, b, one, two};
        std::sort(expected_.begin(), expected_.end());
    }
    void cleanup() { StopWindows(); }

    void startingWithFilesAndAFolderListsTheFilesAndTheFoldersJpegs()
    {
        const StartArguments start = ParseStartArguments(PathsAsBytes(QStringList{QStringLiteral("sortiva")} + given_));
        QCOMPARE(start.What, StartArguments::Action::Run);
        form1_->AddNames(start.Names);
        QCOMPARE(Captions(), expected_);
        QCOMPARE(Numbers(), QStringList(expected_.size(), QStringLiteral("1")));
        QCOMPARE(StripPaths().size(), expected_.size());
        QVERIFY(ui_->Boxes.isEmpty());
    }

    void aDropOnTheListOrTheStripAddsAsTheCommandLineDoes_data()
    {
        QTest::addColumn<bool>("onStrip");
        QTest::newRow("list") << false;
        QTest::newRow("strip") << true;
    }
    void aDropOnTheListOrTheStripAddsAsTheCommandLineDoes()
    {
        QFETCH(bool, onStrip);
        QWidget* target = onStrip ? windows_->Form4->JvThumbView1->viewport() : form1_->ListView1->viewport();
        Qt::DropAction taken = Qt::IgnoreAction;
        QVERIFY(DragAndDrop(target, Urls(given_), &taken));
        // Taken as a copy: after a move the file manager would delete them.
        QCOMPARE(taken, Qt::CopyAction);
        QCOMPARE(Captions(), expected_);
        QCOMPARE(StripPaths().size(), expected_.size());
        QVERIFY(ui_->Boxes.isEmpty());

        // Dropped again, listed pictures are not added again (a second Open
        // would); the caption says how many there were.
        const QString added = dir_->filePath(QStringLiteral("added.jpg"));
        QVERIFY(QFile::copy(given_[0], added));
        QVERIFY(DragAndDrop(target, Urls({given_[0], card_, added})));
        QCOMPARE(Captions().size(), expected_.size() + 1);
        QCOMPARE(form1_->windowTitle(),
                 QStringLiteral("Sortiva 1.0 - 3 pictures were already in the list and are not added again"));
        QVERIFY(ui_->Boxes.isEmpty());
    }

    void aDropOfRemoteUrlsIsRefusedAndAddsNothing()
    {
        const QList<QUrl> remote = {QUrl(QStringLiteral("https://example.com/a.jpg")),
                                    QUrl(QStringLiteral("sftp://host/b.jpg"))};
        QVERIFY(!DragAndDrop(form1_->ListView1->viewport(), remote));
        QVERIFY(!DragAndDrop(windows_->Form4->JvThumbView1->viewport(), remote));
        QVERIFY(Captions().isEmpty());
        QVERIFY(ui_->Boxes.isEmpty());
    }

    void namesThatAddNothingAreListedInOneBox()
    {
        const QString missing = dir_->filePath(QStringLiteral("missing.jpg"));
        const QString empty = dir_->filePath(QStringLiteral("empty"));
        QVERIFY(QDir().mkpath(empty));
        QVERIFY(DragAndDrop(form1_->ListView1->viewport(), Urls({missing, given_[0], empty})
                                                               << QUrl(QStringLiteral("https://example.com/a.jpg"))));
        QCOMPARE(Captions(), QStringList{given_[0]});
        QCOMPARE(ui_->Boxes.size(), 1);
        const QString text = ui_->Boxes[0].Text;
        QVERIFY2(text.contains(missing + QStringLiteral(": no such file or folder")), qPrintable(text));
        QVERIFY2(text.contains(empty + QStringLiteral(": no JPEG files")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("https://example.com/a.jpg: not a local file")), qPrintable(text));

        // Only names that add nothing make a box, once for the whole list.
        // A listed picture among them is told in the same box.
        form1_->AddNames(PathsAsBytes({missing, given_[0], dir_->filePath(QStringLiteral("gone.jpg"))}));
        QCOMPARE(ui_->Boxes.size(), 2);
        QVERIFY2(ui_->Boxes[1].Text.endsWith(
                     QStringLiteral("\n\n1 picture was already in the list and is not added again.")),
                 qPrintable(ui_->Boxes[1].Text));
        QCOMPARE(Captions(), QStringList{given_[0]});
    }

    // A name of a megabyte (handed over by a later start) is shown cut in
    // the middle: the box lays out a bounded text.
    void aVeryLongNameIsShownElided()
    {
        const std::string name = "/" + std::string(1 << 20, 'n') + "/end.jpg";
        form1_->AddNames({name});
        QCOMPARE(ui_->Boxes.size(), 1);
        const QString text = ui_->Boxes[0].Text;
        QVERIFY2(text.size() < 1000, qPrintable(text.left(1000)));
        QVERIFY2(text.contains(QStringLiteral("/nnnn")) && text.contains(QChar(0x2026)) &&
                     text.contains(QStringLiteral("nnnn/end.jpg: ")),
                 qPrintable(text));
    }

    void dropsAreRefusedWhileOpenIsNot()
    {
        // During a copy run "Open" is disabled; the list must not change.
        form1_->JvXPButton2->setEnabled(false);
        QVERIFY(!DragAndDrop(windows_->Form4->JvThumbView1->viewport(), Urls(given_)));
        QVERIFY(Captions().isEmpty());
    }

    void helpAndVersionAnswerWithoutADisplay()
    {
        const auto run = [](const QStringList& args, QByteArray* out, QByteArray* err) {
            const AppRun app = RunAppWithoutDisplay(args);
            *out = app.Out;
            *err = app.Err;
            return app.ExitCode;
        };
        QByteArray out;
        QByteArray err;
        QCOMPARE(run({QStringLiteral("--version")}, &out, &err), 0);
        QCOMPARE(out, QByteArray("sortiva ") + kProductVersion + "\n");
        QCOMPARE(run({QStringLiteral("a.jpg"), QStringLiteral("--help")}, &out, &err), 0);
        QVERIFY2(out.startsWith("Usage: sortiva [OPTION]... [FILE|FOLDER]..."), out.constData());
        QVERIFY(err.isEmpty());
        QCOMPARE(run({QStringLiteral("--frobnicate")}, &out, &err), 2);
        QVERIFY2(err.contains("--help"), err.constData());
        QVERIFY(out.isEmpty());
        // Without a display the windows cannot start: one line, exit 1.
        QCOMPARE(run({given_[0]}, &out, &err), 1);
        QVERIFY2(err.contains("no display"), err.constData());
    }

    // A name that is not UTF-8 (Latin-1 bytes, as old cameras, Windows
    // shares and zip archives write them) reaches the file as the bytes the
    // file system gave, from a folder, a drop and the dialog alike; it is
    // shown with the replacement character, numbered, copied under its own
    // name and handed to the desktop as it is.
    void aNameThatIsNotUtf8StaysTheFileSystemsBytes()
    {
        const std::string folder = PathBytes(dir_->filePath(QStringLiteral("latin")));
        const QString target = dir_->filePath(QStringLiteral("target"));
        // QTemporaryDir removes by text, which cannot name these files.
        const struct Removal {
            std::vector<std::string> Folders;
            ~Removal()
            {
                for (const std::string& folder : Folders) {
                    std::filesystem::remove_all(folder);
                }
            }
        } removal{{folder, PathBytes(target)}};
        QVERIFY(QDir().mkpath(PathFromBytes(folder)));
        const std::string cafe = folder + "/caf\xE9.jpg";
        QFile corpus(CorpusPath(QStringLiteral("Canon_40D.jpg")));
        QVERIFY(corpus.open(QIODevice::ReadOnly));
        const QByteArray bytes = corpus.readAll();
        std::ofstream(cafe, std::ios::binary).write(bytes.constData(), bytes.size());

        form1_->AddNames({folder});
        QVERIFY(ui_->Boxes.isEmpty());
        QCOMPARE(form1_->ListView1->Count(), 1);
        QCOMPARE(form1_->ListView1->Item(0)->CaptionBytes(), cafe);
        QVERIFY(form1_->ListView1->Item(0)->Caption().endsWith(QStringLiteral("caf\uFFFD.jpg")));

        // Dropped as a file manager writes its URL: already listed.
        const QUrl url = QUrl::fromEncoded("file://" + QByteArray::fromStdString(cafe).toPercentEncoding("/"));
        QVERIFY(DragAndDrop(form1_->ListView1->viewport(), {url}));
        QCOMPARE(form1_->ListView1->Count(), 1);
        QVERIFY(ui_->Boxes.isEmpty());
        // The dialog answers with text; Open adds what it names again.
        Open({form1_->ListView1->Item(0)->Caption()});
        QCOMPARE(form1_->ListView1->Count(), 2);
        QCOMPARE(form1_->ListView1->Item(1)->CaptionBytes(), cafe);

        form1_->ListView1->Item(0)->setSelected(true);
        form1_->Viewpictureexternal1->trigger();
        QCOMPARE(ui_->OpenedDocumentBytes, std::vector<std::string>{cafe});

        // One row numbered 3, the other keeps 1: copied under its own name
        // into both numbered folders.
        form1_->ListView1->Item(1)->setSelected(false);
        form1_->SetSelectedNumber(QStringLiteral("3"));
        QVERIFY(QDir().mkpath(target));
        ui_->FolderAnswers.push_back(target);
        QTest::mouseClick(form1_->JvXPButton1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form1_->CopyRunning(), 120000);
        for (const char* number : {"1", "3"}) {
            std::ifstream in(PathBytes(target) + "/" + number + "/caf\xE9.jpg", std::ios::binary);
            QVERIFY2(in.good(), number);
            const std::string copy{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            QVERIFY2(copy == bytes.toStdString(), number);
        }
    }

    void argumentsAfterDoubleDashAreNames()
    {
        const StartArguments start = ParseStartArguments({"sortiva", "a.jpg", "--", "-v.jpg", "--", "caf\xE9.jpg"});
        QCOMPARE(start.What, StartArguments::Action::Run);
        QCOMPARE(start.Names, (std::vector<std::string>{"a.jpg", "-v.jpg", "--", "caf\xE9.jpg"}));
    }
};

QTEST_MAIN(NamesTest)
#include "names_test.moc"
