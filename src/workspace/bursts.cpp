// SPDX-License-Identifier: GPL-3.0-or-later
#include "bursts.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>

#include "exif/imgdata.h"

namespace {

// Days from 0001-01-01 to y-m-d of the proleptic Gregorian calendar (the
// well-known days-from-civil count, which starts at 1970-01-01, moved).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Moving January and February to the year before makes the year start in March, so a leap day
    // is the last day of its year; 2024-02-29 counts as a day of the year that starts in March
    // 2023.
    y -= m <= 2;
    // One era is 400 years of 146097 days; y is never negative here, because ParseCaptureTime
    // passes only years from 1 (0001-01 gives y = 0), so this division rounds down.
    const int64_t era = y / 400;
    const int64_t yoe = y - era * 400;
    // The day of the year that starts in March: (153 * month + 2) / 5 counts the days before that
    // month, with March as 0 (0 days), April as 1 ((155) / 5 = 31) and January as 10 (1532 / 5 =
    // 306).
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // Days since the era began: 365 for each year, plus one for every fourth year, minus one for
    // every hundredth; 0001-01-01 gives y = 0 and doe = 306, so the function returns 306 - 719468
    // + 719162 = 0.
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 takes the count to 1970-01-01, 719162 back to 0001-01-01.
    return era * 146097 + doe - 719468 + 719162;
}

// The Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Reads width digits at text[at]; false unless all are digits.
bool Digits(const std::string& text, std::size_t at, int width, int& value)
{
    // Refuses text too short to hold the field before any character is read, so a short date fails
    // instead of being read past its end.
    if (at + width > text.size())
        return false;
    value = 0;
    for (int i = 0; i < width; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9')
            return false;
        // Widths are at most 4, so the int cannot overflow.
        value = value * 10 + (c - '0');
    }
    return true;
}

std::string Trimmed(std::string text)
{
    // EXIF strings often end in blanks or NUL characters; only blanks are taken off the front.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && text[first] == ' ')
        ++first;
    return text.substr(first);
}

}  // namespace

std::optional<int64_t> ParseCaptureTime(const std::string& dateTime, const std::string& subSeconds)
{
    int year, month, day, hour, minute, second;
    // The date is valid only if the field at 17 can be read, which takes at least 19 characters,
    // so the separators checked next are all in range; anything after the 19th character is
    // ignored.
    if (!Digits(dateTime, 0, 4, year) || !Digits(dateTime, 5, 2, month) || !Digits(dateTime, 8, 2, day) ||
        !Digits(dateTime, 11, 2, hour) || !Digits(dateTime, 14, 2, minute) || !Digits(dateTime, 17, 2, second))
        return std::nullopt;
    if (dateTime[4] != ':' || dateTime[7] != ':' || dateTime[10] != ' ' || dateTime[13] != ':' || dateTime[16] != ':')
        return std::nullopt;
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Rejects the year 0, day 29 of February outside leap years (2023:02:29 fails) and
    // out-of-range clock values; a second of 60 passes, for a leap second.
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > kMonthDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0) || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    int64_t micro = 0;
    int digits = 0;
    // Leading blanks are padding some cameras write before the digits.
    std::size_t at = 0;
    while (at < subSeconds.size() && subSeconds[at] == ' ')
        ++at;
    // Takes at most six digits and stops at the first non-digit, so "1234567" gives 123456 and
    // "12ab" gives 12.
    for (; at < subSeconds.size() && digits < 6; ++at, ++digits) {
        const char c = subSeconds[at];
        if (c < '0' || c > '9')
            break;
        micro = micro * 10 + (c - '0');
    }
    // Pads to microseconds: "25" becomes 250000, a quarter of a second.
    for (; digits < 6; ++digits)
        micro *= 10;
    // hour, minute and second are small ints; the day count is int64_t, which keeps the sum in 64
    // bits.
    const int64_t seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    // Even for year 9999 this is about 3.2e17, well inside int64_t.
    return seconds * 1'000'000 + micro;
}

CaptureInfo CaptureInfoOf(const TimgData& reading)
{
    CaptureInfo info;
    // A picture without EXIF data has no Time, so FindBursts puts it in no burst.
    if (!reading.ContainsExif() || !reading.ExifInfo)
        return info;
    const TImageInfo& exif = *reading.ExifInfo;
    info.Make = Trimmed(exif.CameraMake);
    info.Model = Trimmed(exif.CameraModel);
    info.Time = ParseCaptureTime(exif.TagValue("DateTimeOriginal"), exif.TagValue("SubSecTimeOriginal"));
    // The body's serial number as the maker notes the reader knows give it
    // (Canon: CameraSerialNumber, Olympus: SerialNumber); the first wins.
    for (const TTagEntry& tag : exif.TagList) {
        // A serial that is blank after trimming does not end the search, so a later tag may still
        // give one.
        if (tag.Group == 1 && (tag.Name == "CameraSerialNumber" || tag.Name == "SerialNumber")) {
            info.Serial = Trimmed(tag.Value);
            if (!info.Serial.empty())
                break;
        }
    }
    return info;
}

CaptureInfo ReadCaptureInfo(const std::string& path)
{
    TimgData reading(DecodeTags);
    reading.ReadFile(path);
    return CaptureInfoOf(reading);
}

