// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytestream.h"
#include "rgbimage.h"

// The JPEG thumbnail that a camera stores in the EXIF block of a JPEG file
// (the second TIFF directory, tags 0x0201 offset and 0x0202 length), found
// by a walk of its own: the segment headers up to the first EXIF block, the
// directory entries and the thumbnail. The main image is never read.

// Exactly 2 or 4 bytes at the stream's position, big- or little-endian; the
// position advances. A stream that ends earlier throws StreamReadError.
uint16_t ReadWordBE(ByteStream& stream);
uint16_t ReadWordLE(ByteStream& stream);
uint32_t ReadLongBE(ByteStream& stream);
uint32_t ReadLongLE(ByteStream& stream);

// Non-zero: the thumbnail's length, with the stream at its first byte.
// Zero: not found, the stream anywhere. Read errors (StreamReadError) are
// not caught. APP1 segments that are no EXIF block ("Exif" and two zero
// bytes) are passed over. The directories and the thumbnail must lie inside
// the EXIF segment they were found in, or there is no thumbnail: nothing
// past that segment is ever read. For bytes in memory use a MemoryByteStream.
uint32_t FindExifThumbnail(ByteStream& stream);

// Finds the thumbnail and copies its bytes into bytes. False when there is
// none or the stream ends inside it (bytes is then left alone); never throws.
bool ReadExifThumbnail(ByteStream& stream, std::vector<uint8_t>& bytes);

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
