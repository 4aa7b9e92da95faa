// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharpness.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/burst_frames.h"
#include "../common/temp_folder.h"
#include "../common/test_paths.h"
#include "file_bytes.h"
#include "jpeg_decode.h"

namespace {

using burst_frames::Frame;

double ScoreOf(const std::string& jpeg)
{
    return MeasureJpegSharpness(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size()).Score;
}

RgbImage CorpusPicture(const std::string& name)
{
    return DecodeJpegFile(CorpusDir() + "/" + name);
}

struct BurstCase {
    const char* Picture;
    int X, Y, Width, Height;
    bool ShakeAcross;
};

// Bursts cut from four camera pictures (three landscape, one portrait), two
// large enough to be measured on a reduced decode; the others at the sizes
// of small cameras, measured whole.
const BurstCase kBursts[] = {
    {"canon_hdr_NO.jpg", 0, 0, 2000, 1500, true},
    {"30-type_error.jpg", 800, 1100, 1600, 1000, false},
    {"canon_hdr_NO.jpg", 700, 500, 800, 600, false},
    {"35-empty.jpg", 300, 200, 800, 600, true},
    {"87_OSError.jpg", 100, 300, 600, 800, false},
};

TEST(Sharpness, TheSharpFrameRanksFirstInEveryBurst)
{
    for (const BurstCase& c : kBursts) {
        SCOPED_TRACE(std::string(c.Picture) + " at " + std::to_string(c.X) + "," + std::to_string(c.Y));
        const std::vector<Frame> frames =
            burst_frames::MakeBurst(CorpusPicture(c.Picture), c.X, c.Y, c.Width, c.Height, c.ShakeAcross, c.X + c.Y);
        const double sharp = ScoreOf(frames[0].Jpeg);
        EXPECT_GT(sharp, 0);
        for (std::size_t i = 1; i < frames.size(); ++i) {
            const double score = ScoreOf(frames[i].Jpeg);
            EXPECT_LT(score, sharp) << frames[i].Label;
        }
    }
}

// Stronger defocus scores lower, whatever the picture.
TEST(Sharpness, ScoresFallWithTheBlur)
{
    const RgbImage scene = burst_frames::Crop(CorpusPicture("35-empty.jpg"), 900, 700, 640, 480);
    double before = ScoreOf(burst_frames::Encoded(scene));
    for (double sigma : {0.7, 1.4, 2.8, 5.6}) {
        const double score = ScoreOf(burst_frames::Encoded(burst_frames::GaussianBlur(scene, sigma)));
        EXPECT_LT(score, before) << "sigma " << sigma;
        before = score;
    }
}

// A subject in focus over a fifth of the frame before a background far out
// of focus beats a frame that is a little soft all over: the upper tiles
// decide, not the mean.
TEST(Sharpness, ASharpSubjectBeforeASoftBackgroundScoresHigh)
{
    const RgbImage scene = burst_frames::Crop(CorpusPicture("canon_hdr_NO.jpg"), 600, 400, 800, 600);
    const RgbImage subject =
        burst_frames::SharpInside(scene, burst_frames::GaussianBlur(scene, 4.0), 250, 180, 320, 260);
    const RgbImage softAll = burst_frames::GaussianBlur(scene, 1.5);
    EXPECT_GT(ScoreOf(burst_frames::Encoded(subject)), ScoreOf(burst_frames::Encoded(softAll)));
    // The tile map shows where: the best tile lies inside the subject.
    const SharpnessMeasure m = MeasureSharpness(subject);
    const auto best = std::max_element(m.TileEnergy.begin(), m.TileEnergy.end()) - m.TileEnergy.begin();
    const int tile = (std::max(m.Width, m.Height) + kSharpnessTilesAcross - 1) / kSharpnessTilesAcross;
    const int x = static_cast<int>(best % m.Columns) * tile + tile / 2;
    const int y = static_cast<int>(best / m.Columns) * tile + tile / 2;
    EXPECT_TRUE(x >= 250 - tile && x < 570 + tile && y >= 180 - tile && y < 440 + tile) << x << "," << y;
}

TEST(Sharpness, FlatAndTinyPicturesScoreZero)
{
    RgbImage flat{64, 48, std::vector<uint8_t>(64 * 48 * 3, 128)};
    EXPECT_EQ(MeasureSharpness(flat).Score, 0);
    EXPECT_EQ(MeasureSharpness(RgbImage{2, 2, std::vector<uint8_t>(12, 9)}).Score, 0);
    EXPECT_EQ(MeasureSharpness(RgbImage{}).Score, 0);
    // A buffer shorter than its size says is measured as nothing, not read past.
    EXPECT_EQ(MeasureSharpness(RgbImage{100, 100, std::vector<uint8_t>(30)}).Score, 0);
}

// The reduced decode: the smallest scale whose long side reaches the
// measured size, as libjpeg's output sizes round.
TEST(Sharpness, DecodeScale)
{
    struct Case {
        int Width, Height, Eighths;
    };
    for (const Case c : {Case{6000, 4000, 2}, Case{4000, 6000, 2}, Case{4000, 3000, 3}, Case{5472, 3648, 2},
                         Case{2048, 1536, 5}, Case{1280, 960, 8}, Case{640, 480, 8}, Case{10240, 100, 1}}) {
        EXPECT_EQ(SharpnessDecodeEighths(c.Width, c.Height), c.Eighths) << c.Width << "x" << c.Height;
    }
    const std::vector<uint8_t> bytes = ReadFileBytes(CorpusDir() + "/canon_hdr_NO.jpg");
    const SharpnessMeasure m = MeasureJpegSharpness(bytes.data(), bytes.size());
    const JpegSize frame = ReadJpegSize(bytes.data(), bytes.size());
    const int eighths = SharpnessDecodeEighths(frame.Width, frame.Height);
    EXPECT_EQ(m.Width, (frame.Width * eighths + 7) / 8);
    EXPECT_EQ(m.Height, (frame.Height * eighths + 7) / 8);
    EXPECT_GE(std::max(m.Width, m.Height), std::min(kSharpnessLongSide, std::max(frame.Width, frame.Height)));
    EXPECT_EQ(m.TileEnergy.size(), std::size_t(m.Columns) * m.Rows);
}

TEST(Sharpness, ErrorsOfTheDecodeAndTheFile)
{
    const std::string notJpeg = "no picture here";
    EXPECT_THROW(MeasureJpegSharpness(reinterpret_cast<const uint8_t*>(notJpeg.data()), notJpeg.size()), ImagingError);
    EXPECT_THROW(MeasureJpegFileSharpness(CorpusDir() + "/no such file.jpg", 1 << 20), FileReadError);
    // The file is bounded: larger than allowed is refused before decoding.
    EXPECT_THROW(MeasureJpegFileSharpness(CorpusDir() + "/canon_hdr_NO.jpg", 1000), FileReadError);
    // A stop asked ends the decode.
    JpegDecodeLimits limits = kShowJpegDecode;
    limits.Stop = {[](void*) { return true; }, nullptr};
    EXPECT_THROW(MeasureJpegFileSharpness(CorpusDir() + "/canon_hdr_NO.jpg", 1 << 30, limits), ImagingStopped);
}

}  // namespace
