// SPDX-License-Identifier: GPL-3.0-or-later
// Fills the strip with 100 pictures of 12 megapixels and compares, in one
// run, with decoding each picture at full size and scaling it down.
//
//   strip_fill [FOLDER] [--growth]
//
// The pictures are made once in FOLDER (default: $TMPDIR/sortiva-strip-bench)
// from corpus photos: decoded, scaled up smoothly to 4000 pixels wide, encoded
// at quality 90, with the photo's EXIF segment put back. Reported: the time to
// fill the strip, the event loop's longest gap meanwhile, the peak memory, and
// the time of the full-size way on as many worker threads.
//
// Then the strip's growth: 100, 2,000 and 10,000 pictures (links to eight
// corpus photos under their own names, each a thumbnail of its own), each
// filled into an empty strip and compared in the same run with the decoder
// floor: the same thumbnails made on as many worker threads with nothing
// else around them. Reported for each size: the fill's wall time over the
// floor's, the longest event-loop gap (with the window thread's CPU time in
// it and when it ended: a gap with little CPU in it is the thread waiting for
// a core, not work of the strip; the first gap, which holds the first layout
// of the rows; and the longest stretch of CPU between two ticks), the memory
// the process holds once the strip is full, and the growth of each from
// 2,000 to 10,000. With --growth only these.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include "gap_meter.h"
#include "jpeg_decode.h"
#include "jpeg_encode.h"
#include "picture_list.h"
#include "text.h"
#include "window_bench.h"
#include "windows/form4.h"

namespace {

constexpr int kPictures = 100;
constexpr int kWidth = 4000;
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// The first APP1 segment holding "Exif", with its marker; empty when none.
QByteArray ExifSegment(const QByteArray& jpeg)
{
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && static_cast<uchar>(jpeg[pos]) == 0xFF) {
        const int marker = static_cast<uchar>(jpeg[pos + 1]);
        const int length = (static_cast<uchar>(jpeg[pos + 2]) << 8) | static_cast<uchar>(jpeg[pos + 3]);
        if (marker == 0xDA || length < 2 || pos + 2 + length > jpeg.size()) {
            break;
        }
        if (marker == 0xE1 && length >= 8 && jpeg.mid(pos + 4, 4) == "Exif") {
            return jpeg.mid(pos, 2 + length);
        }
        pos += 2 + length;
    }
    return {};
}

QImage ToQImage(const RgbImage& rgb)
{
    QImage image(rgb.Width, rgb.Height, QImage::Format_RGB888);
    for (int y = 0; y < rgb.Height; ++y) {
        std::memcpy(image.scanLine(y), rgb.Pixels.data() + static_cast<std::size_t>(y) * rgb.Width * 3,
                    static_cast<std::size_t>(rgb.Width) * 3);
    }
    return image;
}

RgbImage ToRgb(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    RgbImage rgb;
    rgb.Width = image.width();
    rgb.Height = image.height();
    rgb.Pixels.resize(static_cast<std::size_t>(rgb.Width) * rgb.Height * 3);
    for (int y = 0; y < rgb.Height; ++y) {
        std::memcpy(rgb.Pixels.data() + static_cast<std::size_t>(y) * rgb.Width * 3, image.constScanLine(y),
                    static_cast<std::size_t>(rgb.Width) * 3);
    }
    return rgb;
}

