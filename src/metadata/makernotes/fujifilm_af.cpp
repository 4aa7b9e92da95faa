// SPDX-License-Identifier: GPL-3.0-or-later
// Fujifilm's FocusPixel (0x1023): two 16-bit items, the x and y of the pixel
// the camera focused on, in the picture the camera wrote, whose size the
// EXIF block states (PixelXDimension, PixelYDimension). It is a point, given
// as an area of no size; whether it was in focus is not recorded.
#include "exif/imageinfo.h"
#include "makernotes/af_note.h"

namespace {

constexpr uint16_t kTagFocusPixel = 0x1023;

}  // namespace

bool ReadFujifilmAfAreas(const TAfNote& note, const TImageInfo& info, TAfAreas& areas)
{
    const std::optional<std::string> value = note.Value(kTagFocusPixel);
    if (!value || value->size() < 4)
        return false;
    areas.Record = "FocusPixel";
    areas.FrameWidth = info.Width;
    areas.FrameHeight = info.Height;
    areas.Areas.push_back({note.U16(*value, 0), note.U16(*value, 1), 0, 0, std::nullopt});
    return true;
}
