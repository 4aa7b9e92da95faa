// SPDX-License-Identifier: GPL-3.0-or-later
// The picture viewers through the real windows, offscreen, with scripted
// dialogs: the preview of the embedded thumbnail, the view window, the
// strip's click tooltip and keys, and the desktop's viewer.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "app_windows.h"
#include "jpeg_decode.h"
#include "jpeg_encode.h"
#include "painted_picture.h"
#include "qt_ui_services.h"
#include "text.h"
#include "thumbnail.h"
#include "window_fixture.h"

namespace {

QByteArray ToBytes(const std::vector<uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A picture whose every pixel differs from its neighbours, so a shifted or
// scaled copy never matches.
RgbImage Pattern(int width, int height)
{
    return Painted(width, height, [&](int x, int y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
        p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
        p[2] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
    });
}

// Left half red, right half blue.
RgbImage RedBlue(int width, int height)
{
    return Painted(width, height, [&](int x, int, uint8_t* p) {
        p[0] = x < width / 2 ? 255 : 0;
        p[2] = x < width / 2 ? 0 : 255;
    });
}

void PutLE16(QByteArray& out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}
void PutLE32(QByteArray& out, uint32_t value)
{
    PutLE16(out, static_cast<int>(value & 0xFFFF));
    PutLE16(out, static_cast<int>(value >> 16));
}
void PutEntry(QByteArray& out, int tag, int type, uint32_t count, uint32_t value)
{
    PutLE16(out, tag);
    PutLE16(out, type);
    PutLE32(out, count);
    PutLE32(out, value);
}

// A JPEG file: the main picture, and an EXIF block (little-endian) whose
// IFD0 holds the orientation when it is not 0 and whose IFD1 points at the
// thumbnail when there is one.
QByteArray ExifJpeg(const RgbImage& main, int orientation, const QByteArray& thumbnail)
{
    QByteArray tiff("II*\0", 4);
    PutLE32(tiff, 8);
    const int ifd0Entries = orientation != 0 ? 1 : 0;
    const uint32_t ifd1 = 8 + 2 + 12 * ifd0Entries + 4;
    PutLE16(tiff, ifd0Entries);
    if (orientation != 0) {
        PutEntry(tiff, 0x0112, 3, 1, static_cast<uint32_t>(orientation));
    }
    PutLE32(tiff, thumbnail.isEmpty() ? 0 : ifd1);
    if (!thumbnail.isEmpty()) {
        const uint32_t thumbAt = ifd1 + 2 + 24 + 4;
        PutLE16(tiff, 2);
        PutEntry(tiff, 0x0201, 4, 1, thumbAt);
        PutEntry(tiff, 0x0202, 4, 1, static_cast<uint32_t>(thumbnail.size()));
        PutLE32(tiff, 0);
        tiff.append(thumbnail);
    }
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray file("\xFF\xD8\xFF\xE1", 4);
    const int length = static_cast<int>(payload.size()) + 2;
    file.append(static_cast<char>(length >> 8));
    file.append(static_cast<char>(length & 0xFF));
    file.append(payload);
    file.append(ToBytes(EncodeJpeg(main, kScaleSettings)).mid(2));
    return file;
}

QImage Decoded(const QByteArray& jpeg)
{
    return ImageFromRgb(
        DecodeJpeg(reinterpret_cast<const uint8_t*>(jpeg.constData()), static_cast<std::size_t>(jpeg.size())));
}

QImage ThumbnailOf(const QString& path)
{
    RgbImage rgb;
    if (!LoadExifThumbnail(PathBytes(path), rgb)) {
        return {};
    }
    return ImageFromRgb(rgb);
}

QImage Rgb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB888);
}

bool IsRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}
bool IsBlue(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}

// The smallest rectangle holding every pixel that is red (or blue).
QRect RedArea(const QImage& image, bool orBlue = false)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (IsRed(image.pixel(x, y)) || (orBlue && IsBlue(image.pixel(x, y)))) {
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

// Receives what QDesktopServices would hand to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl& url) { Urls << url; }
};

}  // namespace

class ViewersTest : public QObject, private WindowFixture<> {
    Q_OBJECT

private:
    QString SavedByQt(const QString& name, const QImage& image, const char* format)
    {
        const QString path = dir_->filePath(name);
        if (!image.save(path, format)) {
            qFatal("cannot save %s", qPrintable(path));
        }
        return path;
    }
    QImage Solid(int width, int height, QColor color)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }

    // Selects the rows (list order) and raises the list's click, as a
    // click that left this selection does.
    void ClickWithSelection(std::initializer_list<int> rows)
    {
        SelectRows(rows);
        emit form1_->ListView1->Clicked();
    }
    // The pictures load in the background: waits until they are shown.
    void DoubleClickWithSelection(std::initializer_list<int> rows)
    {
        SelectRows(rows);
        emit form1_->ListView1->DoubleClicked();
        QTRY_VERIFY_WITH_TIMEOUT(!View().Loading(), 20000);
    }
    QImage Preview() const { return Rgb(form1_->Image1->pixmap().toImage()); }
    TForm2& View() const { return *windows_->Form2; }
    QImage Shown() const { return View().Image1->pixmap().toImage(); }
    QStringList Errors() const
    {
        QStringList texts;
        for (const ScriptedUi::Box& box : ui_->Boxes) {
            if (box.Kind == ScriptedUi::Box::Kind::Error) {
                texts << box.Caption + QStringLiteral(": ") + box.Text;
            }
        }
        return texts;
    }

