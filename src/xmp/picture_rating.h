// SPDX-License-Identifier: GPL-3.0-or-later
// The rating a picture carries itself: given in the camera (EXIF Rating,
// or xmp:Rating in the picture's own XMP packet, which many bodies write
// when the rating button is pressed during review) or by an editing program
// in a sidecar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rating_mapping.h"

// Where a picture's rating was found.
enum class RatingSource { None, Sidecar, PictureXmp, Exif };

// "sidecar", "xmp", "exif"; empty for None.
const char* RatingSourceName(RatingSource source);

struct PictureRating {
    // -1 (rejected) to 5; 0 is "unrated" as a tool wrote it.
    std::optional<int> Rating;
    RatingSource Source = RatingSource::None;
    // xmp:Label from the first XMP that has one (sidecar, then the
    // picture's packet); empty when none.
    std::string Label;
};

// What the head of a JPEG file holds of ratings: EXIF Rating (0x4746) of
// the first image directory, and the XMP packet of the APP1 segment that
// starts "http://ns.adobe.com/xap/1.0/" and a zero byte.
struct JpegRatingSegments {
    std::optional<int> ExifRating;  // 0 to 5 as stored; nothing when absent or out of range
    std::string Xmp;                // the packet's bytes; empty when none
};
// Walks data's segments up to the picture data; never reads outside
// [data, data+size). Data that is no JPEG holds neither.
JpegRatingSegments ReadJpegRatingSegments(const uint8_t* data, std::size_t size);
// The same read from the file at path, reading only the segments' heads and
// the two payloads; a file that cannot be read holds neither.
JpegRatingSegments ReadJpegRatingSegments(const std::string& path);

// The sidecars that may hold the rating of the picture at path, in the order
// they are asked: its own NAME.EXT.xmp (darktable's, digiKam's), then
// NAME.xmp shared by the files of one shot (Adobe's tools'). Both letter
// cases of the extension, "xmp" first.
std::vector<std::string> SidecarCandidates(const std::string& path);

// The picture's own rating: from its sidecar (the latest word, an editor's)
// when one there can be read and has a rating, else from its XMP packet,
// else from EXIF. A sidecar that is not XMP is passed over. Never throws for
// what a file holds.
PictureRating ReadPictureRating(const std::string& path);

// The number that the picture's rating stands for under mapping; nothing
// when it has none or it is 0.
std::optional<int> NumberFromRating(const PictureRating& rating, const RatingMapping& mapping);
