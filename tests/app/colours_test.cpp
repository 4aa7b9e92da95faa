// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures with an embedded ICC profile or marked Adobe RGB in their EXIF
// data are shown in sRGB in the view window, the strip and the preview;
// pictures without are shown as decoded.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <QColorSpace>
#include <QColorTransform>
#include <QTemporaryDir>
#include <QTest>

#include "../metadata/exif_fixture.h"
#include "camera_segments.h"
#include "jpeg_decode.h"
#include "jpeg_encode.h"
#include "text.h"
#include "windows/picture_loader.h"
#include "windows/thumbview.h"

namespace {

// The picture is 16 by 16, and every check reads row kSide / 2 = 8, which lies inside both
// patches.
constexpr int kSide = 16;

// A pure red patch on the left, a muted blue one on the right, as the file
// stores them. Pure red in Adobe RGB lies outside sRGB and stays pure red;
// the blue tells a conversion from none.
constexpr int kRedX = 2;
// kRedX = 2 and kBlueX = 13 lie well inside the left half (x < 8) and the right half (x >= 8). The
// pixels sampled there are then not blurred by JPEG at the patch border at x = 8.
constexpr int kBlueX = kSide - 3;
// Builds the picture as interleaved RGB, three bytes per pixel, row after row. That makes 16 * 16
// * 3 = 768 bytes, and the pixel (x, y) starts at byte (y * 16 + x) * 3.
RgbImage Patches()
{
    RgbImage patches;
    patches.Width = kSide;
    patches.Height = kSide;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (x < kSide / 2) {
                patches.Pixels.insert(patches.Pixels.end(), {255, 0, 0});
            } else {
                patches.Pixels.insert(patches.Pixels.end(), {90, 140, 200});
            }
        }
    }
    return patches;
}

// Turns the profile into the same vector type that CameraSegments::IccProfile returns, so QCOMPARE
// can set the two side by side.
std::vector<uint8_t> Bytes(const QByteArray& data)
{
    return {data.begin(), data.end()};
}

