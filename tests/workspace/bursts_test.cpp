// SPDX-License-Identifier: GPL-3.0-or-later
#include "bursts.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/test_paths.h"
#include "../metadata/exif_fixture.h"
#include "exif/imgdata.h"

namespace {

using namespace std::chrono_literals;

// Microseconds per second, since capture times are counted in microseconds.
constexpr int64_t kSecond = 1'000'000;

TEST(CaptureTime, ParsesDateSubSecondsAndRefusesWhatIsNoDate)
{
    // The reference time; each case is checked as an offset from it.
    const int64_t base = *ParseCaptureTime("2024:03:01 10:20:30");
    struct Case {
        const char* DateTime;
        const char* SubSeconds;
        std::optional<int64_t> Offset;  // from base, in microseconds
    };
    // Sub-seconds read as a decimal fraction: "25" is 0.25 s, or 250000 µs; "1234567" keeps six
    // digits, giving 123456; spaces around the digits are skipped. 2024:03:02 00:00:00 lies 13 h
    // 39 min 30 s after 10:20:30. Zero dates, 29 February 2023, month 13, hour 24, other
    // separators and a date without a time all give no value.
    const Case cases[] = {
        {"2024:03:01 10:20:30", "", 0},
        {"2024:03:01 10:20:30", "25", 250'000},
        {"2024:03:01 10:20:30", "250000", 250'000},
        {"2024:03:01 10:20:30", "1234567", 123'456},
        {"2024:03:01 10:20:30", " 5", 500'000},
        {"2024:03:01 10:20:30", "07 ", 70'000},
        {"2024:03:01 10:20:31", "", kSecond},
        {"2024:03:01 10:21:30", "", 60 * kSecond},
        // Across midnight and the end of February of a leap year.
        {"2024:02:29 10:20:30", "", -86400 * kSecond},
        {"2024:03:02 00:00:00", "", (13 * 3600 + 39 * 60 + 30) * kSecond},
        {"2024:03:01 10:20:30Z", "", 0},  // what follows the date is ignored
        {"0000:00:00 00:00:00", "", std::nullopt},
        {"2023:02:29 10:20:30", "", std::nullopt},
        {"2024:13:01 10:20:30", "", std::nullopt},
        {"2024:03:01 24:00:00", "", std::nullopt},
        {"2024-03-01 10:20:30", "", std::nullopt},
        {"2024:03:01", "", std::nullopt},
        {"", "", std::nullopt},
        {"    :  :     :  :  ", "", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<int64_t> t = ParseCaptureTime(c.DateTime, c.SubSeconds);
        // Both must agree on whether a time exists before the values are compared.
        ASSERT_EQ(t.has_value(), c.Offset.has_value()) << c.DateTime << " / " << c.SubSeconds;
        if (t) {
            EXPECT_EQ(*t - base, *c.Offset) << c.DateTime << " / " << c.SubSeconds;
        }
    }
    // Years apart: the count is of real days.
    EXPECT_EQ(*ParseCaptureTime("2001:01:01 00:00:00") - *ParseCaptureTime("2000:01:01 00:00:00"),
              366 * 86400 * kSecond);
}

// A JPEG whose EXIF block has make, model, DateTimeOriginal and, when
// given, SubSecTimeOriginal.
std::string JpegTaken(const std::string& make, const std::string& model, const std::string& date,
                      const std::string& subSeconds)
{
    // Builds IFD0 with Make, Model and an EXIF pointer, then the EXIF directory holding the date.
    fixture::Tiff t;
    // 0x9003 is DateTimeOriginal; 0x9291, SubSecTimeOriginal, is added only when sub-seconds are
    // given.
    std::vector<fixture::Entry> exifEntries = {t.Ascii(0x9003, date)};
    if (!subSeconds.empty())
        exifEntries.push_back(t.Ascii(0x9291, subSeconds));
    // The 0x8769 EXIF pointer is written as 0, since the EXIF directory's offset is not known
    // until that directory is built.
    const uint32_t first = t.Directory({t.Ascii(0x010F, make), t.Ascii(0x0110, model), t.Long(0x8769, 0)});
    const uint32_t exif = t.Directory(exifEntries);
    // Puts that offset into the value field of IFD0's third entry, at index 2, which is the
    // pointer.
    t.Patch32(fixture::Tiff::ValueField(first, 2), exif);
    return fixture::Jpeg({fixture::App1Exif(t.Bytes())});
}

CaptureInfo InfoOfBytes(const std::string& bytes)
{
    // Decodes the tags from bytes given with a file name, then reduces them to a CaptureInfo.
    TimgData reading(DecodeTags);
    reading.ReadData("picture.jpg", bytes);
    return CaptureInfoOf(reading);
}

TEST(CaptureInfo, FromExifBytes)
{
    // The make's trailing space is expected to be trimmed.
    const CaptureInfo info = InfoOfBytes(JpegTaken("Maker ", "Model X", "2024:03:01 10:20:30", "42"));
    EXPECT_EQ(info.Make, "Maker");
    EXPECT_EQ(info.Model, "Model X");
    EXPECT_EQ(info.Serial, "");
    ASSERT_TRUE(info.Time);
    // Sub-seconds "42" count as 0.42 s after the whole second.
    EXPECT_EQ(*info.Time, *ParseCaptureTime("2024:03:01 10:20:30", "42"));

    // An all-zero date yields no time.
    EXPECT_FALSE(InfoOfBytes(JpegTaken("Maker", "Model X", "0000:00:00 00:00:00", "")).Time);
    // A JPEG with only an APP0 segment gives empty fields.
    const CaptureInfo none = InfoOfBytes(fixture::Jpeg({fixture::kApp0}));
    EXPECT_EQ(none.Make, "");
    EXPECT_FALSE(none.Time);
}

// The corpus pictures against exiftool's reading: the date with its
// sub-seconds, and the body's serial number where the maker note gives it.
TEST(CaptureInfo, FromCameraFiles)
{
    struct Case {
        const char* File;
        const char* Make;
        const char* Model;
        const char* Serial;
        const char* Date;
        const char* SubSeconds;
    };
    // Values from exiftool for three corpus files; only et-Canon.jpg has a serial.
    const Case cases[] = {
        {"Canon_40D.jpg", "Canon", "Canon EOS 40D", "", "2008:05:30 15:56:01", "00"},
        {"et-Canon.jpg", "Canon", "Canon EOS DIGITAL REBEL", "560018150", "2003:12:04 06:46:52", ""},
        {"DSCN0010.jpg", "NIKON", "COOLPIX P6000", "", "2008:10:22 16:28:39", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const CaptureInfo info = ReadCaptureInfo(CorpusDir() + "/" + c.File);
        EXPECT_EQ(info.Make, c.Make);
        EXPECT_EQ(info.Model, c.Model);
        EXPECT_EQ(info.Serial, c.Serial);
        // Time compares as an optional, so a file whose date does not parse also fails here.
        EXPECT_EQ(info.Time, ParseCaptureTime(c.Date, c.SubSeconds));
    }
    // A missing file gives an info without a time rather than an error.
    EXPECT_FALSE(ReadCaptureInfo(CorpusDir() + "/no such file.jpg").Time);
}

// Make is always "Make", so only the camera argument, which is the model, and the serial tell
// cameras apart.
CaptureInfo Taken(const char* camera, const char* date, const char* subSeconds = "", const char* serial = "")
{
    return {"Make", camera, serial, ParseCaptureTime(date, subSeconds)};
}

// Keeps only the picture indices of each burst, in the burst's order.
std::vector<std::vector<std::size_t>> FramesOf(const std::vector<Burst>& bursts)
{
    std::vector<std::vector<std::size_t>> frames;
    for (const Burst& b : bursts)
        frames.push_back(b.Frames);
    return frames;
}

using Groups = std::vector<std::vector<std::size_t>>;

TEST(FindBursts, WholeSecondsShareASecondAndGoOnAcrossOne)
{
    // Without sub-seconds, frames of the same second have equal times and
    // keep the order given; the next second is one second on, within the gap.
    const std::vector<CaptureInfo> pictures = {
        Taken("A", "2024:03:01 10:00:00"), Taken("A", "2024:03:01 10:00:00"), Taken("A", "2024:03:01 10:00:01"),
        Taken("A", "2024:03:01 10:00:03"), Taken("A", "2024:03:01 10:00:05"), Taken("A", "2024:03:01 10:00:06"),
    };
    // Times 0, 0, 1, 3, 5 and 6 s: gaps of 0 and 1 s join pictures 0..2, and the 2 s gap leaves 3
    // alone. A lone picture is no burst; 5 and 6 join.
    EXPECT_EQ(FramesOf(FindBursts(pictures)), (Groups{{0, 1, 2}, {4, 5}}));
}

TEST(FindBursts, SubSecondsOrderTheFramesAndSetTheGaps)
{
    // Given out of order; the sub-seconds order them. 10:00:01.90 is 0.95 s
    // after 10:00:00.95 (one burst) and 10:00:03.00 is 1.10 s after it.
    const std::vector<CaptureInfo> pictures = {
        Taken("A", "2024:03:01 10:00:01", "90"), Taken("A", "2024:03:01 10:00:00", "50"),
        Taken("A", "2024:03:01 10:00:00", "95"), Taken("A", "2024:03:01 10:00:03", "00"),
        Taken("A", "2024:03:01 10:00:03", "40"),
    };
    // Sorted: 0.50 (1), 0.95 (2), 1.90 (0), 3.00 (3), 3.40 (4). The gaps are 0.45, 0.95, 1.10 and
    // 0.40 s, so the split comes after picture 0.
    EXPECT_EQ(FramesOf(FindBursts(pictures)), (Groups{{1, 2, 0}, {3, 4}}));
}

TEST(FindBursts, AGapOfExactlyTheSettingStaysInTheBurst)
{
    const std::vector<CaptureInfo> pictures = {
        Taken("A", "2024:03:01 10:00:00", "250"),
        Taken("A", "2024:03:01 10:00:01", "250"),     // 1.000000 s
        Taken("A", "2024:03:01 10:00:02", "250001"),  // 1.000001 s
        Taken("A", "2024:03:01 10:00:02", "80"),
    };
    // The gaps are 1.000000, 1.000001 and 0.549999 s: the first stays in, the second splits, and
    // the third joins pictures 2 and 3.
    EXPECT_EQ(FramesOf(FindBursts(pictures)), (Groups{{0, 1}, {2, 3}}));
    // The setting: a half-second gap parts every frame here.
    EXPECT_TRUE(FindBursts(pictures, 500ms).empty());
    EXPECT_EQ(FramesOf(FindBursts(pictures, 2s)), (Groups{{0, 1, 2, 3}}));
}

TEST(FindBursts, TwoCamerasInterleavedMakeTwoBursts)
{
    // Two photographers at one event: A and B shoot in the same seconds.
    // Two bodies of one model are told apart by their serial numbers.
    const std::vector<CaptureInfo> pictures = {
        Taken("A", "2024:03:01 10:00:00", "10"),        Taken("B", "2024:03:01 10:00:00", "20"),
        Taken("A", "2024:03:01 10:00:00", "60"),        Taken("B", "2024:03:01 10:00:00", "70"),
        Taken("A", "2024:03:01 10:00:01", "10"),        Taken("B", "2024:03:01 10:00:05", "00"),
        Taken("C", "2024:03:01 10:00:00", "30", "111"), Taken("C", "2024:03:01 10:00:00", "40", "222"),
        Taken("C", "2024:03:01 10:00:00", "80", "111"),
    };
    // Grouped by camera and serial. A shoots at .10, .60 and 1.10 s; B at .20 and .70, with 5.00
    // too far; C with serial 111 at .30 and .80, while 222 stands alone.
    EXPECT_EQ(FramesOf(FindBursts(pictures)), (Groups{{0, 2, 4}, {1, 3}, {6, 8}}));
}

TEST(FindBursts, PicturesWithoutATimeAreInNone)
{
    const std::vector<CaptureInfo> pictures = {
        Taken("A", "2024:03:01 10:00:00"),
        CaptureInfo{"Make", "A", "", std::nullopt},
        Taken("A", "2024:03:01 10:00:01"),
        Taken("A", "2024:03:01 11:00:00"),
    };
    // Picture 1 has no time and is skipped; 0 and 2 lie one second apart, and 3, an hour later,
    // stands alone.
    EXPECT_EQ(FramesOf(FindBursts(pictures)), (Groups{{0, 2}}));
    // No pictures give no bursts.
    EXPECT_TRUE(FindBursts(std::vector<CaptureInfo>{}).empty());
}

TEST(BurstPlaces, RanksCaptionsAndTheSharpest)
{
    // Two bursts: pictures 0..3 and 5..6; picture 4 is alone.
    const std::vector<Burst> bursts = {{{0, 1, 2, 3}}, {{5, 6}}};
    // One score per picture, indexed like the pictures; an empty value means not scored.
    std::vector<std::optional<double>> scores = {10.0, 30.0, 20.0, 30.0, 99.0, std::nullopt, std::nullopt};
    const auto places = BurstPlaces(bursts, scores);
    // There is one place slot per picture, empty for pictures in no burst.
    ASSERT_EQ(places.size(), 7u);
    // Equal scores rank in capture order: 1 before 3.
    const int ranks[] = {4, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(places[std::size_t(i)]);
        EXPECT_EQ(places[std::size_t(i)]->Rank, ranks[i]) << i;
        // Position is the frame's 1-based place in its burst, Frames is the burst's size, and
        // Bursts is the total count of bursts.
        EXPECT_EQ(places[std::size_t(i)]->Position, i + 1);
        EXPECT_EQ(places[std::size_t(i)]->Frames, 4);
        EXPECT_EQ(places[std::size_t(i)]->Bursts, 2);
    }
    EXPECT_FALSE(places[4]);
    // The sharpest is the picture index with the top score; a burst without scores has none.
    EXPECT_EQ(SharpestFrame(bursts[0], scores), 1u);
    EXPECT_EQ(SharpestFrame(bursts[1], scores), std::nullopt);

    // Rank 1 reads "sharpest", other ranks read as an ordinal of the frame count, and an unscored
    // frame gets no rank part.
    EXPECT_EQ(BurstCaption(*places[1]).English(), "burst 1 of 2 - sharpest");
    EXPECT_EQ(BurstCaption(*places[2]).English(), "burst 1 of 2 - 3rd of 4");
    EXPECT_EQ(BurstCaption(*places[6]).English(), "burst 2 of 2");
    // With one score known, that frame ranks 1st of the 1 ranked.
    scores[6] = 5.0;
    const auto later = BurstPlaces(bursts, scores);
    EXPECT_EQ(BurstCaption(*later[6]).English(), "burst 2 of 2 - sharpest");
    EXPECT_EQ(BurstCaption(*later[5]).English(), "burst 2 of 2");
    // The caption is a marked text the windows translate.
    EXPECT_TRUE(BurstCaption(*places[2]).Marked());
}

TEST(BurstPlaces, Ordinals)
{
    // 11, 12, 13 and 111, 112 take "th"; otherwise a last digit of 1, 2 or 3 takes "st", "nd" or
    // "rd".
    const std::pair<int, const char*> cases[] = {{1, "1st"},     {2, "2nd"},     {3, "3rd"},      {4, "4th"},
                                                 {10, "10th"},   {11, "11th"},   {12, "12th"},    {13, "13th"},
                                                 {21, "21st"},   {22, "22nd"},   {23, "23rd"},    {101, "101st"},
                                                 {111, "111th"}, {112, "112th"}, {1002, "1002nd"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(OrdinalText(n).English(), text) << n;
}

}  // namespace