bool MakePictures(const QString& folder, QStringList& paths)
{
    QDir().mkpath(folder);
    constexpr int kSourceCount = static_cast<int>(std::size(kLinkSources));
    for (int i = 0; i < kPictures; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("photo_%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        paths << path;
        if (QFile::exists(path)) {
            continue;
        }
        const QString source = QStringLiteral(SORTIVA_CORPUS_DIR "/") + QLatin1String(kLinkSources[i % kSourceCount]);
        const QByteArray original = ReadAll(source);
        QImage picture = ToQImage(DecodeJpeg(reinterpret_cast<const uint8_t*>(original.constData()),
                                             static_cast<std::size_t>(original.size())));
        // Each copy of a photo a little different: mirrored, and at its own quality.
        if ((i / kSourceCount) % 2 == 1) {
            picture = picture.mirrored(true, false);
        }
        const int height = kWidth * picture.height() / picture.width();
        const QImage large = picture.scaled(kWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const std::vector<uint8_t> encoded = EncodeJpeg(ToRgb(large), {88 + i % 5, false});
        QByteArray out(reinterpret_cast<const char*>(encoded.data()), 2);
        out += ExifSegment(original);
        out +=
            QByteArray(reinterpret_cast<const char*>(encoded.data()) + 2, static_cast<qsizetype>(encoded.size()) - 2);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
        std::fprintf(stderr, "made %d of %d pictures\r", i + 1, kPictures);
    }
    return true;
}

// User and system time of the whole process so far, in milliseconds: less
// swayed than wall time by other work on a shared machine.
double CpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

long PeakRssKiB()
{
    return StatusKiB("VmHWM:");
}

std::vector<std::string> PathsAsBytes(const QStringList& paths)
{
    std::vector<std::string> bytes;
    for (const QString& path : paths) {
        bytes.push_back(PathBytes(path));
    }
    return bytes;
}

struct FillFigures {
    int Pictures = 0;
    qint64 FillMs = 0;
    qint64 FloorMs = 0;
    qint64 GapMs = 0;
    double GapCpuMs = 0;    // the window thread's CPU time in that gap
    qint64 GapAtMs = 0;     // when that gap ended, from the fill's start
    qint64 FirstGapMs = 0;  // the first gap: the first layout, feed and paint
    double WorkMs = 0;      // the window thread's longest stretch of CPU between ticks
    qint64 AddMs = 0;  // the Open into the list (sort keys made) and the rows added
    double RssMiB = 0;
    double TrimmedMiB = 0;  // held once malloc_trim gave back the free pages
    double TrimMs = 0;
    double CacheMiB = 0;
};

FillFigures FillOnce(const QStringList& paths)
{
    FillFigures figures;
    figures.Pictures = static_cast<int>(paths.size());
    {
        TForm4 strip;
        strip.show();
        TThumbView& view = *strip.JvThumbView1;
        QCoreApplication::processEvents();
        GapMeter meter;
        QEventLoop loop;
        QObject::connect(&view, &TThumbView::ThumbnailsSettled, &loop, &QEventLoop::quit);
        PictureList list;
        QElapsedTimer clock;
        clock.start();
        list.Open(PathsAsBytes(paths), true);
        view.SetList(&list);
        figures.AddMs = clock.elapsed();
        // The fill itself: from the rows added until the last thumbnail.
        meter.Start();
        if (view.Pending() > 0) {
            loop.exec();
        }
        figures.FillMs = clock.elapsed();
        figures.GapMs = meter.Stop();
        figures.GapCpuMs = meter.LongestCpuMs();
        figures.GapAtMs = meter.LongestEndedAtMs();
        figures.FirstGapMs = meter.FirstMs();
        figures.WorkMs = meter.LongestWorkMs();
        view.WaitForLoaderIdle();
        QCoreApplication::processEvents();
        figures.RssMiB = static_cast<double>(StatusKiB("VmRSS:")) / 1024.0;
        figures.CacheMiB = static_cast<double>(view.Loads().Bytes()) / (1024.0 * 1024.0);
        // How much of what is held is freed memory that malloc keeps.
        QElapsedTimer trim;
        trim.start();
        malloc_trim(0);
        figures.TrimMs = static_cast<double>(trim.nsecsElapsed()) / 1e6;
        figures.TrimmedMiB = static_cast<double>(StatusKiB("VmRSS:")) / 1024.0;
    }
    // The floor: the same thumbnails on as many threads, nothing else.
    QThreadPool pool;
    pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    QElapsedTimer clock;
    clock.start();
    for (const QString& path : paths) {
        pool.start([path] {
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);  // as the strip's workers
            try {
                MakeStripThumbnail(PathBytes(path));
            } catch (const std::exception&) {
            }
        });
    }
    pool.waitForDone();
    figures.FloorMs = clock.elapsed();
    return figures;
}

int Growth(const QString& folder)
{
    std::vector<FillFigures> series;
    for (int count : {100, 2000, 10000}) {
        series.push_back(FillOnce(LinkCorpusPictures(folder + QStringLiteral("/links"), count)));
        const FillFigures& f = series.back();
        std::printf("%5d pictures: fill %6lld ms, floor %6lld ms, %.2fx the floor; longest gap %3lld ms "
                    "(%.0f ms of it on the window's thread's CPU, over at %lld ms; the first %lld ms; "
                    "longest work between ticks %.0f ms); "
                    "%.0f MiB held (%.0f MiB of thumbnails; %.0f MiB after a malloc_trim of %.1f ms); "
                    "rows added in %lld ms\n",
                    f.Pictures, static_cast<long long>(f.FillMs), static_cast<long long>(f.FloorMs),
                    f.FloorMs > 0 ? static_cast<double>(f.FillMs) / static_cast<double>(f.FloorMs) : 0.0,
                    static_cast<long long>(f.GapMs), f.GapCpuMs, static_cast<long long>(f.GapAtMs),
                    static_cast<long long>(f.FirstGapMs), f.WorkMs, f.RssMiB, f.CacheMiB, f.TrimmedMiB, f.TrimMs,
                    static_cast<long long>(f.AddMs));
    }
    const FillFigures& mid = series[1];
    const FillFigures& big = series[2];
    const double ratio = big.FloorMs > 0 ? static_cast<double>(big.FillMs) / static_cast<double>(big.FloorMs) : 0.0;
    std::printf("growth 2,000 -> 10,000 (5x the pictures): fill %.1fx, floor %.1fx, gap %.1fx\n",
                mid.FillMs > 0 ? static_cast<double>(big.FillMs) / static_cast<double>(mid.FillMs) : 0.0,
                mid.FloorMs > 0 ? static_cast<double>(big.FloorMs) / static_cast<double>(mid.FloorMs) : 0.0,
                mid.GapMs > 0 ? static_cast<double>(big.GapMs) / static_cast<double>(mid.GapMs) : 0.0);
    std::printf("fill of 10,000 at %.2fx the decoder floor (target <= 1.3): %s\n", ratio,
                ratio <= 1.3 ? "met" : "MISSED");
    std::printf("longest gap at 10,000 %lld ms (target <= 50): %s\n", static_cast<long long>(big.GapMs),
                big.GapMs <= 50 ? "met" : "MISSED");
    std::printf("held with 10,000 in a full strip %.0f MiB (target < 150): %s\n", big.RssMiB,
                big.RssMiB < 150.0 ? "met" : "MISSED");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc > 1 && argv[1][0] == '-') {  // a folder named like an option is never made
        std::fprintf(stderr, "usage: strip_fill [FOLDER [--growth]]\n");
        return 2;
    }
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath(QStringLiteral("sortiva-strip-bench"));
    if (argc > 2 && std::strcmp(argv[2], "--growth") == 0) {
        return Growth(folder);
    }
    QStringList paths;
    if (!MakePictures(folder, paths)) {
        return 1;
    }
    qint64 bytes = 0;
    for (const QString& path : paths) {  // both ways read from the page cache
        bytes += ReadAll(path).size();
    }
    std::printf("%d pictures of %dx%d (12 MP), %.1f MiB in %s\n", kPictures, kWidth, kWidth * 3 / 4,
                static_cast<double>(bytes) / (1024 * 1024), qPrintable(folder));

    // The strip: added on the user-interface thread as Open does, decoded
    // reduced on the strip's workers, shown as they come.
    TForm4 strip;
    strip.show();
    TThumbView& view = *strip.JvThumbView1;
    GapMeter meter;
    QEventLoop loop;
    QObject::connect(&view, &TThumbView::ThumbnailsSettled, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    meter.Start();
    double cpu_start = CpuMs();
    clock.start();
    PictureList list;
    list.Open(PathsAsBytes(paths), true);
    view.SetList(&list);
    if (view.Pending() > 0) {
        loop.exec();
    }
    const qint64 strip_ms = clock.elapsed();
    const double strip_cpu_ms = CpuMs() - cpu_start;
    const qint64 gap_ms = meter.Stop();
    const long peak_kib = PeakRssKiB();
    int shown = 0;
    for (int i = 0; i < view.Count(); ++i) {
        shown += view.StateAt(i) == TThumbView::TThumbState::Shown ? 1 : 0;
    }

    // The full-size way: decode every picture whole and scale it down, on as
    // many threads as the strip uses.
    QThreadPool pool;
    pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    cpu_start = CpuMs();
    clock.restart();
    std::atomic<int> full_ok{0};
    std::atomic<qint64> decode_ns{0};
    for (const QString& path : paths) {
        pool.start([&full_ok, &decode_ns, path] {
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);  // as the strip's workers
            QElapsedTimer decode_clock;
            decode_clock.start();
            const RgbImage rgb = DecodeJpegFile(PathBytes(path));
            decode_ns += decode_clock.nsecsElapsed();
            // Scaled straight from the decoded pixels, without a copy.
            const QImage full(rgb.Pixels.data(), rgb.Width, rgb.Height, rgb.Width * 3, QImage::Format_RGB888);
            const QImage thumb = full.scaled(kThumbSide, kThumbSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            full_ok += thumb.isNull() ? 0 : 1;
        });
    }
    pool.waitForDone();
    const qint64 full_ms = clock.elapsed();
    const double full_cpu_ms = CpuMs() - cpu_start;

    const double speedup = strip_ms > 0 ? static_cast<double>(full_ms) / static_cast<double>(strip_ms) : 0.0;
    const double peak_mib = static_cast<double>(peak_kib) / 1024.0;
    std::printf("strip (reduced decode):   %6lld ms wall  %6.0f ms CPU  %5.1f ms/picture  %d of %d shown\n",
                static_cast<long long>(strip_ms), strip_cpu_ms, static_cast<double>(strip_ms) / kPictures, shown,
                kPictures);
    std::printf("full decode + scale down: %6lld ms wall  %6.0f ms CPU  %5.1f ms/picture  (%d threads; decoding "
                "alone %.1f ms/picture)\n",
                static_cast<long long>(full_ms), full_cpu_ms, static_cast<double>(full_ms) / kPictures,
                pool.maxThreadCount(), static_cast<double>(decode_ns.load()) / 1e6 / kPictures);
    const double cpu_speedup = strip_cpu_ms > 0 ? full_cpu_ms / strip_cpu_ms : 0.0;
    std::printf("speed-up %.1fx in wall time, %.1fx in CPU time (target >= 5): %s\n", speedup, cpu_speedup,
                std::min(speedup, cpu_speedup) >= 5.0 ? "met" : "MISSED");
    std::printf("peak memory while filling the strip %.0f MiB (target < 200): %s\n", peak_mib,
                peak_mib < 200.0 ? "met" : "MISSED");
    std::printf("longest event-loop gap %lld ms (target <= 100): %s\n", static_cast<long long>(gap_ms),
                gap_ms <= 100 ? "met" : "MISSED");
    if (shown != kPictures || full_ok != kPictures) {
        return 1;
    }

    return Growth(folder);
}
