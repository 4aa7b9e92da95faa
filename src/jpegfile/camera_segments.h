// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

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
    // Whether the EXIF data marks the colours as Adobe RGB: ColorSpace
    // (0xA001) 0xFFFF, uncalibrated, with the InteroperabilityIndex (0x0001)
    // "R03" of the interoperability directory.
    bool AdobeRgb = false;

    // The ICC profile put together from the pieces in Icc in the order of
    // their numbers; empty when there is none or the pieces do not make one
    // whole (a piece missing, twice, or counted differently).
    std::vector<uint8_t> IccProfile() const;

    // Records that the pixels were turned upright: the stored Orientation
    // becomes 1 (in the block's byte order).
    void MarkUpright();

    // Records the picture's size in pixels where the EXIF block states it:
    // IFD0's ImageWidth and ImageLength (0x0100, 0x0101) and the EXIF
    // directory's PixelXDimension and PixelYDimension (0xA002, 0xA003), each
    // written in place when it is one SHORT or LONG (a JPEG's sides fit a
    // SHORT); other entries are left as they are.
    void SetPixelSize(uint32_t width, uint32_t height);

    // What TurnThumbnail did.
    enum class ThumbnailTurn {
        None,     // no thumbnail, or the picture stands upright already
        Turned,   // the thumbnail stands upright now
        Dropped,  // it could not be turned and is no longer linked
    };
    // A thumbnail made anew from the old one's JPEG bytes; an empty Jpeg
    // when it could not be made.
    struct NewThumbnail {
        std::vector<uint8_t> Jpeg;
        uint32_t Width = 0;
        uint32_t Height = 0;
    };
    using ThumbnailMaker = std::function<NewThumbnail(const uint8_t* jpeg, std::size_t size)>;
    // Puts what make gives for the EXIF thumbnail (IFD1's JPEG, tags 0x0201
    // and 0x0202) in its place, with IFD1's width and height set to the new
    // size. The new thumbnail replaces the old one at the end of the block,
    // or follows the block when the old one lies elsewhere (whose bytes are
    // then cleared). A thumbnail that is not where its tags say, that make
    // cannot remake, or whose remake leaves no room in the segment is
    // dropped: IFD0's link to IFD1 becomes 0.
    ThumbnailTurn ReplaceThumbnail(const ThumbnailMaker& make);
};

// A segment before the picture data that describes the picture rather than
// its encoding, as a copy encoded anew carries it over.
struct DescribingSegment {
    enum class Kind {
        Exif,         // the EXIF APP1 segment CameraSegments::Exif holds
        Icc,          // a piece of the ICC profile (APP2)
        Xmp,          // the XMP packet: APP1 "http://ns.adobe.com/xap/1.0/"
        ExtendedXmp,  // a piece of extended XMP: APP1 "http://ns.adobe.com/xmp/extension/"
        Iptc,         // Photoshop's resources with the IPTC data: APP13 "Photoshop 3.0"
        Comment,      // COM
    };
    Kind Which;
    uint8_t Marker;
    std::vector<uint8_t> Data;  // without marker and length
};

// The describing segments of JPEG data in file order, each at most once:
// the first EXIF segment (as ReadCameraSegments takes it) and the first XMP
// packet, every ICC piece, extended XMP piece, Photoshop segment and comment
// (one that repeats an earlier one's bytes exactly is left out). Segments
// of the old encoding (JFIF, Adobe's APP14) and other applications' are not
// among them. The same walk as ReadCameraSegments.
std::vector<DescribingSegment> ReadDescribingSegments(const uint8_t* data, std::size_t size);

// Walks the segments of JPEG data up to the start of scan (or the end of the
// data, or a segment that does not fit), passing over stray bytes between
// segments as decoders do. Never reads outside [data, data+size).
CameraSegments ReadCameraSegments(const uint8_t* data, std::size_t size);
// The same walk over a stream (a file), reading only the segments kept.
// Read errors of the stream (StreamReadError) are not caught.
class ByteStream;
CameraSegments ReadCameraSegments(ByteStream& stream);
