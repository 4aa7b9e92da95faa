// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rgbimage.h"

// What the picture windows show of a file, decided without a window: which
// reader the file needs, its bytes read once, its EXIF orientation, and for
// a JPEG the upright picture decoded at the scale the window needs. Safe on
// any thread (the orientation comes from a walk of the file's own segments,
// not from the metadata reader).

// The kind of picture a file holds, by its name's extension without regard
// to letter case.
enum class PictureKind {
    Jpeg,      // .jpg, .jpeg: decoded here by libjpeg
    Bitmap,    // .bmp: bytes for the toolkit's reader
    Icon,      // .ico: bytes for the toolkit's reader
    Metafile,  // .emf, .wmf: no reader on this system
    Unknown,
};

PictureKind PictureKindOf(const std::string& path);

// The extension of the path's file name without its dot, as written; empty
// when the name has none.
std::string PictureExtension(const std::string& path);

struct PictureFile {
    PictureKind Kind = PictureKind::Unknown;
    // A JPEG, upright; decoded at a reduced scale where that still covers
    // the area asked for in both directions.
    RgbImage Upright;
    // A bitmap or an icon: the file's bytes, for the toolkit's reader of
    // exactly that format.
    std::vector<uint8_t> Bytes;
};

// The largest file a window reads: no camera picture comes near it, and a
// film of gigabytes opened under "All files" is refused before it is read.
inline constexpr uint64_t kMaxPictureFileBytes = 256ull * 1024 * 1024;

// Loads the file at path for the view window, which shows nothing larger
// than coverWidth x coverHeight. Throws UserTextError
// "Unknown picture file extension (.EXT)" for an extension without a
// reader, a text that says so for the metafiles, FileReadError when the file
// cannot be read and ImagingError when it cannot be decoded (JpegTooCostlyError, "The picture is too
// costly to show: ...", for a JPEG whose decode would take too long or too
// much memory).
PictureFile LoadPictureFile(const std::string& path, int coverWidth, int coverHeight);

// A strip thumbnail's picture: the JPEG at path read once, decoded at the
// smallest scale that still covers side x side and turned upright. Throws
// FileReadError when the file cannot be read, ImagingError when it cannot be
// decoded. Where camera is given, it receives the file's camera segments
// (for the colours the picture is meant in).
struct CameraSegments;
RgbImage LoadUprightThumbnail(const std::string& path, int side, CameraSegments* camera = nullptr);