private slots:
    void init() { QVERIFY(StartWindows()); }
    void cleanup() { StopWindows(); }

    void previewShowsTheLastSelectedThumbnailAndStopsAtAFileWithout()
    {
        // In list order: with a thumbnail, without, with.
        const QString first = CopyOf("DSCN0010.jpg", QStringLiteral("a.jpg"));
        const QString without = CopyOf("kodak-dc210.jpg", QStringLiteral("b.jpg"));
        const QString third = CopyOf("canon-ixus.jpg", QStringLiteral("c.jpg"));
        QVERIFY(ThumbnailOf(without).isNull());
        Open({third, without, first});
        QCOMPARE(form1_->ListView1->Item(1)->Caption(), without);

        // "Preview" unchecked: the info tooltip only.
        ClickWithSelection({0});
        QVERIFY(form1_->ListView1->toolTip().contains(QStringLiteral("Camara Settings")));
        QVERIFY(form1_->Image1->pixmap().isNull());

        // A real click on the first item, "Preview" checked.
        form1_->CheckBox1->setChecked(true);
        form1_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form1_));
        const QRect firstRow = form1_->ListView1->visualItemRect(form1_->ListView1->Item(0));
        QTest::mouseClick(form1_->ListView1->viewport(), Qt::LeftButton, {}, firstRow.center());
        QCOMPARE(Preview(), Rgb(ThumbnailOf(first)));
        QVERIFY(ui_->Boxes.isEmpty());

        // Only the last selected picture's thumbnail stays on screen, so
        // only it is loaded: all three show the third, no box.
        ClickWithSelection({0, 1, 2});
        QVERIFY(ui_->Boxes.isEmpty());
        QCOMPARE(Preview(), Rgb(ThumbnailOf(third)));
        // The last one has none: the box, "Preview" off, the one before
        // stays.
        ClickWithSelection({0, 1});
        QCOMPARE(Errors(), QStringList({"ERROR: Can not preview picture. Is not a EXIF JPG"}));
        QVERIFY(!form1_->CheckBox1->isChecked());
        QCOMPARE(Preview(), Rgb(ThumbnailOf(third)));

        // Unchecked again, a click loads nothing; checking it alone neither.
        ClickWithSelection({0});
        QCOMPARE(Preview(), Rgb(ThumbnailOf(third)));
        form1_->CheckBox1->setChecked(true);
        QCOMPARE(Preview(), Rgb(ThumbnailOf(third)));
        ClickWithSelection({2, 0});
        QCOMPARE(Preview(), Rgb(ThumbnailOf(third)));
        ClickWithSelection({0});
        QCOMPARE(Preview(), Rgb(ThumbnailOf(first)));
        // Nothing clears it: not "Clear all" either.
        form1_->Deleteall1->trigger();
        QCOMPARE(Preview(), Rgb(ThumbnailOf(first)));
        QCOMPARE(ui_->Boxes.size(), 1);
    }

    void previewDrawsTheThumbnailFromTheTopLeftClippedAt137x97()
    {
        const QByteArray thumbnail = ToBytes(EncodeJpeg(Pattern(160, 120), kScaleSettings));
        const QString path = Write(QStringLiteral("thumb160.jpg"), ExifJpeg(Pattern(32, 24), 0, thumbnail));
        Open({path});
        form1_->CheckBox1->setChecked(true);
        ClickWithSelection({0});
        const QImage expected = Decoded(thumbnail);
        QCOMPARE(Preview(), Rgb(expected));
        QCOMPARE(form1_->Image1->size(), QSize(137, 97));
        const QImage onScreen = Rgb(form1_->Image1->grab().toImage());
        QCOMPARE(onScreen, Rgb(expected.copy(0, 0, 137, 97)));

        // A smaller one sits in the top-left corner.
        const QByteArray small = ToBytes(EncodeJpeg(RedBlue(40, 30), kScaleSettings));
        const QString smallPath = Write(QStringLiteral("thumb40.jpg"), ExifJpeg(Pattern(16, 16), 0, small));
        form1_->Deleteall1->trigger();
        Open({smallPath});
        ClickWithSelection({0});
        const QImage drawn = form1_->Image1->grab().toImage();
        QCOMPARE(RedArea(drawn, true), QRect(0, 0, 40, 30));
    }

    void previewStandsUprightAndIsStillClippedFromTheTopLeft()
    {
        // Stored with the left half red; turned a quarter clockwise it is
        // 120 x 160 with the red on top.
        const QByteArray thumbnail = ToBytes(EncodeJpeg(RedBlue(160, 120), kScaleSettings));
        const QString path = Write(QStringLiteral("upright.jpg"), ExifJpeg(RedBlue(64, 48), 6, thumbnail));
        Open({path});
        form1_->CheckBox1->setChecked(true);
        ClickWithSelection({0});
        QCOMPARE(Preview().size(), QSize(120, 160));
        QVERIFY(IsRed(Preview().pixel(60, 40)));
        QVERIFY(IsBlue(Preview().pixel(60, 120)));
        // On screen its top-left 137 x 97 pixels: red down to row 80.
        const QImage drawn = form1_->Image1->grab().toImage();
        QCOMPARE(drawn.size(), QSize(137, 97));
        const QRect red = RedArea(drawn);
        QCOMPARE(red.topLeft(), QPoint(0, 0));
        QCOMPARE(red.width(), 120);
        QVERIFY2(std::abs(red.height() - 80) <= 2, qPrintable(QString::number(red.height())));  // JPEG's soft edge
        QCOMPARE(RedArea(drawn, true), QRect(0, 0, 120, 97));
    }

    void previewOfAFileThatCannotBeOpenedKeepsPreviewChecked()
    {
        const QString good = CopyOf("DSCN0010.jpg", QStringLiteral("a.jpg"));
        const QString gone = CopyOf("canon-ixus.jpg", QStringLiteral("b.jpg"));
        Open({good, gone});
        form1_->CheckBox1->setChecked(true);
        ClickWithSelection({0});
        QVERIFY(QFile::remove(gone));
        ClickWithSelection({0, 1});
        QCOMPARE(ui_->Boxes.size(), 1);
        QCOMPARE(ui_->Boxes[0].Caption, QStringLiteral("Sortiva"));
        QVERIFY2(ui_->Boxes[0].Text.startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(gone)),
                 qPrintable(ui_->Boxes[0].Text));
        QVERIFY(form1_->CheckBox1->isChecked());
        QCOMPARE(Preview(), Rgb(ThumbnailOf(good)));
    }

    void viewWindowShowsTheLastSelectedPictureFittedAndCentred()
    {
        const QString a = CopyOf("DSCN0010.jpg", QStringLiteral("a.jpg"));    // 640 x 480
        const QString b = CopyOf("Canon_40D.jpg", QStringLiteral("b.jpg"));   // 100 x 68
        const QString c = CopyOf("canon-ixus.jpg", QStringLiteral("c.jpg"));  // 640 x 480
        Open({c, a, b});
        QVERIFY(!View().isVisible());
        DoubleClickWithSelection({0, 1, 2});
        QVERIFY(View().isVisible());
        QVERIFY(ui_->Boxes.isEmpty());
        const QImage full = Decoded([&] {
            QFile file(c);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }());
        QCOMPARE(Shown().size(), QSize(460, 345));
        const QImage reference = full.scaled(460, 345, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY(MeanDifference(Shown(), reference) < 6.0);

        // A smaller picture keeps its own size, centred.
        DoubleClickWithSelection({1});
        QCOMPARE(form1_->ListView1->Item(1)->Caption(), b);
        QCOMPARE(View().Picture().size(), QSize(100, 68));
        QCOMPARE(Shown().size(), QSize(100, 68));
        QCOMPARE(View().Image1->alignment(), Qt::AlignCenter);

        // None selected: the window comes up with the picture it had.
        View().Button1->click();
        QVERIFY(!View().isVisible());
        DoubleClickWithSelection({});
        QVERIFY(View().isVisible());
        QCOMPARE(View().Picture().size(), QSize(100, 68));
    }

    void reportTextAndViewPictureGrowWithTheirWindows()
    {
        TForm3& report = *windows_->Form3;
        report.show();
        QVERIFY(QTest::qWaitForWindowExposed(&report));
        report.resize(report.size() + QSize(300, 200));
        QCOMPARE(report.Memo1->geometry(), QRect(8, 8, 441 + 300, 193 + 200));
        QCOMPARE(report.Button1->geometry(), QRect(176, 208 + 200, 75, 25));

        // A portrait photo, 1536 x 2048 upright: decoded reduced for the
        // first size, decoded anew for the larger one.
        const QString portrait = CopyOf("canon_hdr_NO.jpg", QStringLiteral("portrait.jpg"));
        Open({portrait});
        DoubleClickWithSelection({0});
        QCOMPARE(Shown().height(), 345);
        const int decoded = View().Picture().height();
        QVERIFY(decoded < 2048);
        View().resize(View().size() + QSize(576, 546));
        QCOMPARE(View().Image1->geometry(), QRect(8, 8, 601 + 576, 345 + 546));
        QCOMPARE(View().Button1->geometry(), QRect(280 + 576, 368 + 546, 75, 25));
        QTRY_VERIFY_WITH_TIMEOUT(View().Picture().height() > decoded && !View().Loading(), 20000);
        QCOMPARE(Shown().height(), 891);
        // Never enlarged beyond its own size.
        View().resize(2000, 2600);
        QTRY_COMPARE_WITH_TIMEOUT(View().Picture().size(), QSize(1536, 2048), 20000);
        QCOMPARE(Shown().size(), QSize(1536, 2048));
    }

    void viewWindowChoosesTheReaderByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");  // "bmp", "ico", "jpeg" or literal bytes
        QTest::addColumn<QSize>("size");          // shown size; empty when it fails
        QTest::addColumn<QString>("error");
        QTest::newRow("bmp larger, shrunk with aspect") << "wide.bmp" << QByteArray("bmp") << QSize(601, 120) << "";
        QTest::newRow("BMP in capitals") << "small.BMP" << QByteArray("bmp-small") << QSize(50, 40) << "";
        QTest::newRow("ico") << "icon.ico" << QByteArray("ico") << QSize(32, 32) << "";
        QTest::newRow("JPEG in capitals") << "photo.JPEG" << QByteArray("jpeg") << QSize(460, 345) << "";
        QTest::newRow("png") << "picture.png" << QByteArray("png") << QSize()
                             << "Unknown picture file extension (.png)";
        QTest::newRow("PNG keeps its case")
            << "picture.PNG" << QByteArray("png") << QSize() << "Unknown picture file extension (.PNG)";
        // A RAW file is shown by its embedded JPEG; et-Nikon.nef holds only
        // placeholders where a NEF keeps them.
        QTest::newRow("camera RAW without a JPEG")
            << "DSC_0001.NEF" << QByteArray("nef") << QSize() << "holds no JPEG preview that can be shown";
        QTest::newRow("no extension") << "picture" << QByteArray("jpeg") << QSize()
                                      << "Unknown picture file extension (.)";
        QTest::newRow("bmp holding a JPEG") << "photo.bmp" << QByteArray("jpeg") << QSize() << "Cannot load picture";
        QTest::newRow("jpg holding text") << "text.jpg" << QByteArray("hello") << QSize() << "Not a JPEG file";
        QTest::newRow("emf") << "drawing.emf" << QByteArray("emf") << QSize()
                             << "this system has no reader for .emf pictures";
        QTest::newRow("WMF") << "drawing.WMF" << QByteArray("wmf") << QSize()
                             << "this system has no reader for .WMF pictures";
    }
    void viewWindowChoosesTheReaderByExtension()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QSize, size);
        QFETCH(QString, error);
        QString path;
        if (content == "bmp") {
            path = SavedByQt(name, Solid(1000, 200, Qt::red), "BMP");
        } else if (content == "bmp-small") {
            path = SavedByQt(name, Solid(50, 40, Qt::red), "BMP");
        } else if (content == "ico") {
            path = SavedByQt(name, Solid(32, 32, Qt::red), "ICO");
        } else if (content == "png") {
            path = SavedByQt(name, Solid(20, 20, Qt::red), "PNG");
        } else if (content == "jpeg") {
            path = CopyOf("DSCN0010.jpg", name);
        } else if (content == "nef") {
            path = CopyOf("et-Nikon.nef", name);
        } else {
            path = Write(name, content);
        }
        // A picture that fails replaces the one shown before by its name
        // and the reason.
        const QString before = CopyOf("Canon_40D.jpg", QStringLiteral("before.jpg"));
        Open({before, path});
        const int row = form1_->ListView1->Item(0)->Caption() == before ? 0 : 1;
        DoubleClickWithSelection({row});
        DoubleClickWithSelection({1 - row});
        QVERIFY(View().isVisible());
        if (error.isEmpty()) {
            QVERIFY2(ui_->Boxes.isEmpty(), qPrintable(Errors().join('\n')));
            QCOMPARE(Shown().size(), size);
            if (content != "jpeg") {
                // Centred in the 601 x 345 area.
                const QImage drawn = View().Image1->grab().toImage();
                QCOMPARE(RedArea(drawn),
                         QRect((601 - size.width()) / 2, (345 - size.height()) / 2, size.width(), size.height()));
            }
        } else {
            QCOMPARE(ui_->Boxes.size(), 1);
            QVERIFY2(ui_->Boxes[0].Text.startsWith(name + QLatin1Char('\n')) && ui_->Boxes[0].Text.contains(error),
                     qPrintable(ui_->Boxes[0].Text));
            QCOMPARE(View().Image1->text(), ui_->Boxes[0].Text);
            QVERIFY(View().Picture().isNull());
            QVERIFY(View().Image1->pixmap().isNull());
            QCOMPARE(View().windowTitle(), QStringLiteral("View - %1 - %2 of 2 - number 1").arg(name).arg(2 - row));
        }
    }

    void viewWindowTurnsJpegsUprightByTheirExifOrientation()
    {
        // Stored: left half red, right half blue, to be turned a quarter
        // clockwise: upright, red on top.
        const QString turned = Write(QStringLiteral("turned.jpg"), ExifJpeg(RedBlue(64, 32), 6, {}));
        const QString plain = Write(QStringLiteral("plain.jpg"), ExifJpeg(RedBlue(64, 32), 1, {}));
        Open({turned, plain});
        const int turnedRow = form1_->ListView1->Item(0)->Caption() == turned ? 0 : 1;
        DoubleClickWithSelection({turnedRow});
        QImage picture = View().Picture();
        QCOMPARE(picture.size(), QSize(32, 64));
        QVERIFY(IsRed(picture.pixel(16, 8)));
        QVERIFY(IsBlue(picture.pixel(16, 56)));
        DoubleClickWithSelection({1 - turnedRow});
        picture = View().Picture();
        QCOMPARE(picture.size(), QSize(64, 32));
        QVERIFY(IsRed(picture.pixel(8, 16)));

        // Mirrored (codes 2 to 4): the stored picture mirrored as Qt mirrors it.
        const QString patterned = Write(QStringLiteral("patterned.jpg"), ExifJpeg(Pattern(64, 32), 1, {}));
        const QImage stored = LoadScreenPicture(PathBytes(patterned), QSize(64, 32)).convertToFormat(QImage::Format_RGB32);
        const struct {
            int Code;
            bool Across;
            bool Down;
        } mirrors[] = {{2, true, false}, {3, true, true}, {4, false, true}};
        for (const auto& mirror : mirrors) {
            const QString path =
                Write(QStringLiteral("mirrored%1.jpg").arg(mirror.Code), ExifJpeg(Pattern(64, 32), mirror.Code, {}));
            QCOMPARE(LoadScreenPicture(PathBytes(path), QSize(64, 32)).convertToFormat(QImage::Format_RGB32),
                     stored.mirrored(mirror.Across, mirror.Down));
        }

        // A camera's portrait shot (2048 x 1536 stored, "Rotate 90 CW").
        const QString portrait = CopyOf("canon_hdr_NO.jpg", QStringLiteral("portrait.jpg"));
        form1_->Deleteall1->trigger();
        Open({portrait});
        DoubleClickWithSelection({0});
        QVERIFY(View().Picture().height() > View().Picture().width());
        QCOMPARE(Shown().height(), 345);
        QVERIFY(std::abs(Shown().width() - 259) <= 1);
    }

    void viewWindowStepsThroughTheListAndNumbersThePictureShown()
    {
        const QString a = CopyOf("DSCN0010.jpg", QStringLiteral("a.jpg"));
        const QString b = CopyOf("Canon_40D.jpg", QStringLiteral("b.jpg"));
        const QString c = CopyOf("canon-ixus.jpg", QStringLiteral("c.jpg"));
        Open({c, a, b});
        TListView* list = form1_->ListView1;
        const auto numbers = [list] {
            return QStringList{list->Item(0)->Number(), list->Item(1)->Number(), list->Item(2)->Number()};
        };
        const auto expectShown = [&](int row, const QString& caption) {
            QTRY_VERIFY_WITH_TIMEOUT(!View().Loading(), 20000);
            QCOMPARE(View().ShownIndex().value_or(99), std::size_t(row));
            QCOMPARE(View().windowTitle(), caption);
            QCOMPARE(list->SelectedIndices(), std::vector<std::size_t>{std::size_t(row)});
            QCOMPARE(list->currentItem(), list->Item(row));
            QCOMPARE(View().Picture().isNull(), false);
        };
        DoubleClickWithSelection({0});
        QCOMPARE(View().windowTitle(), QStringLiteral("View - a.jpg - 1 of 3 - number 1"));
        QCOMPARE(View().Picture().size(), QSize(640, 480));
        // The next picture is decoded ahead: the step shows it at once.
        QTRY_VERIFY_WITH_TIMEOUT(View().Decoded(1), 20000);

        QTest::keyClick(&View(), Qt::Key_3, Qt::KeypadModifier);
        QVERIFY(!View().Loading());
        QCOMPARE(numbers(), QStringList({"3", "1", "1"}));
        expectShown(1, QStringLiteral("View - b.jpg - 2 of 3 - number 1"));
        QCOMPARE(View().Picture().size(), QSize(100, 68));
        QTest::keyClick(&View(), Qt::Key_5);
        QCOMPARE(numbers(), QStringList({"3", "5", "1"}));
        expectShown(2, QStringLiteral("View - c.jpg - 3 of 3 - number 1"));
        // On the last picture a number stays there, and so does Right.
        QTest::keyClick(&View(), Qt::Key_6);
        QCOMPARE(numbers(), QStringList({"3", "5", "6"}));
        expectShown(2, QStringLiteral("View - c.jpg - 3 of 3 - number 6"));
        const QString first = QStringLiteral("View - a.jpg - 1 of 3 - number 3");
        const QString second = QStringLiteral("View - b.jpg - 2 of 3 - number 5");
        const QString third = QStringLiteral("View - c.jpg - 3 of 3 - number 6");
        struct Step {
            Qt::Key Key;
            int Row;
            QString Caption;
        };
        for (const Step& step :
             {Step{Qt::Key_Right, 2, third}, Step{Qt::Key_Left, 1, second}, Step{Qt::Key_Home, 0, first},
              Step{Qt::Key_PageUp, 0, first}, Step{Qt::Key_End, 2, third}, Step{Qt::Key_PageUp, 1, second},
              Step{Qt::Key_PageDown, 2, third}}) {
            QTest::keyClick(&View(), step.Key);
            expectShown(step.Row, step.Caption);
        }

        // Numbers given here are steps of the list's history; the caption
        // follows an undo and a sort.
        form1_->UndoAction->trigger();
        QCOMPARE(numbers(), QStringList({"3", "5", "1"}));
        QCOMPARE(View().windowTitle(), QStringLiteral("View - c.jpg - 3 of 3 - number 1"));
        form1_->ListView1ColumnClick(0);  // ascending, as it stands
        form1_->ListView1ColumnClick(0);  // descending: c, b, a
        QCOMPARE(View().windowTitle(), QStringLiteral("View - c.jpg - 1 of 3 - number 1"));
        QTest::keyClick(&View(), Qt::Key_Right);
        expectShown(1, QStringLiteral("View - b.jpg - 2 of 3 - number 5"));

        // Other digits and a digit with Ctrl do nothing.
        QTest::keyClick(&View(), Qt::Key_7);
        QTest::keyClick(&View(), Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(list->Item(1)->Number(), QStringLiteral("5"));

        // Escape and Enter hide the window as "OK" does.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            DoubleClickWithSelection({0});
            QVERIFY(View().isVisible());
            QTest::keyClick(&View(), key);
            QVERIFY(!View().isVisible());
        }
        QVERIFY(ui_->Boxes.isEmpty());
    }

    void viewWindowKeypadNumbersWhateverNumLockSays()
    {
        QStringList paths;
        for (int i = 0; i < 8; ++i) {
            paths << Write(QStringLiteral("p%1.jpg").arg(i), ExifJpeg(RedBlue(16, 8), 1, {}));
        }
        Open(paths);
        DoubleClickWithSelection({0});
        // With Num Lock off the keypad's 1 to 6 are End, Down, Page Down,
        // Left, Begin (Clear to Qt) and Right: each numbers the picture shown
        // and steps on, as its digit does.
        const Qt::Key keypad[] = {Qt::Key_End,  Qt::Key_Down,  Qt::Key_PageDown,
                                  Qt::Key_Left, Qt::Key_Clear, Qt::Key_Right};
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(&View(), keypad[i], Qt::KeypadModifier);
            QCOMPARE(form1_->ListView1->Item(i)->Number(), QString::number(i + 1));
            QCOMPARE(View().ShownIndex().value_or(99), std::size_t(i + 1));
        }
        // The main keyboard's keys of the same names still step and number
        // nothing.
        struct Step {
            Qt::Key Key;
            std::size_t Shown;
        };
        for (const Step& step : {Step{Qt::Key_Left, 5}, Step{Qt::Key_Right, 6}, Step{Qt::Key_End, 7},
                                 Step{Qt::Key_PageUp, 6}, Step{Qt::Key_Home, 0}, Step{Qt::Key_PageDown, 1}}) {
            QTest::keyClick(&View(), step.Key);
            QCOMPARE(View().ShownIndex().value_or(99), step.Shown);
        }
        QCOMPARE(Numbers(), QStringList({"1", "2", "3", "4", "5", "6", "1", "1"}));
        // The list keeps to the keypad's digits.
        form1_->ListView1->setFocus();
        QTest::keyClick(form1_->ListView1, Qt::Key_End, Qt::KeypadModifier);
        QTest::keyClick(form1_->ListView1, Qt::Key_3, Qt::KeypadModifier);
        QCOMPARE(Numbers().last(), QStringLiteral("3"));
        QCOMPARE(Numbers().mid(0, 7), QStringList({"1", "2", "3", "4", "5", "6", "1"}));
    }

    void viewWindowSaysWhyAPictureSteppedToCannotBeShown()
    {
        const QString a = CopyOf("Canon_40D.jpg", QStringLiteral("a.jpg"));
        const QString broken = Write(QStringLiteral("b.jpg"), QByteArray("not a picture"));
        Open({a, broken});
        DoubleClickWithSelection({0});
        QTest::keyClick(&View(), Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(!View().Loading(), 20000);
        // Stepping on: no box, the name and the reason stand in the
        // picture's place.
        QVERIFY(ui_->Boxes.isEmpty());
        QVERIFY2(View().Image1->text().startsWith(QStringLiteral("b.jpg\nNot a JPEG file")),
                 qPrintable(View().Image1->text()));
        QVERIFY(View().Picture().isNull());
        QCOMPARE(View().windowTitle(), QStringLiteral("View - b.jpg - 2 of 2 - number 1"));
        QTest::keyClick(&View(), Qt::Key_4);
        QCOMPARE(form1_->ListView1->Item(1)->Number(), QStringLiteral("4"));
        QTest::keyClick(&View(), Qt::Key_Left);
        QTRY_VERIFY_WITH_TIMEOUT(!View().Loading(), 20000);
        QCOMPARE(View().Picture().size(), QSize(100, 68));
        QVERIFY(View().Image1->text().isEmpty());
    }

    void aNameThatIsNotUtf8IsShownInTheViewWindowTheStripAndThePreview()
    {
        // "caf\xE9.jpg": the é as the single Latin-1 byte 0xE9, as old
        // cameras and zip archives write it. Its shown text does not encode
        // back to these bytes, so every window must reach the file by them.
        const BytesNamedCopy copy(PathBytes(dir_->path()) + "/caf\xE9.jpg", QStringLiteral("DSCN0010.jpg"));
        const std::string& path = copy.Path();
        form1_->Pictures.Open({path}, true);
        QCOMPARE(form1_->ListView1->Count(), 1);

        // The preview.
        form1_->CheckBox1->setChecked(true);
        ClickWithSelection({0});
        QVERIFY(ui_->Boxes.isEmpty());
        QCOMPARE(Preview(), Rgb(ThumbnailOf(CorpusPath(QStringLiteral("DSCN0010.jpg")))));

        // The view window: the picture, and its name in the caption through
        // the locale's decoding, as the list shows it.
        DoubleClickWithSelection({0});
        QVERIFY(ui_->Boxes.isEmpty());
        QVERIFY(View().Image1->text().isEmpty());
        QCOMPARE(View().Picture().size(), QSize(640, 480));
        const QString name = QFile::decodeName(QByteArrayLiteral("caf\xE9.jpg"));
        QVERIFY2(View().windowTitle().startsWith(QStringLiteral("View - ") + name + QStringLiteral(" - 1 of 1")),
                 qPrintable(View().windowTitle()));

        // The strip.
        TThumbView* strip = windows_->Form4->JvThumbView1;
        form1_->CheckBox3->click();
        QTRY_COMPARE_WITH_TIMEOUT(strip->Pending(), 0, 20000);
        QCOMPARE(strip->Count(), 1);
        QCOMPARE(strip->StateAt(0), TThumbView::TThumbState::Shown);
        QCOMPARE(strip->ImageAt(0).size(), QSize(200, 150));
    }

    void stripClickShowsTheInfoWhileThePointerStaysWithin100Pixels()
    {
        const QString a = CorpusPath("DSCN0010.jpg");
        const QString b = CorpusPath("Canon_40D.jpg");
        Open({a, b});
        TForm4& strip = *windows_->Form4;
        TThumbView* view = strip.JvThumbView1;
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        QTRY_COMPARE(view->Pending(), 0);
        QCOMPARE(view->Paths(), QStringList({b, a}));

        struct Case {
            int ClickY;   // in the viewport, within the first cell
            int MoveBy;   // from the click, screen pixels
            bool HintOn;  // after the move
        };
        for (const Case& step :
             {Case{30, 100, true}, Case{30, 101, false}, Case{150, -100, true}, Case{150, -101, false}}) {
            const QPoint local(60, step.ClickY);
            const QPoint global = view->viewport()->mapToGlobal(local);
            QCursor::setPos(global);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, local);
            QCOMPARE(strip.HintAnchorY, global.y());
            QVERIFY(view->ShowHint());
            QVERIFY(view->HintText().contains(QStringLiteral("Canon / Canon EOS 40D")));
            QCOMPARE(view->SelectedIndex(), -1);

            // Sideways moves play no part.
            const QPoint moved(global.x() + 37, global.y() + step.MoveBy);
            QCursor::setPos(moved);
            QTest::mouseMove(view->viewport(), view->viewport()->mapFromGlobal(moved));
            QCOMPARE(view->ShowHint(), step.HintOn);
        }

        // A click on the second cell takes its info; one on empty space
        // switches the tooltip off and keeps the text.
        const QPoint second(60, 204 + 30);
        QCursor::setPos(view->viewport()->mapToGlobal(second));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
        QVERIFY(view->HintText().contains(QStringLiteral("NIKON")));
        const QPoint empty(60, 430);
        QCursor::setPos(view->viewport()->mapToGlobal(empty));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, empty);
        QVERIFY(!view->ShowHint());
        QVERIFY(view->HintText().contains(QStringLiteral("NIKON")));
        QCOMPARE(view->SelectedIndex(), -1);
        QVERIFY(ui_->Boxes.isEmpty());
    }

    void stripKeysMoveTheSelectionAndItsSizeIsFixed()
    {
        QStringList paths;
        for (int i = 0; i < 5; ++i) {
            paths << CopyOf("Canon_40D.jpg", QStringLiteral("p%1.jpg").arg(i));
        }
        Open(paths);
        TForm4& strip = *windows_->Form4;
        TThumbView* view = strip.JvThumbView1;
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        view->setFocus();
        struct Step {
            Qt::Key Key;
            int Selected;
        };
        for (const Step& step : {Step{Qt::Key_Down, 0}, Step{Qt::Key_Down, 1}, Step{Qt::Key_Right, 2},
                                 Step{Qt::Key_End, 4}, Step{Qt::Key_Right, 4}, Step{Qt::Key_Up, 3},
                                 Step{Qt::Key_Left, 2}, Step{Qt::Key_Home, 0}, Step{Qt::Key_Left, 0}}) {
            QTest::keyClick(view, step.Key);
            QCOMPARE(view->SelectedIndex(), step.Selected);
        }
        // The selected thumbnail is scrolled into sight.
        QTest::keyClick(view, Qt::Key_End);
        QVERIFY(view->viewport()->rect().intersects(view->visualRect(view->model()->index(4, 0))));

        const QSize fixed = strip.size();
        strip.resize(400, 700);
        view->resize(300, 600);
        QCOMPARE(strip.size(), fixed);
        QCOMPARE(strip.frameGeometry().size(), QSize(230, 518));
        QCOMPARE(view->size(), QSize(201, 457));
        strip.move(5, 6);
        QCOMPARE(strip.pos(), QPoint(5, 6));
    }

    void stripShowsBmpAndIcoFilesAsTheViewWindowDoes()
    {
        const QString bmp = SavedByQt(QStringLiteral("a.bmp"), Solid(300, 150, Qt::red), "BMP");
        const QString ico = SavedByQt(QStringLiteral("b.ICO"), Solid(32, 32, Qt::blue), "ICO");
        const QString notBmp = Write(QStringLiteral("c.bmp"), QByteArray("not a picture"));
        Open({bmp, ico, notBmp});
        TThumbView* view = windows_->Form4->JvThumbView1;
        QTRY_COMPARE(view->Pending(), 0);
        QCOMPARE(view->Paths(), QStringList({bmp, ico, notBmp}));
        QCOMPARE(view->StateAt(0), TThumbView::TThumbState::Shown);
        QCOMPARE(view->ImageAt(0).size(), QSize(200, 100));
        QVERIFY(IsRed(view->ImageAt(0).pixel(100, 50)));
        QCOMPARE(view->StateAt(1), TThumbView::TThumbState::Shown);
        QCOMPARE(view->ImageAt(1).size(), QSize(32, 32));
        QVERIFY(IsBlue(view->ImageAt(1).pixel(16, 16)));
        QCOMPARE(view->StateAt(2), TThumbView::TThumbState::Failed);
    }

    void stripKeepsThePictureOfTheListAndOfTheViewWindowInSight()
    {
        QStringList paths;
        for (int i = 0; i < 12; ++i) {
            paths << Write(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), ExifJpeg(RedBlue(16, 8), 1, {}));
        }
        Open(paths);
        TForm4& strip = *windows_->Form4;
        TThumbView* view = strip.JvThumbView1;
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        const auto inSight = [view](int row) {
            return view->viewport()->rect().contains(view->visualRect(view->model()->index(row, 0)));
        };
        QVERIFY(inSight(0) && !inSight(9));

        // Selected in the list, by a click there or by the keys.
        SelectRows({9});
        QVERIFY(inSight(9));
        form1_->ListView1->setFocus();
        QTest::keyClick(form1_->ListView1, Qt::Key_Home);
        QVERIFY(inSight(0));
        // Several selected: the current item where it is one of them.
        SelectRows({2, 11});
        form1_->ListView1->setCurrentItem(form1_->ListView1->Item(11), 0, QItemSelectionModel::NoUpdate);
        SelectRows({2, 11});
        QVERIFY(inSight(11));

        // Shown in the view window: after a double click, and step by step.
        DoubleClickWithSelection({4, 5});
        QVERIFY(inSight(5));
        QTest::keyClick(&View(), Qt::Key_End);
        QVERIFY(inSight(11));
        QTest::keyClick(&View(), Qt::Key_Home);
        QVERIFY(inSight(0));
        // The strip's own selection stays as it was: none.
        QCOMPARE(view->SelectedIndex(), -1);
    }

    void stripIsTiedToTheList()
    {
        const QString a = CopyOf("DSCN0010.jpg", QStringLiteral("a.jpg"));
        const QString b = CopyOf("Canon_40D.jpg", QStringLiteral("b.jpg"));
        const QString c = CopyOf("canon-ixus.jpg", QStringLiteral("c.jpg"));
        Open({a, b, c});
        TForm4& strip = *windows_->Form4;
        TThumbView* view = strip.JvThumbView1;
        TListView* list = form1_->ListView1;
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        QTRY_COMPARE(view->Pending(), 0);
        QCOMPARE(view->Paths(), QStringList({a, b, c}));
        QCOMPARE(view->NumberAt(0), QStringLiteral("1"));

        // The badge follows the list: a number given there, an undo.
        SelectRows({1});
        form1_->N41->trigger();
        QCOMPARE(view->NumberAt(1), QStringLiteral("4"));
        QCOMPARE(view->NumberAt(0), QStringLiteral("1"));
        const QImage before = view->viewport()->grab().toImage();
        form1_->UndoAction->trigger();
        QCOMPARE(view->NumberAt(1), QStringLiteral("1"));
        // and so does what is drawn.
        QVERIFY(view->viewport()->grab().toImage() != before);

        // A click on a thumbnail selects its picture in the list (and
        // nothing else); the strip's own selection is cleared.
        SelectRows({0, 1});
        const QRect third = view->visualRect(view->model()->index(2, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(list->SelectedIndices(), std::vector<std::size_t>{2});
        QCOMPARE(list->currentItem(), list->Item(2));
        QCOMPARE(view->SelectedIndex(), -1);

        // The keypad numbers the list's selection there too; the main
        // keyboard's digits do not.
        SelectRows({0, 2});
        view->setFocus();
        QTest::keyClick(view, Qt::Key_5, Qt::KeypadModifier);
        QCOMPARE(list->Item(0)->Number(), QStringLiteral("5"));
        QCOMPARE(list->Item(1)->Number(), QStringLiteral("1"));
        QCOMPARE(list->Item(2)->Number(), QStringLiteral("5"));
        QCOMPARE(view->NumberAt(2), QStringLiteral("5"));
        QTest::keyClick(view, Qt::Key_6);
        QCOMPARE(list->Item(0)->Number(), QStringLiteral("5"));

        // Closed by a window manager's close box: "View all picture" goes
        // off with it, and ticking it brings the strip back.
        QVERIFY(form1_->CheckBox3->isChecked());
        QVERIFY(strip.close());
        QVERIFY(!strip.isVisible());
        QVERIFY(!form1_->CheckBox3->isChecked());
        form1_->CheckBox3->click();
        QVERIFY(strip.isVisible());
        QCOMPARE(view->NumberAt(0), QStringLiteral("5"));
        QVERIFY(ui_->Boxes.isEmpty());
    }

    void viewPictureExternalAsksTheDesktopForEachSelectedFileEveryTime()
    {
        const QString a = CopyOf("Canon_40D.jpg", QStringLiteral("a.jpg"));
        const QString b = CopyOf("Canon_40D.jpg", QStringLiteral("b.jpg"));
        const QString c = CopyOf("Canon_40D.jpg", QStringLiteral("c.jpg"));
        Open({a, b, c});
        form1_->ListView1->Item(0)->setSelected(true);
        form1_->ListView1->Item(2)->setSelected(true);
        form1_->Viewpictureexternal1->trigger();
        form1_->Viewpictureexternal1->trigger();
        QCOMPARE(ui_->OpenedDocuments, QStringList({a, c, a, c}));

        // The real services hand the desktop a file URL of exactly the path,
        // whatever characters it holds.
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
        QtUiServices real;
        const QString odd = dir_->filePath(QStringLiteral("a #1?;&$(x) %20.jpg"));
        real.OpenDocument(PathBytes(odd));
        real.OpenDocument(PathBytes(a));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.Urls.size(), 2);
        QCOMPARE(catcher.Urls[0].toLocalFile(), odd);
        QCOMPARE(catcher.Urls[1].toLocalFile(), a);
    }
};

QTEST_MAIN(ViewersTest)
#include "viewers_test.moc"
