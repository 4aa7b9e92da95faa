#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include "rgbimage.h"

class QLabel;
class QPushButton;

// A 24-bit RGB picture as a QImage (a deep copy). Throws ImagingError when
// there is no memory for it.
QImage ImageFromRgb(const RgbImage& rgb);

// Turns a picture as stored into the upright one, for the EXIF orientation
// codes 1 to 8 (2 mirrored, 3 turned half round, 6 to be turned a quarter
// clockwise, ...). Other codes leave the picture as it is.
QImage ApplyExifOrientation(const QImage& picture, int orientation);

// Loads the picture file at path for the view window, the kind chosen by the
// file name's extension without regard to letter case: jpg and jpeg decoded
// by libjpeg and turned upright by their EXIF orientation, bmp and ico by
// Qt's readers. A JPEG may come decoded at a reduced scale that still covers
// cover in both directions (the view shows nothing larger). Throws
// std::runtime_error: "Unknown picture file extension (.<ext>)" for any
// other extension, a text that says so for the metafiles emf and wmf, and
// the reason when the file cannot be opened or decoded.
QImage LoadViewPicture(const QString& path, QSize cover);

// The view window "View": one picture, centred, shrunk to fit with its
// aspect ratio kept when larger than the picture area, at its own size when
// not. "OK" hides the window; the picture stays until the next one.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 624;
    static constexpr int kHeight = 454;

    explicit TForm2(QWidget* parent = nullptr);

    QLabel* Image1;
    QPushButton* Button1;

    // Loads the picture at path into Image1 (see LoadViewPicture). On any
    // failure it throws and Image1 keeps the picture it had.
    void LoadPicture(const QString& path);
    // The picture last loaded, upright and before it was fitted into Image1;
    // null before the first one.
    QImage Picture() const { return picture_; }

    void Button1Click();

private:
    QImage picture_;
};
