// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "bytestream.h"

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
// not caught. APP1 segments that are no EXIF block ("Exif" in any letter
// case and two zero bytes) are passed over. The directories and the
// thumbnail must lie inside the EXIF segment they were found in, or there is
// no thumbnail: nothing past that segment is ever read. Where orientation is
// given, it receives IFD0's Orientation (0x0112) of the EXIF block the
// thumbnail is found in: 1 to 8, 1 when absent or out of range. For bytes in
// memory use a MemoryByteStream.
uint32_t FindExifThumbnail(ByteStream& stream, int* orientation = nullptr);

// Finds the thumbnail and copies its bytes into bytes. False when there is
// none or the stream ends inside it (bytes is then left alone); never throws.
bool ReadExifThumbnail(ByteStream& stream, std::vector<uint8_t>& bytes, int* orientation = nullptr);
