// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_loader.h"

#include <cstdlib>
#include <cstring>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <mutex>

#include <stdexcept>
#include <utility>

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QImageReader>
#include <QRunnable>

#include "camera_segments.h"
#include "picture_pipeline.h"
#include "text.h"

namespace {

// Pictures are background work: their threads yield to the user-interface
// thread, which then keeps answering while every core decodes. Linux keeps a
// nice value per thread; raising it needs no privilege.
void LowerThisThreadsPriority()
{
    thread_local bool lowered = false;
    if (!lowered) {
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
        lowered = true;
    }
}

// A picture's pixels, a file read whole and a picture fitted to a window
// take a few MiB and more. glibc maps such a block on its own only while it
// is larger than its threshold, and raises the threshold to the size of each
// mapped block freed (up to 32 MiB): after the first picture, the following
// ones come from the heap, where memory freed stays with the process. A
// fixed threshold keeps every such block mapped on its own, so that what a
// window lets go of goes back to the system at once.
void MapPictureBuffersOnTheirOwn()
{
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 2 << 20); });
}

bool Wanted(const TLoadTicket& ticket)
{
    return !ticket || ticket->load();
}

}  // namespace

QImage ImageFromRgb(const RgbImage& rgb)
{
    if (rgb.Empty() ||
        rgb.Pixels.size() < static_cast<std::size_t>(rgb.Width) * 3 * static_cast<std::size_t>(rgb.Height)) {
        throw ImagingError(QCoreApplication::translate("TPictureLoader", "The picture holds no pixels").toStdString());
    }
    QImage image(rgb.Width, rgb.Height, QImage::Format_RGB888);
    if (image.isNull()) {
        throw ImagingError(
            QCoreApplication::translate("TPictureLoader", "Out of memory for the picture").toStdString());
    }
    const std::size_t rowBytes = static_cast<std::size_t>(rgb.Width) * 3;
    for (int y = 0; y < rgb.Height; ++y) {
        std::memcpy(image.scanLine(y), rgb.Pixels.data() + rowBytes * static_cast<std::size_t>(y), rowBytes);
    }
    return image;
}

void ConvertToScreenColours(QImage& image, const CameraSegments& camera)
{
    QColorSpace space;
    const std::vector<uint8_t> profile = camera.IccProfile();
    if (!profile.empty()) {
        space = QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char*>(profile.data()), static_cast<qsizetype>(profile.size())));
    }
    if (!space.isValid() && camera.AdobeRgb) {
        space = QColorSpace(QColorSpace::AdobeRgb);
    }
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb) || image.isNull()) {
        return;
    }
    image.setColorSpace(space);
    image.convertToColorSpace(QColorSpace::SRgb);
}

