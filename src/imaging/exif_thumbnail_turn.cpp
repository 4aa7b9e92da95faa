// SPDX-License-Identifier: GPL-3.0-or-later
#include "exif_thumbnail_turn.h"

#include "jpeg_decode.h"
#include "jpeg_encode.h"
#include "orientation.h"

namespace {

// As the thumbnail extractor: far above what cameras store, far below what
// a hostile frame header could ask for.
constexpr uint64_t kMaxThumbnailPixels = 1'000'000;

}  // namespace

CameraSegments::ThumbnailTurn TurnExifThumbnail(CameraSegments& camera)
{
    if (camera.Orientation == 1)
        return CameraSegments::ThumbnailTurn::None;
    const int orientation = camera.Orientation;
    return camera.ReplaceThumbnail([orientation](const uint8_t* jpeg, std::size_t size) {
        CameraSegments::NewThumbnail made;
        try {
            JpegDecodeLimits limits = kStrictJpegDecode;
            limits.MaxPixels = kMaxThumbnailPixels;
            const RgbImage upright = TurnUpright(DecodeJpeg(jpeg, size, limits), orientation);
            made.Jpeg = EncodeJpeg(upright, kScaleSettings);
            made.Width = static_cast<uint32_t>(upright.Width);
            made.Height = static_cast<uint32_t>(upright.Height);
        } catch (const ImagingError&) {
            made.Jpeg.clear();
        }
        return made;
    });
}
