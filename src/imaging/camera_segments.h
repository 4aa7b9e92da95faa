// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "jpeg_encode.h"

// What a recompressed copy keeps of its source's camera data: the EXIF APP1
// segment and the ICC profile's APP2 segments, found by a small walk of the
// segments before the picture data (no metadata reader, no shared state, so
// any thread may call it).
struct CameraSegments {
    // The first APP1 segment whose data starts with "Exif\0\0" (other APP1
    // segments, XMP, are passed over); empty when there is none.
    std::vector<uint8_t> Exif;
    // Every APP2 segment whose data starts with "ICC_PROFILE\0", in file order
    // (a large profile is split over several).
    std::vector<std::vector<uint8_t>> Icc;
    // The Orientation (0x0112) of the first image directory: 1 to 8 as
    // stored, 1 when absent or unreadable.
    int Orientation = 1;
    // Where that value's two bytes lie in Exif; 0 when there is none.
    std::size_t OrientationAt = 0;

    // The segments in the order they go into an encoded copy.
    std::vector<JpegMarker> Markers() const;
    // Records that the pixels were turned upright: the stored Orientation
    // becomes 1 (in the block's byte order).
    void MarkUpright();

    // What TurnThumbnail did.
    enum class ThumbnailTurn {
        None,     // no thumbnail, or the picture stands upright already
        Turned,   // the thumbnail stands upright now
        Dropped,  // it could not be turned and is no longer linked
    };
    // Turns the EXIF thumbnail (IFD1's JPEG, tags 0x0201 and 0x0202) by
    // Orientation as the picture is turned, so that programs showing it
    // show it upright once the stored Orientation is 1; call before
    // MarkUpright. The turned thumbnail (baseline, quality 90) replaces the
    // old one at the end of the block, or follows the block when the old one
    // lies elsewhere (whose bytes are then cleared). A thumbnail that cannot
    // be turned (not where its tags say, not a JPEG that decodes cleanly,
    // more than a million pixels, no room left in the segment) is dropped:
    // IFD0's link to IFD1 becomes 0.
    ThumbnailTurn TurnThumbnail();
};

// Walks the segments of JPEG data up to the start of scan (or the end of the
// data, or a segment that does not fit). Never reads outside [data, data+size).
CameraSegments ReadCameraSegments(const uint8_t* data, std::size_t size);
