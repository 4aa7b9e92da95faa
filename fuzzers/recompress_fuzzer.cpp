// SPDX-License-Identifier: GPL-3.0-or-later
// What a recompressed and scaled copy does with any bytes: the camera
// segments taken along, with the EXIF thumbnail turned as the picture is
// (never throwing, the segment staying a segment), the strict decode, the
// progressive encode at quality 47, the stretch to a scaled size and the
// baseline encode at quality 90. The decode may refuse with an ImagingError;
// once a picture came back, nothing after it may fail (an escaping exception
// is a finding).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "camera_segments.h"
#include "exif_thumbnail_turn.h"
#include "jpeg_decode.h"
#include "jpeg_encode.h"
#include "stretch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // As for the decoder harness, a thumbnail's size keeps one run short;
    // the program's own limits are tested with the malformed files.
    CameraSegments camera = ReadCameraSegments(data, size);
    const std::size_t exifBefore = camera.Exif.size();
    const CameraSegments::ThumbnailTurn turn = TurnExifThumbnail(camera);
    if (turn == CameraSegments::ThumbnailTurn::Turned ? camera.Exif.size() > 65533 : camera.Exif.size() != exifBefore)
        std::abort();
    camera.MarkUpright();

    JpegDecodeLimits limits = kStrictJpegDecode;
    limits.MaxPixels = 1 << 16;
    RgbImage picture;
    try {
        picture = DecodeJpeg(data, size, limits);
    } catch (const ImagingError&) {
        return 0;
    }
    if (picture.Empty() || picture.Pixels.size() != static_cast<std::size_t>(picture.Width) * picture.Height * 3)
        std::abort();
    if (EncodeJpeg(picture, kRecompressSettings).size() < 4)
        std::abort();
    const ScaledSize scaled = ScaledSizeFor(picture.Width, picture.Height, 40, 30);
    const RgbImage stretched = StretchPixels(picture, scaled.Width, scaled.Height);
    if (stretched.Width != scaled.Width || stretched.Height != scaled.Height)
        std::abort();
    if (EncodeJpeg(stretched, kScaleSettings).size() < 4)
        std::abort();
    return 0;
}
