// SPDX-License-Identifier: GPL-3.0-or-later
// The loupe on a screen of two device pixels per window pixel (Qt's scale
// factor 2, set before the application starts): at 100 % one picture pixel
// lands on one device pixel, not on two. The picture says where each pixel
// is: red is x modulo 256, green y modulo 256.
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "jpeg_encode.h"
#include "painted_picture.h"
#include "window_fixture.h"
#include "windows/form2.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

int Apart(int a, int b)
{
    const int d = std::abs(a - b) % 256;
    return std::min(d, 256 - d);
}

}  // namespace

class LoupeScaledTest : public QObject, private WindowFixture<> {
    Q_OBJECT

private:
    TForm2& View() const { return *windows_->Form2; }

private slots:
    void init() { QVERIFY(StartWindows()); }
    void cleanup() { StopWindows(); }

    void at100OnePicturePixelPerDevicePixel()
    {
        const RgbImage image = Painted(kWidth, kHeight, [](int x, int y, uint8_t* p) {
            p[0] = static_cast<uint8_t>(x & 0xFF);
            p[1] = static_cast<uint8_t>(y & 0xFF);
            p[2] = 0;
        });
        const std::vector<uint8_t> jpeg = EncodeJpeg(image, JpegEncodeSettings{95, false});
        Open({Write(QStringLiteral("p.jpg"),
                    QByteArray(reinterpret_cast<const char*>(jpeg.data()), static_cast<qsizetype>(jpeg.size())))});
        SelectRows({0});
        emit form1_->ListView1->DoubleClicked();
        QTRY_VERIFY_WITH_TIMEOUT(!View().Loading() && !View().Picture().isNull(), 20000);
        QCOMPARE(View().Image1->devicePixelRatioF(), 2.0);

        QTest::keyClick(&View(), Qt::Key_Z);
        QTRY_VERIFY_WITH_TIMEOUT(!View().Loading() && View().PaneReady(0), 20000);
        const QImage shown = View().Image1->pixmap().toImage();
        // The pixels are device pixels: twice the label's size each way.
        QCOMPARE(shown.size(), View().Image1->size() * 2);
        // The middle of the picture in the middle, and the next device pixel
        // across and down shows the next picture pixel.
        const QPoint middle(shown.width() / 2, shown.height() / 2);
        const int x = kWidth / 2;
        const int y = kHeight / 2;
        const QRgb at = shown.pixel(middle);
        QVERIFY2(Apart(qRed(at), x & 0xFF) <= 3 && Apart(qGreen(at), y & 0xFF) <= 3,
                 qPrintable(QStringLiteral("%1,%2").arg(qRed(at)).arg(qGreen(at))));
        for (int step : {1, 10, 100}) {
            const QRgb across = shown.pixel(middle + QPoint(step, 0));
            const QRgb down = shown.pixel(middle + QPoint(0, step));
            QVERIFY2(Apart(qRed(across), qRed(at) + step) <= 2, qPrintable(QString::number(step)));
            QVERIFY2(Apart(qGreen(down), qGreen(at) + step) <= 2, qPrintable(QString::number(step)));
        }
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    LoupeScaledTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "loupe_scaled_test.moc"
