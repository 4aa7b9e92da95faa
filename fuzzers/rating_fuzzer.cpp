// SPDX-License-Identifier: GPL-3.0-or-later
// A picture's own rating from the bytes of a JPEG file: the segment walk, the
// EXIF Rating of the first directory, and the XMP packet of its APP1 segment
// through the XMP toolkit; the same bytes also read, and merged into, as a
// sidecar. Run by name: ./fuzz SECONDS rating_fuzzer.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "picture_rating.h"
#include "xmp_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const JpegRatingSegments segments = ReadJpegRatingSegments(data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string_view packet : {std::string_view(segments.Xmp), bytes}) {
        try {
            ReadXmpRating(packet);
            MergeMarkIntoSidecar(packet, {-1, XmpLabel::Red});
        } catch (const XmpParseError&) {
            // Not XMP: refused, as it should be.
        }
    }
    return 0;
}
