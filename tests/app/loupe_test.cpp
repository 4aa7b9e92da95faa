// SPDX-License-Identifier: GPL-3.0-or-later
// The view window as a loupe and a compare view, through the real windows
// offscreen. The pictures are built here so that each pixel says where it
// is: red is x modulo 256, green y modulo 256, blue names the picture.
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "jpeg_encode.h"
#include "painted_picture.h"
#include "text.h"
#include "window_fixture.h"
#include "windows/form2.h"

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 900;

QByteArray PictureJpeg(int width, int height, int blue)
{
    const RgbImage image = Painted(width, height, [blue](int x, int y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(x & 0xFF);
        p[1] = static_cast<uint8_t>(y & 0xFF);
        p[2] = static_cast<uint8_t>(blue);
    });
    const std::vector<uint8_t> jpeg = EncodeJpeg(image, JpegEncodeSettings{95, false});
    return QByteArray(reinterpret_cast<const char*>(jpeg.data()), static_cast<qsizetype>(jpeg.size()));
}

// Levels apart, modulo 256 (a gradient wraps from 255 to 0).
int Apart(int a, int b)
{
    const int d = std::abs(a - b) % 256;
    return std::min(d, 256 - d);
}

// The shown pixel came from picture point (x, y) of the picture of this
// blue: within the JPEG's rounding and a pixel of placing.
bool ShowsPoint(QRgb pixel, int x, int y, int blue)
{
    return Apart(qRed(pixel), x & 0xFF) <= 5 && Apart(qGreen(pixel), y & 0xFF) <= 5 && Apart(qBlue(pixel), blue) <= 8;
}

QString Describe(QRgb pixel)
{
    return QStringLiteral("%1,%2,%3").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

}  // namespace

class LoupeTest : public QObject, private WindowFixture<> {
    Q_OBJECT

private:
    TForm2& View() const { return *windows_->Form2; }
    QImage Shown() const { return View().Image1->pixmap().toImage(); }
    QRgb ShownAt(QPoint at) const { return Shown().pixel(at); }

