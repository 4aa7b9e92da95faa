// SPDX-License-Identifier: GPL-3.0-or-later
// Canon's AF information: AFInfo (0x0012, PowerShot models and early EOS
// models) and AFInfo2 (0x0026, later models; AFInfo3, 0x003C, of recent
// models has its layout), arrays of 16-bit items in the
// EXIF block's byte order.
//
//   AFInfo:  NumAFPoints, ValidAFPoints, CanonImageWidth, CanonImageHeight,
//            AFImageWidth, AFImageHeight, AFAreaWidth, AFAreaHeight,
//            AFAreaXPositions[N], AFAreaYPositions[N], AFPointsInFocus[(N+15)/16]
//   AFInfo2: AFInfoSize, AFAreaMode, NumAFPoints, ValidAFPoints,
//            CanonImageWidth, CanonImageHeight, AFImageWidth, AFImageHeight,
//            AFAreaWidths[N], AFAreaHeights[N], AFAreaXPositions[N],
//            AFAreaYPositions[N], AFPointsInFocus[(N+15)/16], then on EOS
//            models AFPointsSelected[(N+15)/16]
//
// Positions are the centres of the areas, signed, from the centre of the AF
// image: x grows to the right; y grows upwards on EOS models and downwards
// on the others (their points are numbered row by row from the top, and the
// first row has the smallest y). Bit i of a mask word list stands for point i.
#include <string>
#include <string_view>
#include <vector>

#include "exif/imageinfo.h"
#include "makernotes/af_note.h"

namespace {

constexpr uint16_t kTagAfInfo = 0x0012;
constexpr uint16_t kTagAfInfo2 = 0x0026;
constexpr uint16_t kTagAfInfo3 = 0x003C;
// More points than any camera has; a count above it is taken as damage.
constexpr int kMaxPoints = 1024;

std::string AreaModeText(int code)
{
    switch (code) {
    case 0: return "Off (Manual Focus)";
    case 1: return "AF Point Expansion (surround)";
    case 2: return "Single-point AF";
    case 4: return "Multi-point AF or AI AF";
    case 5: return "Face Detect AF";
    case 6: return "Face + Tracking";
    case 7: return "Zone AF";
    case 8: return "AF Point Expansion (4 point)";
    case 9: return "Spot AF";
    case 10: return "AF Point Expansion (8 point)";
    case 11: return "Flexizone Multi (49 point)";
    case 12: return "Flexizone Multi (9 point)";
    case 13: return "Flexizone Single";
    case 14: return "Large Zone AF";
    default: return "Unknown (" + std::to_string(code) + ")";
    }
}

bool MaskBit(const TAfNote& note, const std::string& value, std::size_t firstWord, int point)
{
    return (note.U16(value, firstWord + static_cast<std::size_t>(point) / 16) >> (point % 16) & 1) != 0;
}

// The parts of a record once its counts are known.
struct TCanonRecord {
    int Points = 0;
    int Valid = 0;
    int FrameWidth = 0;
    int FrameHeight = 0;
    std::size_t Widths = 0, Heights = 0;  // first items; 0 for the shared size of AFInfo
    std::size_t Xs = 0, Ys = 0, InFocus = 0;
    std::size_t Selected = 0;  // 0 when the record has no selection mask
    int SharedWidth = 0, SharedHeight = 0;
};

void AddAreas(const TAfNote& note, const std::string& value, const TCanonRecord& r, bool yUp, bool manual,
              TAfAreas& areas)
{
    areas.FrameWidth = r.FrameWidth;
    areas.FrameHeight = r.FrameHeight;
    if (manual)
        return;
    const int valid = r.Valid < r.Points ? r.Valid : r.Points;
    std::vector<TAfArea> used;
    std::vector<TAfArea> all;
    for (int i = 0; i < valid; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const int w = r.Widths != 0 ? note.U16(value, r.Widths + at) : r.SharedWidth;
        const int h = r.Heights != 0 ? note.U16(value, r.Heights + at) : r.SharedHeight;
        if (w <= 0 || h <= 0)
            continue;
        const int x = note.S16(value, r.Xs + at);
        const int y = note.S16(value, r.Ys + at);
        TAfArea area;
        area.X = r.FrameWidth / 2 + x - w / 2;
        area.Y = r.FrameHeight / 2 + (yUp ? -y : y) - h / 2;
        area.Width = w;
        area.Height = h;
        const bool inFocus = MaskBit(note, value, r.InFocus, i);
        const bool selected = r.Selected != 0 && MaskBit(note, value, r.Selected, i);
        area.InFocus = inFocus;
        all.push_back(area);
        if (inFocus || selected)
            used.push_back(area);
    }
    // Nothing marked: a camera with a single AF frame used that one.
    if (used.empty() && all.size() == 1)
        used = all;
    areas.Areas = used;
}

}  // namespace

bool ReadCanonAfAreas(const TAfNote& note, const TImageInfo& info, TAfAreas& areas)
{
    const bool eos = info.CameraModel.find("EOS") != std::string::npos;
    for (const uint16_t tag : {kTagAfInfo2, kTagAfInfo3}) {
        const std::optional<std::string> value = note.Value(tag);
        if (!value)
            continue;
        const std::size_t items = value->size() / 2;
        TCanonRecord r;
        r.Points = note.U16(*value, 2);
        if (items < 8 || r.Points <= 0 || r.Points > kMaxPoints)
            return false;
        const auto n = static_cast<std::size_t>(r.Points);
        const std::size_t words = (n + 15) / 16;
        if (items < 8 + 4 * n + words)
            return false;
        r.Valid = note.U16(*value, 3);
        r.FrameWidth = note.U16(*value, 6);
        r.FrameHeight = note.U16(*value, 7);
        r.Widths = 8;
        r.Heights = 8 + n;
        r.Xs = 8 + 2 * n;
        r.Ys = 8 + 3 * n;
        r.InFocus = 8 + 4 * n;
        if (eos && items >= 8 + 4 * n + 2 * words)
            r.Selected = 8 + 4 * n + words;
        const int mode = note.U16(*value, 1);
        areas.Record = tag == kTagAfInfo2 ? "AFInfo2" : "AFInfo3";
        areas.AreaMode = AreaModeText(mode);
        AddAreas(note, *value, r, eos, mode == 0, areas);
        return true;
    }
    if (const std::optional<std::string> value = note.Value(kTagAfInfo)) {
        const std::size_t items = value->size() / 2;
        TCanonRecord r;
        r.Points = note.U16(*value, 0);
        if (items < 8 || r.Points <= 0 || r.Points > kMaxPoints)
            return false;
        const auto n = static_cast<std::size_t>(r.Points);
        if (items < 8 + 2 * n + (n + 15) / 16)
            return false;
        r.Valid = note.U16(*value, 1);
        r.FrameWidth = note.U16(*value, 4);
        r.FrameHeight = note.U16(*value, 5);
        r.SharedWidth = note.U16(*value, 6);
        r.SharedHeight = note.U16(*value, 7);
        r.Xs = 8;
        r.Ys = 8 + n;
        r.InFocus = 8 + 2 * n;
        areas.Record = "AFInfo";
        AddAreas(note, *value, r, eos, false, areas);
        return true;
    }
    return false;
}
