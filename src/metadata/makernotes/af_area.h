// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TImageInfo;
class TimgData;

// Where the camera focused, as its maker note records it: the AF areas that
// were used, as rectangles in a frame of FrameWidth x FrameHeight.
//
// ReadAfAreas gives them in the frame the maker's coordinates refer to (the
// AF image size of Canon's AF information, the AF image size of Nikon's
// live-view AF information, the picture size the EXIF block states for a
// Fujifilm focus pixel, a unit frame of 10000 x 10000 for Nikon's named AF
// points, 255 x 255 for Olympus's AF areas). ScaleAfAreas and
// AfAreasOfPicture map that frame onto the whole stored picture, each axis
// on its own:
//   x' = x * pictureWidth / FrameWidth,  y' = y * pictureHeight / FrameHeight
// (the far edges alike, rounded to the nearest pixel, clipped to the
// picture; an area wholly outside it is dropped). The picture is taken as
// stored, before any turn its orientation tag asks for: that is the frame
// the camera's coordinates count in.
struct TAfArea {
    int32_t X = 0;       // left edge
    int32_t Y = 0;       // top edge
    int32_t Width = 0;   // 0 for a point (Fujifilm's focus pixel)
    int32_t Height = 0;  // 0 for a point
    // Whether the camera had this area in focus; nothing where the maker
    // does not record it.
    std::optional<bool> InFocus;
};

struct TAfAreas {
    std::string Maker;     // "Canon", "Nikon", "Fujifilm", "Olympus"; empty when none found
    std::string Record;    // the record read: "AFInfo", "AFInfo2", "AFInfo3", "FocusPixel", "AFAreas"
    std::string AreaMode;  // the AF area mode where the record gives one
    int32_t FrameWidth = 0;
    int32_t FrameHeight = 0;
    // True when the places come from a table of the camera family's AF
    // point layout (Nikon's named points) rather than from coordinates the
    // camera wrote: they are near, not exact.
    bool Approximate = false;
    std::vector<TAfArea> Areas;

    bool Empty() const { return Areas.empty(); }
};

// The AF areas of a walked EXIF block (its maker note and the EXIF data its
// offsets point into). Recognised: Canon's AFInfo (0x0012), AFInfo2
// (0x0026) and AFInfo3 (0x003C); Nikon's AFInfo (0x0088, the named points
// of the 5- and 11-point layouts) and AFInfo2 (0x00B7, the live-view AF
// area of versions 0100 and 0101) of the maker note with its own TIFF
// header and of the bare one; Fujifilm's FocusPixel (0x1023); Olympus's AFAreas (0x0304 of the
// camera settings, 0x2020). A record found gives Maker and
// Record, also when it names no area used (manual focus; a layout whose
// points are not placed); anything else, or a record cut short, gives an
// empty result. Reads only info; never throws.
TAfAreas ReadAfAreas(const TImageInfo& info);

// The areas mapped onto a picture of the given size by the rule above; no
// areas when either size is not positive, or when the frame lies across
// (is wider than high) and the picture up and down, or the reverse: its
// pixels were turned after the camera wrote them (by a program that kept
// the maker note), and which way is not known. A square frame (Nikon's
// named points, Olympus's areas) cannot tell.
TAfAreas ScaleAfAreas(const TAfAreas& areas, int32_t pictureWidth, int32_t pictureHeight);

// The stored picture's pixel size: the JPEG frame's (start-of-frame
// segment) when the reading kept one, else the EXIF pixel dimensions;
// {0, 0} when neither is known.
struct TPictureSize {
    int32_t Width = 0;
    int32_t Height = 0;
};
TPictureSize StoredPictureSize(const TimgData& reading);

// ReadAfAreas of the reading's EXIF block, scaled onto StoredPictureSize
// (onto the maker's own frame when the picture's size is unknown).
TAfAreas AfAreasOfPicture(const TimgData& reading);