    // Pictures p0.jpg ... of kWidth x kHeight, blue 0, 60, 120, ...; the
    // first shown in the view window.
    void OpenAndView(int count, QSize secondSize = QSize(kWidth, kHeight), QSize othersSize = QSize(kWidth, kHeight))
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            const QSize size = i == 1 ? secondSize : othersSize;
            paths << Write(QStringLiteral("p%1.jpg").arg(i), PictureJpeg(size.width(), size.height(), 60 * i));
        }
        Open(paths);
        SelectRows({0});
        emit form1_->ListView1->DoubleClicked();
        QTRY_VERIFY_WITH_TIMEOUT(!View().Loading(), 20000);
    }
    bool Ready() const
    {
        return !View().Loading() && View().PaneReady(0) && (!View().Comparing() || View().PaneReady(1));
    }
    void Drag(QPoint from, QPoint to)
    {
        QWidget* target = View().Image1;
        QMouseEvent press(QEvent::MouseButtonPress, from, target->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent move(QEvent::MouseMove, to, target->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, target->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

private slots:
    void init() { QVERIFY(StartWindows()); }
    void cleanup() { StopWindows(); }

    void theLoupeKeepsThePointUnderThePointerAndTheFitAsItWas()
    {
        OpenAndView(2);
        const QSize area = View().Image1->size();
        QCOMPARE(area, QSize(601, 345));
        // Fit as before, in the middle.
        const QSize fitted = Shown().size();
        QVERIFY(std::abs(fitted.width() - 460) <= 1 && fitted.height() == 345);
        const double fit = static_cast<double>(fitted.width()) / kWidth;
        const int left = (area.width() - fitted.width()) / 2;
        const QPoint pointer(left + 160, 150);
        const int x = qRound((pointer.x() - left) / fit);
        const int y = qRound(pointer.y() / fit);

        using Click = std::function<void()>;
        const Click middle = [&] { QTest::mouseClick(View().Image1, Qt::MiddleButton, {}, pointer); };
        const Click twice = [&] { QTest::mouseDClick(View().Image1, Qt::LeftButton, {}, pointer); };
        for (const Click& click : {middle, twice}) {
            click();
            QTRY_VERIFY_WITH_TIMEOUT(Ready(), 20000);
            QCOMPARE(View().windowTitle(), QStringLiteral("View - p0.jpg - 1 of 2 - number 1 - 100 %"));
            QCOMPARE(View().Picture().size(), QSize(kWidth, kHeight));
            QCOMPARE(Shown().size(), area);
            QVERIFY2(ShowsPoint(ShownAt(pointer), x, y, 0), qPrintable(Describe(ShownAt(pointer))));
            // One picture pixel per screen pixel.
            QVERIFY(ShowsPoint(ShownAt(pointer + QPoint(40, 30)), x + 40, y + 30, 0));
            // Z goes back to fit, the caption without the zoom.
            QTest::keyClick(&View(), Qt::Key_Z);
            QTRY_VERIFY_WITH_TIMEOUT(Ready(), 20000);
            QCOMPARE(View().windowTitle(), QStringLiteral("View - p0.jpg - 1 of 2 - number 1"));
            QVERIFY(std::abs(Shown().width() - 460) <= 1 && Shown().height() == 345);
        }

        // The keys step through fit, 50 %, 100 %, 200 %, the middle kept.
        const QPoint middlePoint(area.width() / 2, area.height() / 2);
        QTest::keyClick(&View(), Qt::Key_Plus, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(Ready(), 20000);
        QVERIFY(View().windowTitle().endsWith(QStringLiteral(" - 50 %")));
        QVERIFY(ShowsPoint(ShownAt(middlePoint + QPoint(20, 0)), kWidth / 2 + 40, kHeight / 2, 0));
        QTest::keyClick(&View(), Qt::Key_Plus);
        QTest::keyClick(&View(), Qt::Key_Plus);
        QVERIFY(View().windowTitle().endsWith(QStringLiteral(" - 200 %")));
        QVERIFY(ShowsPoint(ShownAt(middlePoint + QPoint(40, 0)), kWidth / 2 + 20, kHeight / 2, 0));
        QTest::keyClick(&View(), Qt::Key_Minus);
        QVERIFY(View().windowTitle().endsWith(QStringLiteral(" - 100 %")));
    }

    void theFirst100ViewShowsThePartInSightThenTheWholeDecode()
    {
        OpenAndView(2);
        const QSize area = View().Image1->size();
        const int left = (area.width() - Shown().width()) / 2;
        const double fit = static_cast<double>(Shown().width()) / kWidth;
        const QPoint pointer(left + 400, 60);
        const int x = qRound((pointer.x() - left) / fit);
        const int y = qRound(pointer.y() / fit);
        // Looked at the moment the part is put up, before the whole picture
        // can come.
        int parts = 0;
        QImage part;
        QRgb underPointer = 0;
        const auto seen = connect(&View(), &TForm2::PartShown, this, [&] {
            ++parts;
            part = View().Picture();
            underPointer = ShownAt(pointer);
        });
        QTest::mouseClick(View().Image1, Qt::MiddleButton, {}, pointer);
        QTRY_VERIFY_WITH_TIMEOUT(Ready(), 20000);
        disconnect(seen);
        QCOMPARE(parts, 1);
        QVERIFY(!View().ShowingPart());
        QVERIFY2(ShowsPoint(underPointer, x, y, 0), qPrintable(Describe(underPointer)));
        // Only what is in sight (and a margin) was decoded: the picture's
        // far corner is still black.
        QCOMPARE(part.size(), QSize(kWidth, kHeight));
        QCOMPARE(part.pixel(0, kHeight - 1) & 0xFFFFFF, 0u);
        // The picture shown at last is the whole decode, pixel for pixel,
        // and the part's pixels in sight are the same.
        const QString path = dir_->filePath(QStringLiteral("p0.jpg"));
        const QImage whole =
            LoadScreenPicture(PathBytes(path), QSize(TForm2::kFullSide, TForm2::kFullSide)).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(View().Picture().convertToFormat(QImage::Format_RGB32), whole);
        const QRect sight =
            QRect(QPoint(x, y) - pointer, area).adjusted(-2, -2, 2, 2).intersected(QRect(0, 0, kWidth, kHeight));
        QCOMPARE(part.copy(sight).convertToFormat(QImage::Format_RGB32), whole.copy(sight));
        // Back to fit before anything else: the fitted picture again.
        QTest::keyClick(&View(), Qt::Key_Z);
        QTRY_VERIFY_WITH_TIMEOUT(Ready(), 20000);
        QVERIFY(std::abs(Shown().width() - 460) <= 1 && Shown().height() == 345);
    }

    void aStepAt100ShowsTheSameRelativePlaceOfTheNextPicture()
    {
        // The second picture is larger: the same relative place is elsewhere
        // in pixels.
        OpenAndView(3, QSize(1600, 1200));
        const QPoint pointer(200, 120);
        QTest::mouseClick(View().Image1, Qt::MiddleButton, {}, pointer);
        QTRY_VERIFY_WITH_TIMEOUT(Ready(), 20000);
        const double across = View().Zoom().CentreX();
        const double down = View().Zoom().CentreY();
        // Read ahead at full size: the step shows the next picture at once.
        QTRY_VERIFY_WITH_TIMEOUT(View().Decoded(1), 20000);
        QTest::keyClick(&View(), Qt::Key_Right);
        QVERIFY(!View().Loading());
        QVERIFY(Ready());
        QCOMPARE(View().windowTitle(), QStringLiteral("View - p1.jpg - 2 of 3 - number 1 - 100 %"));
        QCOMPARE(View().Zoom().CentreX(), across);
        QCOMPARE(View().Zoom().CentreY(), down);
        const QPoint middle(300, 172);
        const int x = static_cast<int>(across * 1600 - 300.5 + middle.x() + 0.5);
        const int y = static_cast<int>(down * 1200 - 172.5 + middle.y() + 0.5);
        QVERIFY2(ShowsPoint(ShownAt(middle), x, y, 60), qPrintable(Describe(ShownAt(middle))));
    }

    void panningStopsAtTheEdges()
    {
        OpenAndView(1);
        QTest::keyClick(&View(), Qt::Key_Z);
        QTRY_VERIFY_WITH_TIMEOUT(Ready(), 20000);
        const QSize area = View().Image1->size();
        // The middle first.
        QVERIFY(ShowsPoint(ShownAt(QPoint(300, 172)), kWidth / 2 - 300 + 300, kHeight / 2 - 172 + 172, 0));
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(&View(), Qt::Key_Left, Qt::ShiftModifier);
            QTest::keyClick(&View(), Qt::Key_Up, Qt::ShiftModifier);
        }
        QVERIFY2(ShowsPoint(ShownAt(QPoint(0, 0)), 0, 0, 0), qPrintable(Describe(ShownAt(QPoint(0, 0)))));
        QVERIFY(ShowsPoint(ShownAt(QPoint(100, 50)), 100, 50, 0));
        // Pushing past the edge piles nothing up: one step back moves at once.
        QTest::keyClick(&View(), Qt::Key_Right, Qt::ShiftModifier);
        const int step = area.width() / 8;
        QVERIFY2(ShowsPoint(ShownAt(QPoint(0, 0)), step, 0, 0), qPrintable(Describe(ShownAt(QPoint(0, 0)))));
        QTest::keyClick(&View(), Qt::Key_Left, Qt::ShiftModifier);
        // Dragged far to the left and up: the right and bottom edges stop at
        // the window's.
        for (int i = 0; i < 10; ++i) {
            Drag(QPoint(550, 300), QPoint(50, 20));
        }
        const QPoint corner(area.width() - 1, area.height() - 1);
        QVERIFY2(ShowsPoint(ShownAt(corner), kWidth - 1, kHeight - 1, 0), qPrintable(Describe(ShownAt(corner))));
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(&View(), Qt::Key_Right, Qt::ShiftModifier);
        }
        QVERIFY(ShowsPoint(ShownAt(corner), kWidth - 1, kHeight - 1, 0));
    }

    void aQuickStepAwayDropsThePartInSight()
    {
        OpenAndView(3);
        int parts = 0;
        connect(&View(), &TForm2::PartShown, this, [&parts] { ++parts; });
        // To 100 % and back to fit before the part can come: the picture at
        // fit, nothing left waiting.
        QTest::keyClick(&View(), Qt::Key_Z);
        QTest::keyClick(&View(), Qt::Key_Z);
        QTRY_VERIFY_WITH_TIMEOUT(Ready(), 20000);
        QCOMPARE(View().windowTitle(), QStringLiteral("View - p0.jpg - 1 of 3 - number 1"));
        QVERIFY(std::abs(Shown().width() - 460) <= 1 && Shown().height() == 345);
        // Right comes before the part of the first picture can: that part
        // is dropped, and the next picture comes whole at 100 %.
        QTest::keyClick(&View(), Qt::Key_Z);
        QTest::keyClick(&View(), Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(Ready(), 20000);
        QCOMPARE(parts, 0);
        QCOMPARE(View().windowTitle(), QStringLiteral("View - p1.jpg - 2 of 3 - number 1 - 100 %"));
        QVERIFY(ShowsPoint(ShownAt(QPoint(300, 172)), kWidth / 2, kHeight / 2, 60));

        // The decode of the part stops between rows once its stop says so.
        const QString path = dir_->filePath(QStringLiteral("p0.jpg"));
        const ImagingStop always{[](void*) { return true; }, nullptr};
        QVERIFY_THROWS_EXCEPTION(ImagingStopped, LoadScreenPicture(PathBytes(path), QSize(TForm2::kFullSide, TForm2::kFullSide),
                                                                   always, [](QSize) { return QRect(0, 0, 600, 600); }));
    }

    void atFullSizeAtMostTheShownPicturesAndTwoNeighboursAreInMemory()
    {
        // Large enough that quick steps leave decodes under way.
        const QSize large(3000, 2000);
        OpenAndView(8, large, large);
        // Looked at every millisecond: the pictures at full size in memory,
        // decodes under way and dropped ones counted, never pass the bound.
        int most = 0;
        int over = 0;
        QTimer looker;
        connect(&looker, &QTimer::timeout, this, [&] {
            most = std::max(most, View().FullSizeHeld());
            over += View().FullSizeHeld() > View().FullSizeBound() ? 1 : 0;
        });
        looker.start(1);
        QTest::keyClick(&View(), Qt::Key_Z);
        QTRY_VERIFY_WITH_TIMEOUT(Ready(), 20000);
        QCOMPARE(View().FullSizeBound(), 3);
        // Quick steps leave decodes under way behind; the neighbours of the
        // picture stepped to still come, once there is room for them.
        for (int step = 0; step < 4; ++step) {
            QTest::keyClick(&View(), Qt::Key_Right);
            QCOMPARE(over, 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(Ready() && View().Decoded(3) && View().Decoded(5), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(View().FullSizeHeld(), 3, 20000);
        // In compare four: two shown and the focused pane's neighbours.
        QTest::keyClick(&View(), Qt::Key_C);
        QCOMPARE(View().FullSizeBound(), 4);
        QTest::keyClick(&View(), Qt::Key_Tab);
        for (int step = 0; step < 2; ++step) {
            QTest::keyClick(&View(), Qt::Key_Right);
        }
        QCOMPARE(View().PaneIndex(1).value_or(99), std::size_t(7));
        QTest::keyClick(&View(), Qt::Key_Home);
        QCOMPARE(View().PaneIndex(1).value_or(99), std::size_t(0));
        QTRY_VERIFY_WITH_TIMEOUT(Ready() && View().Decoded(1), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(View().FullSizeHeld(), 3, 20000);
        looker.stop();
        QCOMPARE(over, 0);
        QVERIFY(most >= 3);
    }

    void compareFollowsTheFocusedPaneInTheListAndShowsBothPartsFirst()
    {
        OpenAndView(4);
        QTest::keyClick(&View(), Qt::Key_C);
        QTRY_VERIFY_WITH_TIMEOUT(Ready(), 20000);
        const auto selected = [this] { return form1_->ListView1->SelectedIndices(); };
        QCOMPARE(selected(), std::vector<std::size_t>{0});
        // The list's selection goes with the focus and the focused pane's steps.
        QTest::keyClick(&View(), Qt::Key_Tab);
        QCOMPARE(selected(), std::vector<std::size_t>{1});
        QTest::keyClick(&View(), Qt::Key_Right);
        QCOMPARE(selected(), std::vector<std::size_t>{2});
        QTest::keyClick(&View(), Qt::Key_4);
        QCOMPARE(View().PaneIndex(1).value_or(99), std::size_t(3));
        QCOMPARE(selected(), std::vector<std::size_t>{3});
        QTest::mouseClick(View().Image1, Qt::LeftButton, {}, View().PaneRect(0).center());
        QCOMPARE(selected(), std::vector<std::size_t>{0});
        QTRY_VERIFY_WITH_TIMEOUT(Ready(), 20000);

        // The first 100 % view: each pane shows its part in sight first.
        int parts[2] = {0, 0};
        QRgb middles[2] = {0, 0};
        QImage leftPart;
        connect(&View(), &TForm2::PartShown, this, [&](int pane) {
            ++parts[pane];
            middles[pane] = ShownAt(View().PaneRect(pane).center());
            if (pane == 0) {
                leftPart = View().Picture();
            }
        });
        QTest::keyClick(&View(), Qt::Key_Z);
        QTRY_VERIFY_WITH_TIMEOUT(Ready(), 20000);
        QVERIFY(!View().ShowingPart(0) && !View().ShowingPart(1));
        QCOMPARE(parts[0], 1);
        QCOMPARE(parts[1], 1);
        // Each part showed the middle of its picture, nothing far from it.
        QVERIFY2(ShowsPoint(middles[0], kWidth / 2, kHeight / 2, 0), qPrintable(Describe(middles[0])));
        QVERIFY2(ShowsPoint(middles[1], kWidth / 2, kHeight / 2, 180), qPrintable(Describe(middles[1])));
        QCOMPARE(leftPart.pixel(0, kHeight - 1) & 0xFFFFFF, 0u);
        QVERIFY(ShowsPoint(ShownAt(View().PaneRect(1).center()), kWidth / 2, kHeight / 2, 180));
    }

    void compareShowsTwoPanesInStepAndNumbersTheFocusedOne()
    {
        OpenAndView(4);
        QTest::keyClick(&View(), Qt::Key_C);
        QVERIFY(View().Comparing());
        QTRY_VERIFY_WITH_TIMEOUT(Ready(), 20000);
        QCOMPARE(View().PaneIndex(0).value_or(99), std::size_t(0));
        QCOMPARE(View().PaneIndex(1).value_or(99), std::size_t(1));
        QCOMPARE(View().windowTitle(),
                 QStringLiteral("View - p0.jpg - 1 of 4 - number 1 | p1.jpg - 2 of 4 - number 1"));
        const QRect left = View().PaneRect(0);
        const QRect right = View().PaneRect(1);
        QVERIFY(left.right() < right.left());
        QVERIFY(Apart(qBlue(ShownAt(left.center())), 0) <= 8);
        QVERIFY(Apart(qBlue(ShownAt(right.center())), 60) <= 8);

        // The zoom in step: the same picture point in the middle of each pane.
        QTest::keyClick(&View(), Qt::Key_Z);
        QTRY_VERIFY_WITH_TIMEOUT(Ready(), 20000);
        QVERIFY(View().windowTitle().endsWith(QStringLiteral(" - 100 %")));
        const int x = kWidth / 2 - left.width() / 2;
        const int y = kHeight / 2 - left.height() / 2;
        const QPoint inPane(30, 40);
        QVERIFY2(ShowsPoint(ShownAt(left.topLeft() + inPane), x + 30, y + 40, 0),
                 qPrintable(Describe(ShownAt(left.topLeft() + inPane))));
        QVERIFY(ShowsPoint(ShownAt(right.topLeft() + inPane), x + 30, y + 40, 60));
        // And the pan.
        QTest::keyClick(&View(), Qt::Key_Left, Qt::ShiftModifier);
        const QRgb panned = ShownAt(left.topLeft() + inPane);
        QVERIFY(Apart(qRed(panned), x + 30) > 20);
        QVERIFY(Apart(qRed(ShownAt(right.topLeft() + inPane)), qRed(panned)) <= 5);

        // The focused pane has the frame; Tab moves it.
        const QColor frame = View().palette().color(QPalette::Highlight);
        const auto framed = [&](const QRect& pane) {
            return QColor(ShownAt(QPoint(pane.left() - 1, pane.center().y()))) == frame;
        };
        QCOMPARE(View().FocusedPane(), 0);
        QVERIFY(framed(left) && !framed(right));
        QTest::keyClick(&View(), Qt::Key_Tab);
        QCOMPARE(View().FocusedPane(), 1);
        QVERIFY(!framed(left) && framed(right));

        // A number numbers the focused pane's picture, which makes room for
        // the next one not in a pane.
        QTest::keyClick(&View(), Qt::Key_3);
        QCOMPARE(Numbers(), QStringList({"1", "3", "1", "1"}));
        QCOMPARE(View().PaneIndex(1).value_or(99), std::size_t(2));
        QCOMPARE(View().PaneIndex(0).value_or(99), std::size_t(0));
        QCOMPARE(View().windowTitle(),
                 QStringLiteral("View - p0.jpg - 1 of 4 - number 1 | p2.jpg - 3 of 4 - number 1 - 100 %"));
        QTRY_VERIFY_WITH_TIMEOUT(Ready(), 20000);
        QVERIFY(Apart(qBlue(ShownAt(right.center())), 120) <= 8);
        form1_->UndoAction->trigger();
        QCOMPARE(Numbers(), QStringList({"1", "1", "1", "1"}));
        // Left and Right step the focused pane, past the other's picture.
        QTest::keyClick(&View(), Qt::Key_Right);
        QCOMPARE(View().PaneIndex(1).value_or(99), std::size_t(3));
        QTest::keyClick(&View(), Qt::Key_Left);
        QTest::keyClick(&View(), Qt::Key_Left);
        QTest::keyClick(&View(), Qt::Key_Left);
        QCOMPARE(View().PaneIndex(1).value_or(99), std::size_t(1));
        QCOMPARE(View().PaneIndex(0).value_or(99), std::size_t(0));

        // A click moves the focus; the left pane's picture numbered.
        QTest::mouseClick(View().Image1, Qt::LeftButton, {}, left.center());
        QCOMPARE(View().FocusedPane(), 0);
        QTest::keyClick(&View(), Qt::Key_5);
        QCOMPARE(Numbers(), QStringList({"5", "1", "1", "1"}));
        QCOMPARE(View().PaneIndex(0).value_or(99), std::size_t(2));

        // Escape: back to one picture, the focused pane's, zoom kept.
        QTest::keyClick(&View(), Qt::Key_Escape);
        QVERIFY(!View().Comparing());
        QVERIFY(View().isVisible());
        QCOMPARE(View().windowTitle(), QStringLiteral("View - p2.jpg - 3 of 4 - number 1 - 100 %"));
        QTRY_VERIFY_WITH_TIMEOUT(Ready(), 20000);
        QCOMPARE(Shown().size(), View().Image1->size());
        QTest::keyClick(&View(), Qt::Key_Escape);
        QVERIFY(!View().isVisible());
    }
};

QTEST_MAIN(LoupeTest)
#include "loupe_test.moc"
