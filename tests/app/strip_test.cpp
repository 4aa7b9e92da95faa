// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "jpeg_decode.h"
#include "list_order.h"
#include "orientation.h"
#include "picture_list.h"
#include "text.h"
#include "window_fixture.h"
#include "windows/form4.h"

namespace {

// The full-size decode of the file as a QImage, turned upright by the
// orientation code.
QImage FullPicture(const QString& path, int orientation)
{
    const RgbImage rgb = TurnUpright(DecodeJpegFile(PathBytes(path)), orientation);
    QImage image(rgb.Width, rgb.Height, QImage::Format_RGB888);
    for (int y = 0; y < rgb.Height; ++y) {
        std::memcpy(image.scanLine(y), rgb.Pixels.data() + static_cast<std::size_t>(y) * rgb.Width * 3,
                    static_cast<std::size_t>(rgb.Width) * 3);
    }
    return image;
}

std::vector<std::string> Bytes(const QStringList& paths)
{
    std::vector<std::string> bytes;
    for (const QString& path : paths) {
        bytes.push_back(PathBytes(path));
    }
    return bytes;
}

// A strip that counts how often it lays out all its rows.
class TCountingThumbView : public TThumbView {
public:
    using TThumbView::TThumbView;
    void doItemsLayout() override
    {
        ++Layouts;
        TThumbView::doItemsLayout();
    }
    int Layouts = 0;
};

}  // namespace