namespace {

// A bitmap or an icon decoded by Qt's reader of exactly that format.
ScreenPicture ReadPictureWithQt(const std::vector<uint8_t>& bytes, PictureKind kind, const std::string& path)
{
    const char* format = kind == PictureKind::Icon ? "ico" : "bmp";
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    QImage picture = reader.read();
    if (picture.isNull()) {
        throw std::runtime_error(QCoreApplication::translate("TPictureLoader", "Cannot load picture \"%1\". %2")
                                     .arg(DisplayText(path), reader.errorString())
                                     .toStdString());
    }
    const bool alpha = picture.hasAlphaChannel();
    picture = std::move(picture).convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    ScreenPicture pixels = ScreenPicture::Allocate(picture.width(), picture.height());
    pixels.Alpha = alpha;
    for (int y = 0; y < picture.height(); ++y) {
        std::memcpy(pixels.Row(y), picture.constScanLine(y), static_cast<std::size_t>(picture.width()) * 4);
    }
    return pixels;
}

// The pixels of part of picture as a QImage over the same memory.
QImage PartOf(ScreenPicture& picture, const PictureRect& part)
{
    return QImage(picture.Row(part.Y) + static_cast<std::size_t>(part.X) * 4, part.Width, part.Height,
                  static_cast<qsizetype>(picture.Stride()),
                  picture.Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

}  // namespace

const PicturePipeline& ScreenPictures()
{
    static const PicturePipeline pipeline = [] {
        PicturePipeline made;
        made.RegisterDecoder(PictureKind::Bitmap, ReadPictureWithQt);
        made.RegisterDecoder(PictureKind::Icon, ReadPictureWithQt);
        made.SetColourConversion([](ScreenPicture& picture, const PictureRect& part, const CameraSegments& camera) {
            // In place: the QImage over the part writes into the picture's
            // own rows.
            QImage inPart = PartOf(picture, part);
            const uchar* rows = inPart.constBits();
            ConvertToScreenColours(inPart, camera);
            if (!inPart.isNull() && inPart.constBits() != rows) {
                // Qt made a copy after all: its pixels go back in.
                for (int y = 0; y < part.Height; ++y) {
                    std::memcpy(picture.Row(part.Y + y) + static_cast<std::size_t>(part.X) * 4, inPart.constScanLine(y),
                                static_cast<std::size_t>(part.Width) * 4);
                }
            }
        });
        return made;
    }();
    return pipeline;
}

QImage ImageFromScreenPicture(ScreenPicture picture)
{
    if (picture.Null()) {
        return {};
    }
    const int width = picture.Width();
    const int height = picture.Height();
    const auto stride = static_cast<qsizetype>(picture.Stride());
    const QImage::Format format = picture.Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    uint8_t* memory = picture.Release();
    QImage image(
        memory, width, height, stride, format, [](void* rows) { std::free(rows); }, memory);
    if (image.isNull()) {
        std::free(memory);
    }
    return image;
}

QImage LoadScreenPicture(const std::string& path, QSize cover, ImagingStop stop,
                         const std::function<QRect(QSize)>& part)
{
    PictureRequest request;
    request.CoverWidth = cover.width();
    request.CoverHeight = cover.height();
    request.Stop = stop;
    if (part) {
        request.Region = [&part](int width, int height) {
            const QRect wanted = part(QSize(width, height));
            return PictureRect{wanted.x(), wanted.y(), wanted.width(), wanted.height()};
        };
    }
    return ImageFromScreenPicture(ScreenPictures().Load(path, request));
}

TLoadTicket NewLoadTicket()
{
    return std::make_shared<std::atomic<bool>>(true);
}

TPictureLoader::TPictureLoader(int maxThreads, QObject* parent) : QObject(parent)
{
    MapPictureBuffersOnTheirOwn();
    pool_.setMaxThreadCount(std::max(1, maxThreads));
}

TPictureLoader::~TPictureLoader()
{
    Cancel();
    // The loads post to this object; they must be over before it goes.
    pool_.waitForDone();
}

void TPictureLoader::Request(Job job, Done done, int priority, TLoadTicket ticket, Dropped dropped)
{
    const quint64 generation = generation_.load();
    auto* runnable = QRunnable::create(
        [this, job = std::move(job), done = std::move(done), generation, ticket, dropped = std::move(dropped)] {
            if (generation_.load() != generation) {
                return;
            }
            const auto over = [this, &dropped, generation] {
                if (dropped) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, dropped, generation] {
                            if (generation_.load() == generation) {
                                dropped();
                            }
                        },
                        Qt::QueuedConnection);
                }
            };
            if (!Wanted(ticket)) {
                over();
                return;
            }
            LowerThisThreadsPriority();
            TLoadedPicture loaded;
            QString error;
            try {
                loaded = job();
            } catch (const std::exception& failure) {
                error = ErrorText(failure);
            } catch (...) {
                error = tr("Unknown error");
            }
            if (!Wanted(ticket)) {
                // Nobody waits for it: its pixels go here and now.
                loaded = {};
                over();
                return;
            }
            QMetaObject::invokeMethod(
                this,
                [this, done, dropped, loaded, error, generation, ticket]() mutable {
                    if (generation_.load() != generation) {
                        return;
                    }
                    if (Wanted(ticket)) {
                        done(loaded, error);
                        return;
                    }
                    loaded = {};
                    if (dropped) {
                        dropped();
                    }
                },
                Qt::QueuedConnection);
        });
    pool_.start(runnable, priority);
}

void TPictureLoader::Cancel()
{
    ++generation_;
    pool_.clear();
}

void TPictureLoader::WaitForIdle()
{
    pool_.waitForDone();
}