std::vector<Burst> FindBursts(std::span<const CaptureInfo> pictures, std::chrono::microseconds maxGap)
{
    // Each camera's pictures in capture order, then cut where a gap is
    // larger than maxGap.
    using Camera = std::tuple<std::string, std::string, std::string>;
    // Make, model and serial together form the key, so two bodies of one model are kept apart. The
    // ordered map gives a fixed order of cameras, and only pictures with a time are added.
    std::map<Camera, std::vector<std::size_t>> byCamera;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].Time)
            byCamera[{pictures[i].Make, pictures[i].Model, pictures[i].Serial}].push_back(i);
    }
    std::vector<Burst> bursts;
    for (auto& [camera, frames] : byCamera) {
        // Indexes were added in ascending order, so stable_sort leaves frames with equal times in
        // the order they were given.
        std::stable_sort(frames.begin(), frames.end(),
                         [&](std::size_t a, std::size_t b) { return *pictures[a].Time < *pictures[b].Time; });
        Burst current;
        // A run is kept only if it has two or more frames; either way current is emptied for the
        // next run.
        const auto close = [&] {
            if (current.Frames.size() >= 2)
                bursts.push_back(std::move(current));
            current = {};
        };
        for (std::size_t i : frames) {
            // Each frame is compared with the one before it, not with the first frame of the run.
            // With a 1 s gap, frames at 0, 0.9, 1.8 and 3.0 s give one burst of three, and the
            // frame at 3.0 s is left on its own and dropped.
            if (!current.Frames.empty() && *pictures[i].Time - *pictures[current.Frames.back()].Time > maxGap.count())
                close();
            current.Frames.push_back(i);
        }
        // Ends the camera's last run.
        close();
    }
    // Bursts of all cameras are merged by their first frame's time. The index breaks ties, and two
    // bursts never share a first frame.
    std::sort(bursts.begin(), bursts.end(), [&](const Burst& a, const Burst& b) {
        const std::size_t fa = a.Frames.front(), fb = b.Frames.front();
        return std::tie(*pictures[fa].Time, fa) < std::tie(*pictures[fb].Time, fb);
    });
    return bursts;
}

namespace {

// The burst's frames from the sharpest to the least sharp, those without a
// score left out; equal scores keep capture order.
std::vector<std::size_t> BySharpness(const Burst& burst, std::span<const std::optional<double>> scores)
{
    std::vector<std::size_t> ranked;
    for (std::size_t i : burst.Frames) {
        // Frames whose index is past the end of scores, or whose score is none, are not ranked.
        if (i < scores.size() && scores[i])
            ranked.push_back(i);
    }
    // Highest score first; stable_sort keeps ties in capture order because burst.Frames is already
    // in that order.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [&](std::size_t a, std::size_t b) { return *scores[a] > *scores[b]; });
    return ranked;
}

}  // namespace

std::vector<std::optional<BurstPlace>> BurstPlaces(std::span<const Burst> bursts,
                                                   std::span<const std::optional<double>> scores)
{
    // One entry for each picture; pictures in no burst stay none.
    std::vector<std::optional<BurstPlace>> places(scores.size());
    for (std::size_t b = 0; b < bursts.size(); ++b) {
        const Burst& burst = bursts[b];
        const std::vector<std::size_t> ranked = BySharpness(burst, scores);
        for (std::size_t f = 0; f < burst.Frames.size(); ++f) {
            const std::size_t i = burst.Frames[f];
            if (i >= places.size())
                continue;
            BurstPlace place;
            place.Burst = static_cast<int>(b + 1);
            place.Bursts = static_cast<int>(bursts.size());
            place.Position = static_cast<int>(f + 1);
            place.Frames = static_cast<int>(burst.Frames.size());
            place.Ranked = static_cast<int>(ranked.size());
            // Example: with Frames {7, 3, 9} and scores 0.4 for picture 7, none for 3 and 0.8 for
            // 9, ranked is {9, 7}. Picture 7 gets Position 1, Rank 2 and Ranked 2; picture 3 gets
            // Rank 0.
            const auto at = std::find(ranked.begin(), ranked.end(), i);
            place.Rank = at == ranked.end() ? 0 : static_cast<int>(at - ranked.begin() + 1);
            places[i] = place;
        }
    }
    return places;
}

std::optional<std::size_t> SharpestFrame(const Burst& burst, std::span<const std::optional<double>> scores)
{
    const std::vector<std::size_t> ranked = BySharpness(burst, scores);
    if (ranked.empty())
        return std::nullopt;
    return ranked.front();
}

UserText OrdinalText(int n)
{
    const std::string number = std::to_string(n);
    const int lastTwo = n % 100;
    // 11, 12 and 13 (and 111, 112, 113, ...) take "th", even though they end in 1, 2 or 3.
    if (lastTwo >= 11 && lastTwo <= 13)
        return UserText(SORTIVA_TEXT("Bursts", "%1th"), {number});
    switch (n % 10) {
    case 1: return UserText(SORTIVA_TEXT("Bursts", "%1st"), {number});
    case 2: return UserText(SORTIVA_TEXT("Bursts", "%1nd"), {number});
    case 3: return UserText(SORTIVA_TEXT("Bursts", "%1rd"), {number});
    default: return UserText(SORTIVA_TEXT("Bursts", "%1th"), {number});
    }
}

UserText BurstCaption(const BurstPlace& place)
{
    const std::string burst = std::to_string(place.Burst);
    const std::string bursts = std::to_string(place.Bursts);
    // Rank 0 means no score yet, so only the bare burst is shown.
    if (place.Rank == 1)
        return UserText(SORTIVA_TEXT("Bursts", "burst %1 of %2 - sharpest"), {burst, bursts});
    if (place.Rank > 1)
        return UserText(SORTIVA_TEXT("Bursts", "burst %1 of %2 - %3 of %4"),
                        {burst, bursts, OrdinalText(place.Rank), std::to_string(place.Ranked)});
    return UserText(SORTIVA_TEXT("Bursts", "burst %1 of %2"), {burst, bursts});
}
