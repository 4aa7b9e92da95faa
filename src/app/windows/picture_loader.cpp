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
#include <QTransform>

#include "bytestream.h"
#include "camera_segments.h"
#include "file_bytes.h"
#include "jpeg_decode.h"
#include "picture_file.h"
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

CameraSegments ReadFileCameraSegments(const std::string& path)
{
    try {
        FileByteStream stream(path);
        return ReadCameraSegments(stream);
    } catch (const std::exception&) {
        return {};
    }
}

QImage ReadPictureWithQt(const QString& path, const PictureFile& file)
{
    const char* format = file.Kind == PictureKind::Icon ? "ico" : "bmp";
    QByteArray data(reinterpret_cast<const char*>(file.Bytes.data()), static_cast<qsizetype>(file.Bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        throw std::runtime_error(QCoreApplication::translate("TPictureLoader", "Cannot load picture \"%1\". %2")
                                     .arg(path, reader.errorString())
                                     .toStdString());
    }
    return picture;
}

namespace {

// The part of a picture stored upright, the rest black; see
// LoadUprightJpegImage.
QImage DecodeJpegPart(const std::vector<uint8_t>& bytes, const CameraSegments& camera,
                      const std::function<QRect(QSize)>& part, JpegDecodeLimits limits)
{
    QImage image;
    const JpegRegion done = DecodeJpegRegionInto(
        bytes.data(), bytes.size(),
        [&part](int width, int height) {
            const QRect wanted = part(QSize(width, height));
            return JpegRegion{wanted.x(), wanted.y(), wanted.width(), wanted.height()};
        },
        [&image](int width, int height) {
            // Zeroed by the system page by page as the rows are written: the
            // rows out of sight cost no memory and no time.
            const std::size_t stride = static_cast<std::size_t>(width) * 4;
            auto* memory = static_cast<uchar*>(std::calloc(stride, static_cast<std::size_t>(height)));
            if (memory != nullptr) {
                image = QImage(
                    memory, width, height, static_cast<qsizetype>(stride), QImage::Format_RGB32,
                    [](void* rows) { std::free(rows); }, memory);
            }
            if (image.isNull()) {
                std::free(memory);
                throw ImagingError(
                    QCoreApplication::translate("TPictureLoader", "Out of memory for the picture").toStdString());
            }
            return PixelRows{memory, stride};
        },
        limits);
    if (image.isNull() || done.Width <= 0 || done.Height <= 0) {
        return image;
    }
    // Only the part decoded is converted, in place.
    QImage inSight(image.bits() + static_cast<qsizetype>(done.Y) * image.bytesPerLine() +
                       static_cast<qsizetype>(done.X) * 4,
                   done.Width, done.Height, image.bytesPerLine(), QImage::Format_RGB32);
    ConvertToScreenColours(inSight, camera);
    if (inSight.colorSpace().isValid()) {
        image.setColorSpace(inSight.colorSpace());
    }
    return image;
}

}  // namespace

QImage LoadUprightJpegImage(const std::string& path, QSize area, ImagingStop stop,
                            const std::function<QRect(QSize)>& part)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path, kMaxPictureFileBytes);
    const CameraSegments camera = ReadCameraSegments(bytes.data(), bytes.size());
    const int orientation = camera.Orientation;
    if (part) {
        if (orientation > 1) {
            return {};
        }
        JpegDecodeLimits limits = kShowJpegDecode;
        limits.Stop = std::move(stop);
        return DecodeJpegPart(bytes, camera, part, limits);
    }
    // A picture turned a quarter (codes 5 to 8) covers the area turned.
    if (orientation >= 5 && orientation <= 8) {
        area.transpose();
    }
    JpegDecodeLimits limits = kShowJpegDecode;
    limits.Stop = std::move(stop);
    QImage image;
    DecodeJpegReducedInto(
        bytes.data(), bytes.size(), area.width(), area.height(),
        [&image](int width, int height) {
            image = QImage(width, height, QImage::Format_RGB32);
            if (image.isNull()) {
                throw ImagingError(
                    QCoreApplication::translate("TPictureLoader", "Out of memory for the picture").toStdString());
            }
            return PixelRows{image.bits(), static_cast<std::size_t>(image.bytesPerLine())};
        },
        limits);
    ConvertToScreenColours(image, camera);
    // Qt turns 32-bit pictures by quarters in place of a pixel-by-pixel walk,
    // and mirrors a picture it is handed in its own rows (no second copy).
    switch (orientation) {
    case 2: return std::move(image).mirrored(true, false);
    case 3: return std::move(image).mirrored(true, true);
    case 4: return std::move(image).mirrored(false, true);
    case 5: return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return image.transformed(QTransform().rotate(90));
    case 7: return image.transformed(QTransform().rotate(270)).mirrored(true, false);
    case 8: return image.transformed(QTransform().rotate(270));
    default: return image;
    }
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
