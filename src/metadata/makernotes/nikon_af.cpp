// SPDX-License-Identifier: GPL-3.0-or-later
// Nikon's AF information in the maker note with its own TIFF header and in
// the bare one of some compact cameras.
//
//   AFInfo (0x0088, 4 bytes): AF area mode, the AF point chosen, and a
//     big-endian 16-bit mask of the points in focus. The
//     points are named, not placed: bit i and point number i are, in turn,
//     Center, Top, Bottom, Mid-left, Mid-right, Upper-left, Upper-right,
//     Lower-left, Lower-right, Far Left, Far Right (the 5-point layout uses
//     the first five). Their places come from the table below, the 11-point
//     viewfinder's layout as fractions of the frame: near, not exact, and
//     marked so.
//   AFInfo2 (0x00B7), versions "0100" and "0101": byte 4 says whether
//     contrast-detect (live view) AF was used, byte 5 is the AF area mode;
//     with contrast-detect AF, big-endian 16-bit items from byte 16 give the
//     AF image width and height and the AF area's centre x, y, width and
//     height in that image. Byte 6 names the phase-detect layout (2 for
//     the 11-point one); the points of the others (51, 39 points and more)
//     are not placed, and the named points of AFInfo are not taken for them:
//     only the mode is given.
#include <string>

#include "makernotes/af_note.h"

namespace {

constexpr uint16_t kTagAfInfo = 0x0088;
constexpr uint16_t kTagAfInfo2 = 0x00B7;

// The unit frame the named points are placed in.
constexpr int32_t kUnit = 10000;

struct TNamedPoint {
    int32_t CentreX;  // in kUnit parts of the frame
    int32_t CentreY;
};

constexpr TNamedPoint kElevenPoints[] = {
    {5000, 5000},  // Center
    {5000, 3300},  // Top
    {5000, 6700},  // Bottom
    {3500, 5000},  // Mid-left
    {6500, 5000},  // Mid-right
    {3500, 3700},  // Upper-left
    {6500, 3700},  // Upper-right
    {3500, 6300},  // Lower-left
    {6500, 6300},  // Lower-right
    {2200, 5000},  // Far Left
    {7800, 5000},  // Far Right
};
constexpr int kPointCount = 11;
// A point's box in kUnit parts of the frame's width and height.
constexpr int32_t kPointWidth = 400;
constexpr int32_t kPointHeight = 600;

std::string AreaModeText(int code)
{
    switch (code) {
    case 0: return "Single Area";
    case 1: return "Dynamic Area";
    case 2: return "Dynamic Area (closest subject)";
    case 3: return "Group Dynamic";
    case 4: return "Single Area (wide)";
    case 5: return "Dynamic Area (wide)";
    case 6: return "Dynamic Area (51 points)";
    case 7: return "Dynamic Area (51 points, 3D-tracking)";
    case 8: return "Auto-area";
    case 9: return "Dynamic Area (3D-tracking)";
    case 10: return "Single Area (wide)";
    case 11: return "Dynamic Area (wide)";
    case 12: return "Dynamic Area (wide, 3D-tracking)";
    case 13: return "Group Area";
    default: return "Unknown (" + std::to_string(code) + ")";
    }
}

std::string ContrastDetectModeText(int code)
{
    switch (code) {
    case 0: return "Contrast-detect";
    case 1: return "Contrast-detect (normal area)";
    case 2: return "Contrast-detect (wide area)";
    case 3: return "Contrast-detect (face priority)";
    case 4: return "Contrast-detect (subject tracking)";
    default: return "Unknown (" + std::to_string(code) + ")";
    }
}

uint8_t Byte(const std::string& value, std::size_t at)
{
    return at < value.size() ? static_cast<uint8_t>(value[at]) : 0;
}

// A 16-bit item of a record: big-endian, whatever the note's own order.
int32_t BigU16(const std::string& value, std::size_t at)
{
    return Byte(value, at) << 8 | Byte(value, at + 1);
}

constexpr int kElevenPointLayout = 2;

// Whether the record settles the areas: a live-view area, or a phase-detect
// layout whose points are not the named ones (then no areas).
bool ReadAfInfo2(const std::string& value, TAfAreas& areas)
{
    const std::string version = value.substr(0, 4);
    if ((version != "0100" && version != "0101") || value.size() < 8)
        return false;
    if (Byte(value, 4) == 0) {
        const int layout = Byte(value, 6);
        if (layout == kElevenPointLayout || layout == 0)
            return false;  // AFInfo's named points tell
        areas.Record = "AFInfo2";
        areas.AreaMode = AreaModeText(Byte(value, 5));
        return true;
    }
    if (value.size() < 28)
        return false;
    const int32_t frameWidth = BigU16(value, 16), frameHeight = BigU16(value, 18);
    const int32_t x = BigU16(value, 20), y = BigU16(value, 22);
    const int32_t w = BigU16(value, 24), h = BigU16(value, 26);
    areas.Record = "AFInfo2";
    areas.AreaMode = ContrastDetectModeText(Byte(value, 5));
    areas.FrameWidth = frameWidth;
    areas.FrameHeight = frameHeight;
    if (w > 0 && h > 0)
        areas.Areas.push_back({x - w / 2, y - h / 2, w, h, std::nullopt});
    return true;
}

bool ReadAfInfo(const std::string& value, TAfAreas& areas)
{
    if (value.size() < 4)
        return false;
    const int chosen = Byte(value, 1);
    const int32_t inFocus = BigU16(value, 2);
    areas.Record = "AFInfo";
    areas.AreaMode = AreaModeText(Byte(value, 0));
    areas.FrameWidth = kUnit;
    areas.FrameHeight = kUnit;
    areas.Approximate = true;
    for (int i = 0; i < kPointCount; ++i) {
        const bool focused = (inFocus >> i & 1) != 0;
        if (i != chosen && !focused)
            continue;
        const TNamedPoint& p = kElevenPoints[i];
        areas.Areas.push_back(
            {p.CentreX - kPointWidth / 2, p.CentreY - kPointHeight / 2, kPointWidth, kPointHeight, focused});
    }
    return true;
}

}  // namespace

bool ReadNikonAfAreas(const TAfNote& note, TAfAreas& areas)
{
    // The live-view record places its area; it wins when it has one.
    if (const std::optional<std::string> value = note.Value(kTagAfInfo2)) {
        TAfAreas live;
        if (ReadAfInfo2(*value, live)) {
            areas = live;
            return true;
        }
    }
    if (const std::optional<std::string> value = note.Value(kTagAfInfo))
        return ReadAfInfo(*value, areas);
    return false;
}
