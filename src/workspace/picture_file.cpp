// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_file.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "camera_segments.h"
#include "exif/ascii.h"
#include "file_bytes.h"
#include "jpeg_decode.h"
#include "orientation.h"
#include "user_text.h"

namespace {

// Decoded at a scale that covers width x height once upright: a picture
// turned a quarter (codes 5 to 8) must cover the area turned as well.
RgbImage UprightJpeg(const std::vector<uint8_t>& bytes, int width, int height, CameraSegments* segments = nullptr)
{
    // The orientation is read from the file's own segments before decoding, because the requested
    // cover size depends on it.
    CameraSegments camera = ReadCameraSegments(bytes.data(), bytes.size());
    const int orientation = camera.Orientation;
    // The segments are handed to the caller only after Orientation has been copied out, so the
    // move cannot affect the code that follows.
    if (segments != nullptr)
        *segments = std::move(camera);
    // For a quarter turn the decode must cover the size before turning. For example, a request for
    // 800x600 with orientation 6 decodes to cover 600x800, which becomes 800x600 once it is turned
    // upright.
    if (orientation >= 5 && orientation <= 8)
        std::swap(width, height);
    // A picture that would keep a window's worker busy for many seconds or
    // take gigabytes is refused as too costly to show.
    return TurnUpright(DecodeJpegReduced(bytes.data(), bytes.size(), width, height, kShowJpegDecode), orientation);
}

}  // namespace

std::string PictureExtension(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, so "a.b/c" has no extension. For
    // "x/photo.JPG" the result is "JPG", with its case kept.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

PictureKind PictureKindOf(const std::string& path)
{
    const std::string extension = PictureExtension(path);
    // Letter case is ignored only for ASCII letters, so "JPG", "Jpeg" and "jpeg" all select the
    // JPEG reader.
    const auto is = [&extension](std::string_view name) { return EqualIgnoringAsciiCase(extension, name); };
    if (is("jpg") || is("jpeg"))
        return PictureKind::Jpeg;
    if (is("bmp"))
        return PictureKind::Bitmap;
    if (is("ico"))
        return PictureKind::Icon;
    if (is("emf") || is("wmf"))
        return PictureKind::Metafile;
    return PictureKind::Unknown;
}

PictureFile LoadPictureFile(const std::string& path, int coverWidth, int coverHeight)
{
    PictureFile picture;
    picture.Kind = PictureKindOf(path);
    switch (picture.Kind) {
    case PictureKind::Unknown:
        throw UserTextError(
            UserText(SORTIVA_TEXT("PictureFile", "Unknown picture file extension (.%1)"), {PictureExtension(path)}));
    case PictureKind::Metafile:
        throw UserTextError(UserText(
            SORTIVA_TEXT("PictureFile",
                         "Cannot show the Windows metafile \"%1\": this system has no reader for .%2 pictures"),
            {path, PictureExtension(path)}));
    case PictureKind::Jpeg:
        // The cover size is passed as the window's size; UprightJpeg swaps it for quarter-turned
        // pictures. The read is capped at kMaxPictureFileBytes.
        picture.Upright = UprightJpeg(ReadFileBytes(path, kMaxPictureFileBytes), coverWidth, coverHeight);
        break;
    case PictureKind::Bitmap:
    // Bitmaps and icons are not decoded here; only their bytes are kept, for the caller's reader.
    case PictureKind::Icon: picture.Bytes = ReadFileBytes(path, kMaxPictureFileBytes); break;
    }
    return picture;
}

RgbImage LoadUprightThumbnail(const std::string& path, int side, CameraSegments* camera)
{
    // The area is square, so the swap for quarter turns changes nothing. Only the JPEG path is
    // taken, whatever the extension.
    return UprightJpeg(ReadFileBytes(path, kMaxPictureFileBytes), side, side, camera);
}
