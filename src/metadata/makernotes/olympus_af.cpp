// SPDX-License-Identifier: GPL-3.0-or-later
// Olympus's AF areas: AFAreas (0x0304) of the camera-settings directory
// (0x2020), 64 32-bit items in the note's byte order. Each item that is not
// 0 is an area: its bytes from the highest are left, top, right and bottom,
// in 255ths of the picture's width and height (the centre point is
// 121, 121 to 133, 133). Whether an area was in focus is not recorded.
#include "makernotes/af_note.h"

namespace {

constexpr uint16_t kTagCameraSettings = 0x2020;
constexpr uint16_t kTagAfAreas = 0x0304;
constexpr int32_t kFrame = 255;

}  // namespace

bool ReadOlympusAfAreas(const TAfNote& note, TAfAreas& areas)
{
    const std::optional<TAfNote> settings = note.SubDirectory(kTagCameraSettings);
    if (!settings)
        return false;
    const std::optional<std::string> value = settings->Value(kTagAfAreas);
    if (!value || value->size() < 4)
        return false;
    areas.Record = "AFAreas";
    areas.FrameWidth = kFrame;
    areas.FrameHeight = kFrame;
    for (std::size_t i = 0; i < value->size() / 4; ++i) {
        const uint32_t v = settings->U32(*value, i);
        if (v == 0)
            continue;
        const auto left = static_cast<int32_t>(v >> 24), top = static_cast<int32_t>(v >> 16 & 0xFF);
        const auto right = static_cast<int32_t>(v >> 8 & 0xFF), bottom = static_cast<int32_t>(v & 0xFF);
        if (right < left || bottom < top)
            continue;
        areas.Areas.push_back({left, top, right - left, bottom - top, std::nullopt});
    }
    return true;
}
