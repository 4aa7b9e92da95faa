// SPDX-License-Identifier: GPL-3.0-or-later
// Camera RAW files in the windows: the view window, the strip and the
// preview show the JPEG the camera embedded, upright.
#include <string>
#include <vector>

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "../common/raw_fixtures.h"
#include "app_windows.h"
#include "jpeg_encode.h"
#include "window_fixture.h"
#include "windows/form2.h"
#include "windows/form4.h"
#include "windows/thumbview.h"

namespace {

using namespace raw_fixture;

// A JPEG of width x height, blue with a red top-left quarter: a turn shows
// where that corner went.
std::string MarkedJpeg(int width, int height)
{
    RgbImage image;
    image.Width = width;
    image.Height = height;
    image.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.Pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3];
            const bool corner = x < width / 2 && y < height / 2;
            p[0] = corner ? 255 : 0;
            p[2] = corner ? 0 : 255;
        }
    }
    const std::vector<uint8_t> bytes = EncodeJpeg(image, {95, false});
    return {bytes.begin(), bytes.end()};
}

bool Red(QRgb pixel)
{
    return qRed(pixel) > 200 && qBlue(pixel) < 60;
}
bool Blue(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 60;
}

// Upright after a quarter turn clockwise: the stored top-left corner (red)
// stands at the top right, the top left is blue.
bool StandsUpright(const QImage& image)
{
    return image.height() > image.width() && Red(image.pixel(image.width() - 3, 2)) && Blue(image.pixel(2, 2)) &&
           Blue(image.pixel(image.width() - 3, image.height() - 3));
}

}  // namespace

class RawViewersTest : public QObject, private WindowFixture<> {
    Q_OBJECT

private:
    TForm2& View() const { return *windows_->Form2; }

private slots:
    void init() { QVERIFY(StartWindows()); }
    void cleanup() { StopWindows(); }

    void aPortraitRawFileStandsUprightInTheViewWindowTheStripAndThePreview()
    {
        // A NEF whose frame is portrait (orientation 6, its JPEGs stored
        // landscape as the sensor sees them): a 480 x 320 full-size JPEG in
        // a SubIFD, a 160 x 120 one in the maker note.
        const QString path = Write(QStringLiteral("DSC_0001.NEF"), Nef(MarkedJpeg(480, 320), MarkedJpeg(160, 120), 6));
        Open({path});
        QCOMPARE(form1_->ListView1->Count(), 1);

        // The view window: the full-size JPEG, upright, at fit and at 100 %.
        SelectRows({0});
        emit form1_->ListView1->DoubleClicked();
        QTRY_VERIFY_WITH_TIMEOUT(!View().Loading(), 20000);
        QVERIFY(ui_->Boxes.isEmpty());
        QVERIFY(View().Image1->text().isEmpty());
        QVERIFY2(View().windowTitle().startsWith(QStringLiteral("View - DSC_0001.NEF - 1 of 1")),
                 qPrintable(View().windowTitle()));
        QVERIFY(StandsUpright(View().Picture()));
        View().ToggleZoom();
        QTRY_VERIFY_WITH_TIMEOUT(!View().Loading() && View().PaneReady(0), 20000);
        QVERIFY2(View().windowTitle().endsWith(QStringLiteral(" - 100 %")), qPrintable(View().windowTitle()));
        QCOMPARE(View().Picture().size(), QSize(320, 480));
        QVERIFY(StandsUpright(View().Picture()));

        // The strip: the small JPEG, upright.
        TThumbView* strip = windows_->Form4->JvThumbView1;
        form1_->CheckBox3->click();
        QTRY_COMPARE_WITH_TIMEOUT(strip->Pending(), 0, 20000);
        QCOMPARE(strip->Count(), 1);
        QCOMPARE(strip->StateAt(0), TThumbView::TThumbState::Shown);
        QVERIFY(StandsUpright(strip->ImageAt(0)));

        // The preview: the small JPEG, upright.
        form1_->CheckBox1->setChecked(true);
        SelectRows({0});
        emit form1_->ListView1->Clicked();
        QVERIFY(ui_->Boxes.isEmpty());
        const QImage preview = form1_->Image1->pixmap().toImage();
        QCOMPARE(preview.size(), QSize(120, 160));
        QVERIFY(StandsUpright(preview));
    }
};

QTEST_MAIN(RawViewersTest)
#include "raw_viewers_test.moc"
