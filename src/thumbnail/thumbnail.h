// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytestream.h"
#include "exif_thumbnail.h"
#include "rgbimage.h"

// The EXIF thumbnail of a JPEG file decoded into a picture: found by the walk
// of exif_thumbnail.h, decoded strictly and turned upright as asked.

// Finds the thumbnail, decodes it and replaces picture with it. False on any
// failure (none found, cut off, not valid JPEG data, even slightly damaged,
// more than a million pixels), and picture keeps its former content; never
// throws.
bool LoadThumbnailFromStream(ByteStream& stream, RgbImage& picture);

// LoadThumbnailFromStream on the file at path. A file that cannot be opened
// throws FileOpenError ("Cannot open file "<path>". <reason>"); everything
// else answers false with picture unchanged.
bool LoadExifThumbnail(const std::string& path, RgbImage& picture);

// LoadThumbnailFromStream, the thumbnail then turned upright as its picture
// is meant to be seen: by the Orientation (0x0112) of IFD0 in the EXIF block
// it was found in, which cameras give for the thumbnail and the picture
// alike (read on the walk to IFD1, no further read). Same answers and
// failures as LoadThumbnailFromStream.
bool LoadUprightThumbnailFromStream(ByteStream& stream, RgbImage& picture);

// LoadUprightThumbnailFromStream on the file at path; fails as
// LoadExifThumbnail does.
bool LoadUprightExifThumbnail(const std::string& path, RgbImage& picture);
