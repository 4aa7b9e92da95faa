// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ByteStream;

// The JPEG pictures a camera stores inside its RAW file (a thumbnail of about
// 160 x 120, a preview, often one of full size), found by the file's
// container alone, with no knowledge of the camera model:
// - TIFF-based files (NEF, CR2, ARW, DNG, ORF, PEF, RW2, ...): IFD0 and the
//   directories linked after it, their SubIFDs, the EXIF directory and the
//   maker notes of the makers that keep a preview there (Nikon, Olympus);
//   Panasonic's JPEG in IFD0 of an RW2.
// - CR3 (ISO base media): THMB in Canon's box inside moov, PRVW in its own
//   uuid box, and the full-size JPEG of the first track.
// - RAF: the JPEG its header points to.
// Every offset and length is checked against the file's size, and only the
// directories, boxes and the JPEG headers are read: never the RAW data.
// Loops of directories or boxes, offsets past the end, absurd sizes are
// passed over within fixed budgets. Safe on any thread.

// A RAW file by its name's extension, without regard to letter case.
bool IsRawFileName(const std::string& path);

// The extensions IsRawFileName knows, in lower case, without their dots.
const std::vector<std::string>& RawFileExtensions();

// The most pixels a preview may claim: what the JPEG decoder accepts at
// most, far above any camera's full-size JPEG.
inline constexpr uint64_t kMaxRawJpegPixels = 200'000'000;
// The most bytes a preview may take: far above any camera's full-size JPEG.
inline constexpr uint64_t kMaxRawJpegBytes = 128ull << 20;

// One JPEG picture that a directory or a box names.
struct RawJpeg {
    uint64_t Offset = 0;  // in the file
    uint64_t Length = 0;
    // Where it was named: "IFD0", "IFD1", "SubIFD", "MakerNotes", "THMB",
    // "PRVW", "Track1", "RAF".
    std::string Where;
    // From its frame header (SOF0, SOF1 or SOF2), nothing decoded; both 0
    // when it is no usable JPEG.
    int Width = 0;
    int Height = 0;

    // Lies in the file, holds at most kMaxRawJpegBytes, starts with a JPEG
    // start of image and has a frame header of 8-bit samples, 1 or 3
    // components, at most kMaxRawJpegPixels.
    bool Usable() const { return Width > 0 && Height > 0; }
    int LongSide() const { return Width > Height ? Width : Height; }
};

enum class RawContainer { None, Tiff, Cr3, Raf };

struct RawPreviews {
    RawContainer Container = RawContainer::None;
    // Every JPEG named inside the file's bounds, usable or not, in the order
    // met, each place once.
    std::vector<RawJpeg> Found;
    // The RAW file's own orientation (IFD0's, CR3's CMT1): 1 to 8, 0 when
    // it names none.
    int Orientation = 0;

    // The usable JPEG of the most pixels (the first of equals); null when
    // there is none.
    const RawJpeg* Largest() const;
    // The usable JPEG of the fewest pixels whose long side is at least
    // minLongSide; the largest when none is that long; null when there is
    // no usable one.
    const RawJpeg* Smallest(int minLongSide = 160) const;
    // The usable JPEG of the fewest pixels that covers width x height (as
    // stored, before any turn) and is at least minLongSide long; the
    // largest when none covers it.
    const RawJpeg* Covering(int width, int height, int minLongSide = 160) const;
};

// The embedded JPEGs of the RAW file in stream. Read errors of the stream
// end the walk of what failed; nothing is thrown for any content.
RawPreviews FindRawPreviews(ByteStream& stream);

// The bytes of jpeg as stored, read at its offset. Throws StreamReadError
// when the stream cannot deliver them.
std::vector<uint8_t> ReadRawJpeg(ByteStream& stream, const RawJpeg& jpeg);