class StripTest : public QObject {
    Q_OBJECT

private slots:
    void thumbnailsMatchThePictureReducedToAtMost200_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("orientation");  // as exiftool reads it
        QTest::newRow("640x480") << CorpusPath("DSCN0010.jpg") << 1;
        QTest::newRow("smaller than a cell") << CorpusPath("Canon_40D.jpg") << 1;
        QTest::newRow("3648x2736") << CorpusPath("corrupted.jpg") << 1;
        QTest::newRow("portrait, stored turned a quarter") << CorpusPath("canon_hdr_NO.jpg") << 6;
    }
    void thumbnailsMatchThePictureReducedToAtMost200()
    {
        QFETCH(QString, path);
        QFETCH(int, orientation);
        PictureList list;
        list.Open({PathBytes(path)}, true);
        TForm4 strip;
        TThumbView* view = strip.JvThumbView1;
        QSignalSpy settled(view, &TThumbView::ThumbnailsSettled);
        view->SetList(&list);
        QCOMPARE(view->StateAt(0), TThumbView::TThumbState::Loading);
        QVERIFY(settled.wait(20000));
        QCOMPARE(view->StateAt(0), TThumbView::TThumbState::Shown);

        const QImage thumb = view->ImageAt(0);
        const QImage full = FullPicture(path, orientation);
        const QSize expected = full.size().scaled(200, 200, Qt::KeepAspectRatio).boundedTo(full.size());
        QVERIFY2(std::abs(thumb.width() - expected.width()) <= 1 && std::abs(thumb.height() - expected.height()) <= 1,
                 qPrintable(QStringLiteral("%1x%2").arg(thumb.width()).arg(thumb.height())));
        QVERIFY(thumb.width() <= 200 && thumb.height() <= 200);
        // The reduced decode shows the same picture as the full one scaled down.
        const QImage reference = full.scaled(thumb.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double difference = MeanDifference(thumb, reference);
        QVERIFY2(difference < 8.0, qPrintable(QString::number(difference)));
        QCOMPARE(view->TitleAt(0), QFileInfo(path).fileName());
    }

    void showsTheStripOfTheListInItsOrderAndFollowsIt()
    {
        // The list keeps its strip sorted without regard to case and each
        // path once; the view shows it as it stands.
        PictureList list;
        list.Open({"/nowhere/img_3.jpg", "/nowhere/IMG_1.jpg", "/nowhere/img_2.jpg", "/nowhere/img_1.jpg",
                   "/nowhere/img_2.jpg"},
                  true);
        TForm4 strip;
        TThumbView* view = strip.JvThumbView1;
        view->SetList(&list);
        const auto expectList = [&] {
            QStringList wanted;
            for (const std::string& path : list.StripPaths()) {
                wanted << QString::fromStdString(path);
            }
            QCOMPARE(view->Paths(), wanted);
        };
        QCOMPARE(view->Count(), 4);
        expectList();
        const QStringList held = view->Paths();
        for (int i = 0; i + 1 < held.size(); ++i) {
            QVERIFY(CompareStripPaths(PathBytes(held[i]), PathBytes(held[i + 1])) < 0);
        }
        QCOMPARE(held.mid(2), QStringList({"/nowhere/img_2.jpg", "/nowhere/img_3.jpg"}));
        // A file that cannot be read gets a placeholder tile with its title.
        QTRY_COMPARE(view->Pending(), 0);
        for (int i = 0; i < view->Count(); ++i) {
            QCOMPARE(view->StateAt(i), TThumbView::TThumbState::Failed);
        }
        QCOMPARE(view->TitleAt(3), QStringLiteral("img_3.jpg"));

        // Numbers go to the badges; a path listed twice shows its first item's.
        const std::size_t second = *list.IndexOfPath("/nowhere/img_2.jpg");
        list.SetNumber({second + 1}, "5");
        QCOMPARE(view->NumberAt(2), QStringLiteral("1"));
        list.SetNumber({second}, "4");
        QCOMPARE(view->NumberAt(2), QStringLiteral("4"));
        // A sort leaves the rows; the badge follows whichever item comes first.
        list.SortByColumn(1);
        QCOMPARE(view->NumberAt(2), QStringLiteral("4"));
        list.SortByColumn(1);
        QCOMPARE(view->NumberAt(2), QStringLiteral("5"));
        expectList();
        QVERIFY(list.Undo());
        QCOMPARE(view->NumberAt(2), QStringLiteral("4"));
        // Cleared, given back, and a new Open into what stays: in order again.
        list.ClearAll();
        QCOMPARE(view->Count(), 0);
        QVERIFY(list.Undo());
        expectList();
        QCOMPARE(view->NumberAt(2), QStringLiteral("4"));
        list.Open({"/nowhere/img_25.jpg", "/nowhere/A.jpg"}, false);
        list.AddAllToStrip();
        QCOMPARE(view->Count(), 6);
        expectList();
        // Many numbered at once: every badge follows.
        QStringList many;
        for (int i = 0; i < 40; ++i) {
            many << QStringLiteral("/nowhere/m%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        }
        list.Open(Bytes(many), true);
        QCOMPARE(view->Count(), 40);
        std::vector<std::size_t> all(list.Count());
        std::iota(all.begin(), all.end(), std::size_t{0});
        list.SetNumber(all, "6");
        for (int row = 0; row < view->Count(); ++row) {
            QCOMPARE(view->NumberAt(row), QStringLiteral("6"));
        }
        QVERIFY(list.Undo());
        for (int row = 0; row < view->Count(); ++row) {
            QCOMPARE(view->NumberAt(row), QStringLiteral("1"));
        }
        view->SetList(nullptr);
        QCOMPARE(view->Count(), 0);
    }

    void emptyingDropsTheLoadsUnderWay()
    {
        QTemporaryDir dir;
        PictureList list;
        TForm4 strip;
        TThumbView* view = strip.JvThumbView1;
        view->SetList(&list);
        QStringList paths;
        for (int i = 0; i < 40; ++i) {
            paths << dir.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            QVERIFY(QFile::copy(CorpusPath("DSCN0010.jpg"), paths.last()));
        }
        list.Open(Bytes(paths), true);
        list.ClearAll();
        QCOMPARE(view->Count(), 0);
        QCOMPARE(view->Pending(), 0);
        // A late result must not bring anything back, even for a path that is
        // added again at once.
        list.Open({PathBytes(paths[7])}, true);
        QTRY_COMPARE(view->Pending(), 0);
        view->WaitForLoaderIdle();
        QCOMPARE(view->Count(), 1);
        QCOMPARE(view->StateAt(0), TThumbView::TThumbState::Shown);
    }

    void thumbnailsInSightLoadFirstAlsoAfterAScroll()
    {
        QTemporaryDir dir;
        PictureList list;
        TForm4 strip;
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        TThumbView* view = strip.JvThumbView1;
        view->SetList(&list);
        // The rows in the order they are shown.
        QList<int> shown;
        connect(view->model(), &QAbstractItemModel::dataChanged, this, [&](const QModelIndex& first) {
            if (view->StateAt(first.row()) == TThumbView::TThumbState::Shown && !shown.contains(first.row())) {
                shown << first.row();
            }
        });
        // Enough rows that the loads from the bottom up are far from the top
        // when the view scrolls there.
        constexpr int kRows = 200;
        QStringList paths;
        for (int i = 0; i < kRows; ++i) {
            paths << dir.filePath(QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
            QVERIFY(QFile::copy(CorpusPath("DSCN0010.jpg"), paths.last()));
        }
        list.Open(Bytes(paths), true);
        // At the bottom before the first load starts.
        view->doItemsLayout();
        view->scrollToBottom();
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 5, 20000);
        for (int row : shown.mid(0, 5)) {
            QVERIFY2(row >= kRows - 10, qPrintable(QString::number(row)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            shown.contains(kRows - 1) && shown.contains(kRows - 2) && shown.contains(kRows - 3), 20000);

        // Scrolled to the top: the top rows not started yet are the next
        // loads started, before any other row waiting (the loads under way
        // finish first, in an order a busy machine decides, so the starts are
        // checked; a machine fast enough to have started them already leaves
        // nothing to check).
        const QStringList startedBefore = view->StartedLoads();
        view->scrollToTop();
        QTRY_VERIFY_WITH_TIMEOUT(shown.contains(0) && shown.contains(1) && shown.contains(2), 20000);
        QStringList waiting;
        for (int row : {0, 1, 2}) {
            if (!startedBefore.contains(view->PathAt(row))) {
                waiting << view->PathAt(row);
            }
        }
        QStringList next = view->StartedLoads().mid(startedBefore.size(), waiting.size());
        next.sort();
        QCOMPARE(next, waiting);
        QTRY_COMPARE_WITH_TIMEOUT(view->Pending(), 0, 30000);
    }

    void loadsStartInSightThenBelowThenAboveFromTheQueue()
    {
        // Paths that cannot be read fail at once; the order they were started
        // in is the queue's.
        PictureList list;
        TForm4 strip;
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        TThumbView* view = strip.JvThumbView1;
        QStringList paths;
        for (int i = 0; i < 60; ++i) {
            paths << QStringLiteral("/nowhere/p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        }
        list.Open(Bytes(paths), true);
        view->SetList(&list);
        view->doItemsLayout();
        view->ScrollToRow(25, QAbstractItemView::PositionAtTop);
        const int first = view->indexAt(QPoint(1, 0)).row();
        const int last = view->indexAt(QPoint(1, view->viewport()->height() - 1)).row();
        QVERIFY2(first == 25 && last > first && last < 59, qPrintable(QStringLiteral("%1 %2").arg(first).arg(last)));
        QTRY_COMPARE(view->Pending(), 0);
        QStringList expected;
        for (int row = first; row < 60; ++row) {
            expected << paths[row];
        }
        for (int row = first - 1; row >= 0; --row) {
            expected << paths[row];
        }
        QCOMPARE(view->StartedLoads(), expected);
    }

    void picturesOutOfSightAreDroppedBeyondTheBudgetAndComeBackInSight()
    {
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < 40; ++i) {
            paths << dir.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            QVERIFY(QFile::copy(CorpusPath("DSCN0010.jpg"), paths.last()));
        }
        // Room for 25 thumbnails of 200 x 150: more than the rows in and near
        // sight, which stay whatever the budget.
        const std::size_t budget = 25 * 90000;
        PictureList list;
        TThumbView view(nullptr, budget);
        view.setFixedSize(201, 457);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        list.Open(Bytes(paths), true);
        view.SetList(&list);
        QTRY_COMPARE_WITH_TIMEOUT(view.Pending(), 0, 30000);
        view.WaitForLoaderIdle();
        QVERIFY(view.Loads().Bytes() <= budget);
        QVERIFY(view.Loads().HeldCount() >= 10);
        for (int row = 0; row < 3; ++row) {
            QVERIFY(!view.ImageAt(row).isNull());
        }
        // Loaded top down: the middle rows were the oldest out of sight.
        QCOMPARE(view.StateAt(20), TThumbView::TThumbState::Shown);
        QVERIFY(view.ImageAt(20).isNull());
        QCOMPARE(view.StartedLoads().size(), 40);

        // Back in sight, they are decoded again.
        view.ScrollToRow(20, QAbstractItemView::PositionAtTop);
        QTRY_VERIFY_WITH_TIMEOUT(!view.ImageAt(20).isNull() && !view.ImageAt(21).isNull(), 20000);
        QVERIFY(view.StartedLoads().size() > 40);
        QCOMPARE(view.StartedLoads().count(paths[20]), 2);
        QCOMPARE(view.Pending(), 0);

        // Emptied and filled again with the same paths (undo of "Clear
        // all"): shown at once, nothing queued; the cached rows in sight
        // need no decode either.
        list.ClearAll();
        QSignalSpy settled(&view, &TThumbView::ThumbnailsSettled);
        QVERIFY(list.Undo());
        QCOMPARE(view.Pending(), 0);
        for (int row = 0; row < view.Count(); ++row) {
            QCOMPARE(view.StateAt(row), TThumbView::TThumbState::Shown);
        }
        view.WaitForLoaderIdle();
        QTest::qWait(50);
        view.WaitForLoaderIdle();
        QVERIFY(view.StartedLoads().size() <= 2 * TThumbView::kNearRows + 3);
        QVERIFY(view.Loads().Bytes() <= budget);
    }

    void arrivingThumbnailsRepaintTheirRowsWithoutALayoutOfAllRows()
    {
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < 30; ++i) {
            paths << dir.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            QVERIFY(QFile::copy(CorpusPath("DSCN0010.jpg"), paths.last()));
        }
        // Files that are not there fail: their placeholder tiles change the
        // rows too.
        for (int i = 0; i < 10; ++i) {
            paths << dir.filePath(QStringLiteral("q%1.jpg").arg(i));
        }
        PictureList list;
        TCountingThumbView view;
        view.setFixedSize(201, 457);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The state of the top row each time the rows are painted.
        QList<TThumbView::TThumbState> painted;
        struct PaintWatch : QObject {
            std::function<void()> Painted;
            bool eventFilter(QObject* /*watched*/, QEvent* event) override
            {
                if (event->type() == QEvent::Paint) {
                    Painted();
                }
                return false;
            }
        } watch;
        watch.Painted = [&] { painted << view.StateAt(0); };
        view.viewport()->installEventFilter(&watch);
        list.Open(Bytes(paths), true);
        view.SetList(&list);
        view.doItemsLayout();
        view.Layouts = 0;
        QTRY_COMPARE_WITH_TIMEOUT(view.Pending(), 0, 30000);
        view.WaitForLoaderIdle();
        QTest::qWait(150);
        QCOMPARE(view.Layouts, 0);
        QCOMPARE(view.StateAt(0), TThumbView::TThumbState::Shown);
        QCOMPARE(view.StateAt(30), TThumbView::TThumbState::Failed);
        // The row in sight was painted again once its thumbnail came.
        QVERIFY(!painted.isEmpty());
        QCOMPARE(painted.last(), TThumbView::TThumbState::Shown);
    }

    void selectionByIndexAndSelectedFile()
    {
        PictureList list;
        TForm4 strip;
        TThumbView* view = strip.JvThumbView1;
        view->SetList(&list);
        QVERIFY(!view->SelectedFile().has_value());
        QCOMPARE(view->SelectedIndex(), -1);
        list.Open({"/nowhere/a.jpg", "/nowhere/b.jpg"}, true);
        view->SetSelectedIndex(1);
        QCOMPARE(view->SelectedIndex(), 1);
        QCOMPARE(view->SelectedFile().value_or(QString()), QStringLiteral("/nowhere/b.jpg"));
        view->SetSelectedIndex(-1);
        QCOMPARE(view->SelectedIndex(), -1);
        QVERIFY(!view->SelectedFile().has_value());
    }

    void aNameThatIsNotUtf8IsLoadedKeyedAndSelectedByItsOwnBytes()
    {
        // "café.jpg" with the é as the single Latin-1 byte 0xE9: the name's
        // shown text does not encode back to these bytes.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const BytesNamedCopy copy(PathBytes(dir.path()) + "/caf\xe9.jpg", QStringLiteral("DSCN0010.jpg"));
        const std::string& path = copy.Path();
        PictureList list;
        list.Open({path}, true);
        TForm4 strip;
        TThumbView* view = strip.JvThumbView1;
        QSignalSpy settled(view, &TThumbView::ThumbnailsSettled);
        view->SetList(&list);
        QVERIFY(settled.wait(20000));
        QCOMPARE(view->StateAt(0), TThumbView::TThumbState::Shown);
        QCOMPARE(view->ImageAt(0).size(), QSize(200, 150));
        // The badge follows the list's number of that path.
        list.SetNumber({0}, "2");
        QCOMPARE(view->NumberAt(0), QStringLiteral("2"));
        view->SetSelectedIndex(0);
        QCOMPARE(view->SelectedPath().value_or(std::string()), path);
    }
};

QTEST_MAIN(StripTest)
#include "strip_test.moc"
