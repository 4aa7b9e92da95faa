// SPDX-License-Identifier: GPL-3.0-or-later
// The reader keeps no state outside the picture it reads: two threads read
// two files at once and get what one thread reading them alone gets. Run
// under ThreadSanitizer (./test) a shared write anywhere in the reader fails.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../common/test_paths.h"
#include "exif/imageinfo.h"
#include "exif/imgdata.h"

namespace {

// Everything a reading gives: the error text, every tag of both groups and
// of the thumbnail directory, the report text and the summaries.
std::string ReadingOf(const std::string& path)
{
    TimgData data;
    std::string text = data.ReadFile(path) ? "read\n" : "not read\n";
    text += data.ErrorText + "\n";
    if (!data.ExifInfo)
        return text;
    TImageInfo& info = *data.ExifInfo;
    for (const TTagEntry& tag : info.TagList)
        text += std::to_string(tag.Group) + " " + tag.Name + " = " + tag.Value + "\n";
    if (data.ContainsThumbnail()) {
        info.DecodeThumbnailDirectory();
        for (const TTagEntry& tag : info.ThumbTagList)
            text += "thumbnail " + tag.Name + " = " + tag.Value + "\n";
    }
    return text + info.ReportText + "\n" + info.ShortSummary() + "\n" + info.LongSummary();
}

TEST(ReaderThreads, TwoThreadsReadingAtOnceGetWhatOneThreadGets)
{
    // Maker notes with formatters that find settings (the Canon files
    // first), the other makers' layouts, GPS and a TIFF file.
    const std::vector<std::string> files = {
        "Canon_PowerShot_S40.jpg",
        "canon-ixus.jpg",
        "Canon_DIGITAL_IXUS_400.jpg",
        "Nikon_D70.jpg",
        "et-Olympus.jpg",
        "et-FujiFilm.jpg",
        "et-Casio.jpg",
        "et-GPS.jpg",
        "et-ExifTool.tif",
        "et-Minolta.jpg",
    };
    std::vector<std::string> alone;
    for (const std::string& file : files)
        alone.push_back(ReadingOf(CorpusDir() + "/" + file));
    // The readings differ, so a text item that reached the other thread's
    // picture would show.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(alone[i].find("Macro mode"), std::string::npos) << files[i];
    ASSERT_NE(alone[0], alone[1]);

    constexpr int kRounds = 8;
    std::vector<std::string> mismatches[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                for (std::size_t k = 0; k < files.size(); ++k) {
                    // The two threads read different files at the same step,
                    // two Canon notes at the first two steps of a round.
                    const std::size_t i = (k + static_cast<std::size_t>(t)) % files.size();
                    if (ReadingOf(CorpusDir() + "/" + files[i]) != alone[i])
                        mismatches[t].push_back(files[i]);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(mismatches[0].empty()) << mismatches[0].front();
    EXPECT_TRUE(mismatches[1].empty()) << mismatches[1].front();
}

}  // namespace
