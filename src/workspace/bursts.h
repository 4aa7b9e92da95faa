// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "user_text.h"

class TimgData;

// Bursts: runs of pictures one camera took in quick succession. Consecutive
// pictures in capture order from one camera (make, model and, where the
// maker note gives it, the serial number) at most a gap apart form a burst;
// the pictures of another camera taken meanwhile do not part them.

// When and with what a picture was taken, as its EXIF data says.
struct CaptureInfo {
    std::string Make;
    std::string Model;
    std::string Serial;  // empty where the maker note has none
    // DateTimeOriginal with SubSecTimeOriginal's fraction, in microseconds
    // from 0001-01-01 00:00:00 of the camera's clock; none when the picture
    // has no readable DateTimeOriginal.
    std::optional<int64_t> Time;
};

// The microseconds of an EXIF date "YYYY:MM:DD HH:MM:SS" and its sub-second
// digits ("25" is a quarter, "250000" too; digits past the sixth are
// dropped, anything from the first non-digit on ignored). None for a date
// that is not of that form or not a real date and time (such as the
// "0000:00:00 00:00:00" of a camera whose clock was never set).
std::optional<int64_t> ParseCaptureTime(const std::string& dateTime, const std::string& subSeconds = {});

// The capture info of a reading already made.
CaptureInfo CaptureInfoOf(const TimgData& reading);

// Reads path's metadata afresh; empty values for a file without EXIF data
// (or none at all). Never throws for a bad file.
CaptureInfo ReadCaptureInfo(const std::string& path);

// The largest gap between two frames of a burst: one second unless set.
inline constexpr std::chrono::microseconds kDefaultBurstGap = std::chrono::seconds(1);

// One burst: indexes of the pictures given to FindBursts, in capture order
// (equal times in the order given). At least two.
struct Burst {
    std::vector<std::size_t> Frames;
};

// The bursts among pictures, ordered by their first frame's capture time
// (then by its index). A picture without a capture time is in no burst; two
// frames exactly maxGap apart are still of one burst.
std::vector<Burst> FindBursts(std::span<const CaptureInfo> pictures,
                              std::chrono::microseconds maxGap = kDefaultBurstGap);

// Where one picture stands: its burst (1-based) of how many, its place in
// the burst in capture order, and its rank by sharpness (1: the sharpest;
// 0 while its score is not known).
struct BurstPlace {
    int Burst = 0;
    int Bursts = 0;
    int Position = 0;
    int Frames = 0;
    int Rank = 0;
    // Frames of the burst with a known score, which Rank counts among.
    int Ranked = 0;
};

// The place of every picture (by its index in scores, which has one entry
// per picture: its sharpness or none while unknown or unreadable); none
// for a picture in no burst. Ranks go by score, higher first; equal scores
// by capture order.
std::vector<std::optional<BurstPlace>> BurstPlaces(std::span<const Burst> bursts,
                                                   std::span<const std::optional<double>> scores);

// The sharpest frame of a burst (an index of the pictures): the highest
// score, the earliest of equal ones; none while no frame has a score.
std::optional<std::size_t> SharpestFrame(const Burst& burst, std::span<const std::optional<double>> scores);

// What the view window's caption adds: "burst 4 of 9 - sharpest",
// "burst 4 of 9 - 3rd of 8", or "burst 4 of 9" while the rank is not known.
UserText BurstCaption(const BurstPlace& place);

// An English ordinal as a marked text: "1st", "2nd", "3rd", "4th", "11th",
// "12th", "13th", "21st", ...
UserText OrdinalText(int n);
