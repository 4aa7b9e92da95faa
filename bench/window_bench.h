// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window benches share: pictures linked from the corpus, the
// process's memory as /proc tells it, and an event loop run for a time.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

// Corpus photos of several sizes and makers, taken in turn.
inline constexpr const char* kLinkSources[] = {
    "DSCN0010.jpg",     "canon-ixus.jpg",    "fujifilm-dx10.jpg",  "kodak-dc210.jpg",
    "olympus-c960.jpg", "sanyo-vpcg250.jpg", "sony-cybershot.jpg", "Konica_Minolta_DiMAGE_Z3.jpg"};

// count links in folder, each under its own name, to the corpus photos; made
// once and found again by later runs. The names mix letter case, as cards
// and renamed folders do. In name order.
inline QStringList LinkCorpusPictures(const QString& folder, int count)
{
    QDir().mkpath(folder);
    QStringList paths;
    constexpr int kSourceCount = static_cast<int>(std::size(kLinkSources));
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(
            QStringLiteral("%1_%2.jpg").arg(i % 3 == 0 ? "IMG" : "img").arg(i, 5, 10, QLatin1Char('0')));
        if (!QFileInfo::exists(path)) {
            QFile::link(QStringLiteral(SORTIVA_CORPUS_DIR "/") + QLatin1String(kLinkSources[i % kSourceCount]), path);
        }
        paths << path;
    }
    return paths;
}

// A KiB figure of /proc/self/status (field with its colon, "VmRSS:"); -1
// when it is not there.
inline long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
        }
    }
    return -1;
}

// Runs the event loop for ms milliseconds, sleeping while no event comes
// (processEvents with a time limit never sleeps: a thread spinning in it
// takes a core from the windows' workers, whose niceness is 10).
inline void WaitEventsFor(qint64 ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
