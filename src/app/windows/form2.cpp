#include "form2.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTransform>

#include "exif/formatting.h"
#include "exif/imgdata.h"
#include "jpeg_decode.h"
#include "text.h"
#include "window_font.h"
#include "window_frame.h"

namespace {

constexpr uint16_t kOrientationTag = 0x0112;

std::string Bytes(const QString& text) { return text.toStdString(); }

[[noreturn]] void FailToOpen(const QString& path, const QFile& file) {
    throw std::runtime_error("Cannot open file \"" + PathBytes(path) + "\". " + Bytes(file.errorString()));
}

// The orientation code of the first image directory; 1 (as stored) when the
// file has none or the reading fails.
int ExifOrientation(const QString& path) {
    TimgData reading(DecodeTags);
    if (!reading.ReadFile(PathBytes(path)) || !reading.ContainsExif()) {
        return 1;
    }
    TImageInfo& exif = *reading.ExifInfo;
    exif.ResetTagCursor();
    TTagEntry entry;
    while (exif.NextTag(0, entry)) {
        if (entry.Tag == kOrientationTag) {
            // Compared as a double first: a file may store any number here.
            const double code = NumericValue(entry.RawValue, entry.Format, exif.BigEndian);
            return code >= 1 && code <= 8 ? static_cast<int>(code) : 1;
        }
    }
    return 1;
}

QImage LoadJpeg(const QString& path, QSize cover) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        FailToOpen(path, file);
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw std::runtime_error("Cannot read file \"" + PathBytes(path) + "\". " + Bytes(file.errorString()));
    }
    const int orientation = ExifOrientation(path);
    // Codes 5 to 8 turn the picture a quarter: the stored one must cover the
    // area turned as well.
    if (orientation >= 5 && orientation <= 8) {
        cover.transpose();
    }
    const RgbImage rgb = DecodeJpegReduced(reinterpret_cast<const uint8_t*>(data.constData()),
                                           static_cast<std::size_t>(data.size()), cover.width(), cover.height());
    return ApplyExifOrientation(ImageFromRgb(rgb), orientation);
}

// Qt's reader of exactly that format: a file with other contents fails.
QImage LoadWithQt(const QString& path, const char* format) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        FailToOpen(path, file);
    }
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        throw std::runtime_error("Cannot load picture \"" + PathBytes(path) + "\". " + Bytes(reader.errorString()));
    }
    return picture;
}

}  // namespace

QImage ImageFromRgb(const RgbImage& rgb) {
    if (rgb.Empty() || rgb.Pixels.size() < static_cast<std::size_t>(rgb.Width) * 3 * static_cast<std::size_t>(rgb.Height)) {
        throw ImagingError("The picture holds no pixels");
    }
    QImage image(rgb.Width, rgb.Height, QImage::Format_RGB888);
    if (image.isNull()) {
        throw ImagingError("Out of memory for the picture");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(rgb.Width) * 3;
    for (int y = 0; y < rgb.Height; ++y) {
        std::memcpy(image.scanLine(y), rgb.Pixels.data() + rowBytes * static_cast<std::size_t>(y), rowBytes);
    }
    return image;
}

QImage ApplyExifOrientation(const QImage& picture, int orientation) {
    // Qt's y axis points down, so a positive angle turns clockwise.
    const auto turned = [&picture](int degrees) { return picture.transformed(QTransform().rotate(degrees)); };
    switch (orientation) {
        case 2: return picture.mirrored(true, false);
        case 3: return turned(180);
        case 4: return picture.mirrored(false, true);
        case 5: return turned(90).mirrored(true, false);  // mirrored along the main diagonal
        case 6: return turned(90);
        case 7: return turned(90).mirrored(false, true);  // mirrored along the other diagonal
        case 8: return turned(270);
        default: return picture;
    }
}

QImage LoadViewPicture(const QString& path, QSize cover) {
    const QString extension = QFileInfo(path).suffix();
    const QString kind = extension.toLower();
    if (kind == QLatin1String("jpg") || kind == QLatin1String("jpeg")) {
        return LoadJpeg(path, cover);
    }
    if (kind == QLatin1String("bmp")) {
        return LoadWithQt(path, "bmp");
    }
    if (kind == QLatin1String("ico")) {
        return LoadWithQt(path, "ico");
    }
    if (kind == QLatin1String("emf") || kind == QLatin1String("wmf")) {
        throw std::runtime_error("Cannot show the Windows metafile \"" + PathBytes(path) +
                                 "\": this system has no reader for ." + Bytes(extension) + " pictures");
    }
    throw std::runtime_error("Unknown picture file extension (." + Bytes(extension) + ")");
}

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("View"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(kWidth, kHeight);
    KeepOuterSize(this);
    UseWindowFont(this);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 601, 345);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setScaledContents(false);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(280, 368, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}

void TForm2::LoadPicture(const QString& path) {
    const QSize area = Image1->size();
    QImage picture = LoadViewPicture(path, area);
    QImage shown = picture;
    if (picture.width() > area.width() || picture.height() > area.height()) {
        // A very long, thin picture keeps at least one pixel across.
        const QSize fitted = picture.size().scaled(area, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        shown = picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    Image1->setPixmap(QPixmap::fromImage(shown));
    picture_ = std::move(picture);
}

void TForm2::Button1Click() { hide(); }