// The APP2 pieces of a profile: "ICC_PROFILE\0", the piece's number, the count.
std::vector<JpegMarker> IccPieces(const QByteArray& profile, int pieces, bool reversed = false)
{
    std::vector<JpegMarker> markers;
    // Each piece holds the size divided by the count, rounded up. For example, 560 bytes in 3
    // pieces gives 187 per piece, and mid() returns a shorter last piece of 186.
    const qsizetype each = (profile.size() + pieces - 1) / pieces;
    for (int i = 0; i < pieces; ++i) {
        std::vector<uint8_t> data{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
        // Piece numbers start at 1. Byte 12 holds the number and byte 13 holds the count, which
        // PiecesThatDoNotMakeAProfileAreNone then alters.
        data.push_back(static_cast<uint8_t>(i + 1));
        data.push_back(static_cast<uint8_t>(pieces));
        const QByteArray part = profile.mid(i * each, each);
        data.insert(data.end(), part.begin(), part.end());
        markers.push_back({0xE2, data});
    }
    // The reversed order checks that the reader puts the profile together by each piece's number
    // and not by the order of the markers in the file.
    if (reversed) {
        std::reverse(markers.begin(), markers.end());
    }
    return markers;
}

// EXIF data saying Adobe RGB: ColorSpace uncalibrated and interoperability "R03".
JpegMarker AdobeRgbExif(const char* index)
{
    // The three directories hold the EXIF pointer (0x8769), then ColorSpace (0xA001) set to 0xFFFF
    // with the interoperability pointer (0xA005), then the interoperability index (0x0001) holding
    // the four given characters.
    fixture::Tiff tiff;
    const uint32_t ifd0 = tiff.Directory({tiff.Long(0x8769, 0)});
    const uint32_t exif = tiff.Directory({tiff.Short(0xA001, {0xFFFF}), tiff.Long(0xA005, 0)});
    const uint32_t interop = tiff.Directory({tiff.Raw(0x0001, fixture::kAscii, 4, std::string(index, 4))});
    // The two pointers are written as 0 and patched only once the directories they point at have
    // offsets.
    tiff.Patch32(fixture::Tiff::ValueField(ifd0, 0), exif);
    tiff.Patch32(fixture::Tiff::ValueField(exif, 1), interop);
    // The APP1 payload is "Exif", two zero bytes, then the TIFF data.
    const std::string app1 = "Exif" + std::string(2, '\0') + tiff.Bytes();
    return {0xE1, std::vector<uint8_t>(app1.begin(), app1.end())};
}

// Computes the expected sRGB colour with Qt's own Adobe RGB to sRGB transform, independently of
// the code under test.
QRgb AdobeInSrgb(QRgb decoded)
{
    return QColorSpace(QColorSpace::AdobeRgb).transformationToColorSpace(QColorSpace::SRgb).map(decoded);
}

// Compares red, green and blue only, each within the given number of levels. Alpha is ignored.
bool Near(QRgb a, QRgb b, int levels)
{
    return std::abs(qRed(a) - qRed(b)) <= levels && std::abs(qGreen(a) - qGreen(b)) <= levels &&
           std::abs(qBlue(a) - qBlue(b)) <= levels;
}

QString Describe(QRgb c)
{
    return QStringLiteral("%1,%2,%3").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

}  // namespace

// This declaration lets the vector be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(std::vector<JpegMarker>)

class ColoursTest : public QObject {
    Q_OBJECT

private slots:
    void AdobeRgbPicturesShowInSrgb_data();
    void AdobeRgbPicturesShowInSrgb();
    void PiecesThatDoNotMakeAProfileAreNone();
};

void ColoursTest::AdobeRgbPicturesShowInSrgb_data()
{
    const QByteArray profile = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    QVERIFY(!profile.isEmpty());
    QTest::addColumn<std::vector<JpegMarker>>("markers");
    QTest::addColumn<bool>("converted");
    QTest::newRow("no_profile") << std::vector<JpegMarker>{} << false;
    QTest::newRow("icc_profile") << IccPieces(profile, 1) << true;
    QTest::newRow("icc_profile_in_two_pieces") << IccPieces(profile, 2) << true;
    QTest::newRow("icc_pieces_out_of_order") << IccPieces(profile, 3, true) << true;
    QTest::newRow("exif_adobe_rgb") << std::vector<JpegMarker>{AdobeRgbExif("R03")} << true;
    // The index R98 with an uncalibrated ColorSpace must leave the picture as decoded. Only R03
    // counts as Adobe RGB.
    QTest::newRow("exif_uncalibrated_r98") << std::vector<JpegMarker>{AdobeRgbExif("R98")} << false;
    // An embedded profile that is itself sRGB must leave the pixels unconverted.
    QTest::newRow("srgb_profile") << IccPieces(QColorSpace(QColorSpace::SRgb).iccProfile(), 1) << false;
}

void ColoursTest::AdobeRgbPicturesShowInSrgb()
{
    QFETCH(std::vector<JpegMarker>, markers);
    QFETCH(bool, converted);
    const std::vector<uint8_t> jpeg = EncodeJpeg(Patches(), {95, false}, markers);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("patches.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<qsizetype>(jpeg.size()));
    file.close();

    // What libjpeg decodes, and what sRGB makes of it.
    const RgbImage decoded = DecodeJpeg(jpeg.data(), jpeg.size());
    const auto storedAt = [&decoded](int x) {
        // Finds the middle row in the decoded bytes. For x = 13, (8 * 16 + 13) * 3 = 423 is the
        // red byte.
        const std::size_t at = (static_cast<std::size_t>(kSide / 2) * kSide + static_cast<std::size_t>(x)) * 3;
        return qRgb(decoded.Pixels[at], decoded.Pixels[at + 1], decoded.Pixels[at + 2]);
    };
    const auto expectedAt = [&](int x) { return converted ? AdobeInSrgb(storedAt(x)) : storedAt(x); };
    // Pure red must survive the JPEG round trip, because the red patch is expected to stay pure
    // red after conversion too.
    QVERIFY(Near(storedAt(kRedX), qRgb(255, 0, 0), 3));
    if (converted) {
        // The blue patch must move by more than 5 levels under conversion. Otherwise a converted
        // row would also pass with no conversion done.
        QVERIFY2(!Near(expectedAt(kBlueX), storedAt(kBlueX), 5), qPrintable(Describe(expectedAt(kBlueX))));
    }
    // An unconverted picture must match the libjpeg decode exactly. A converted one may differ by
    // 3 levels of rounding from Qt's transform.
    const int levels = converted ? 3 : 0;
    const auto check = [&](const QImage& shown, const char* where) {
        QVERIFY2(!shown.isNull(), where);
        QCOMPARE(shown.size(), QSize(kSide, kSide));
        for (const int x : {kRedX, kBlueX}) {
            const QRgb pixel = shown.pixel(x, kSide / 2);
            QVERIFY2(
                Near(pixel, expectedAt(x), levels),
                qPrintable(QString::fromLatin1(where) + ": " + Describe(pixel) + " for " + Describe(expectedAt(x))));
        }
    };
    // The view window's picture, the strip's thumbnail, the preview.
    check(LoadScreenPicture(PathBytes(path), QSize(kSide, kSide)), "view");
    check(MakeStripThumbnail(PathBytes(path)), "strip");
    // Builds the preview from the same decode and converts it in place, using the segments parsed
    // from the very same JPEG bytes.
    QImage preview = ImageFromRgb(decoded);
    ConvertToScreenColours(preview, ReadCameraSegments(jpeg.data(), jpeg.size()));
    check(preview, "preview");
}

void ColoursTest::PiecesThatDoNotMakeAProfileAreNone()
{
    const QByteArray profile = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    // Feeds whole APP2 payloads, header included, into CameraSegments and returns its reassembled
    // profile.
    const auto profileOf = [](const std::vector<JpegMarker>& pieces) {
        CameraSegments camera;
        for (const JpegMarker& piece : pieces) {
            camera.Icc.push_back(piece.Data);
        }
        return camera.IccProfile();
    };
    QCOMPARE(profileOf(IccPieces(profile, 2)), Bytes(profile));
    QCOMPARE(profileOf(IccPieces(profile, 3, true)), Bytes(profile));
    std::vector<JpegMarker> missing = IccPieces(profile, 3);
    // Dropping piece 2 of 3 leaves a gap, so there is no profile.
    missing.erase(missing.begin() + 1);
    QVERIFY(profileOf(missing).empty());
    std::vector<JpegMarker> twice = IccPieces(profile, 2);
    // Byte 12 is the piece number. Both pieces now claim number 1.
    twice[1].Data[12] = 1;
    QVERIFY(profileOf(twice).empty());
    std::vector<JpegMarker> countsDiffer = IccPieces(profile, 2);
    // Byte 13 is the count. The second piece says 3 while the first says 2.
    countsDiffer[1].Data[13] = 3;
    QVERIFY(profileOf(countsDiffer).empty());
}

QTEST_MAIN(ColoursTest)
#include "colours_test.moc"
