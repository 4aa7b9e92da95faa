// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_loader.h"

#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

#include <QRunnable>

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

bool Wanted(const TLoadTicket& ticket)
{
    return !ticket || ticket->load();
}

}  // namespace

QImage ImageFromRgb(const RgbImage& rgb)
{
    if (rgb.Empty() ||
        rgb.Pixels.size() < static_cast<std::size_t>(rgb.Width) * 3 * static_cast<std::size_t>(rgb.Height)) {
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

TLoadTicket NewLoadTicket()
{
    return std::make_shared<std::atomic<bool>>(true);
}

TPictureLoader::TPictureLoader(int maxThreads, QObject* parent) : QObject(parent)
{
    pool_.setMaxThreadCount(std::max(1, maxThreads));
}

TPictureLoader::~TPictureLoader()
{
    Cancel();
    // The loads post to this object; they must be over before it goes.
    pool_.waitForDone();
}

void TPictureLoader::Request(Job job, Done done, int priority, TLoadTicket ticket)
{
    const quint64 generation = generation_.load();
    auto* runnable = QRunnable::create([this, job = std::move(job), done = std::move(done), generation, ticket] {
        if (generation_.load() != generation || !Wanted(ticket)) {
            return;
        }
        LowerThisThreadsPriority();
        TLoadedPicture loaded;
        QString error;
        try {
            loaded = job();
        } catch (const std::exception& failure) {
            error = DisplayText(failure.what());
        } catch (...) {
            error = QStringLiteral("Unknown error");
        }
        QMetaObject::invokeMethod(
            this,
            [this, done, loaded, error, generation, ticket] {
                if (generation_.load() == generation && Wanted(ticket)) {
                    done(loaded, error);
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
