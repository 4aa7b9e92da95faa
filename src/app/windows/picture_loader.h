// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include "picture_pipeline.h"
#include "rgbimage.h"

// The program's picture pipeline: JPEG files decoded by libjpeg, bitmaps
// and icons by Qt's reader of exactly that format (bytes of another kind
// fail: "Cannot load picture "PATH". REASON"), and every picture in the
// colours an sRGB screen shows (ConvertToScreenColours). Made once; safe on
// any thread.
const PicturePipeline& ScreenPictures();

// The pipeline's picture as a QImage, its pixels handed over, not copied:
// Format_RGB32, or Format_ARGB32 for a picture with alpha; null for a null
// picture.
QImage ImageFromScreenPicture(ScreenPicture picture);

// The picture of the file at path (its bytes, as the list holds them) as
// ScreenPictures makes it, as a QImage: covering cover once upright, or
// with part only the part in sight (see PictureRequest::Region; null for a
// picture that has no parts). Safe on any thread; throws as
// PicturePipeline::Load does.
QImage LoadScreenPicture(const std::string& path, QSize cover, ImagingStop stop = {},
                         const std::function<QRect(QSize)>& part = {});

// A 24-bit RGB picture as a QImage (a deep copy). Throws ImagingError when
// there is no memory for it or it holds no pixels.
QImage ImageFromRgb(const RgbImage& rgb);

struct CameraSegments;

// The picture in the colours an sRGB screen shows: converted from the ICC
// profile embedded in its file, or from Adobe RGB where the file's EXIF data
// marks it so. A picture without either, or with a profile Qt cannot use,
// stays as it is. Safe on any thread.
void ConvertToScreenColours(QImage& image, const CameraSegments& camera);

// What a load hands back: the picture, and where a window asked for it, the
// picture as the window shows it (made on the worker as well, so that the
// window's thread only puts it up).
struct TLoadedPicture {
    QImage Picture;
    QImage Shown;
};

// A wish that a load may still be dropped: cleared, the load is skipped if
// it has not started and its result is not handed on.
using TLoadTicket = std::shared_ptr<std::atomic<bool>>;
TLoadTicket NewLoadTicket();

// Runs picture loads on worker threads that yield to the user-interface
// thread, and hands each result to the thread that owns the loader. Blocks
// of 2 MiB and more (pictures, files read whole) are mapped on their own
// from the first loader on, so that memory let go of returns to the system
// at once. The
// loads themselves are those of the picture pipeline (ScreenPictures),
// turned into QImages; the windows only show what comes back.
class TPictureLoader : public QObject {
    Q_OBJECT
public:
    // May throw; the error's text is handed on.
    using Job = std::function<TLoadedPicture()>;
    // loaded.Picture is null when the job failed; error then says why.
    using Done = std::function<void(const TLoadedPicture& loaded, const QString& error)>;

    explicit TPictureLoader(int maxThreads, QObject* parent = nullptr);
    ~TPictureLoader() override;

    // What runs on the loader's thread once a load whose ticket was cleared
    // is over: skipped, stopped or finished, its result released.
    using Dropped = std::function<void()>;

    // Runs job on a worker, loads of higher priority first; done runs on
    // the loader's thread afterwards unless Cancel came between or ticket
    // was cleared. Where the ticket was cleared, dropped runs instead once
    // the load no longer holds any memory (not after a Cancel).
    void Request(Job job, Done done, int priority = 0, TLoadTicket ticket = {}, Dropped dropped = {});
    // Drops every load not yet started and every result still to come.
    void Cancel();
    // Blocks until the running loads are over; their results are then
    // posted to the loader's thread, not yet handed on.
    void WaitForIdle();
    int MaxThreads() const { return pool_.maxThreadCount(); }

private:
    QThreadPool pool_;
    std::atomic<quint64> generation_{0};
};
