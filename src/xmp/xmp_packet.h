// SPDX-License-Identifier: GPL-3.0-or-later
// XMP packets and sidecar files read and written through Exempi, Adobe's XMP
// toolkit: a sidecar is parsed into the toolkit's model, the rating and
// label are set, and the whole model is written back, so that every other
// property (an editor's history, keywords, other tools' namespaces) stays as
// it was. No XML is written here by hand.
//
// The toolkit is set up once for the process (std::call_once) on first use
// and never shut down, since worker threads may still hold packets when the
// program ends. Each packet object here lives on one thread only; the
// toolkit guards its own shared state (the namespace registry), so threads
// that each parse their own packets may do so at the same time.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rating_mapping.h"

// Bytes that are not an XMP packet the toolkit can read; what() says why in
// a few English words ("not well-formed XML").
class XmpParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A sidecar larger than this is not read (editors' sidecars, darktable's
// history included, are some kilobytes).
inline constexpr std::size_t kMaxSidecarBytes = std::size_t{16} << 20;

// The rating and label an XMP packet holds.
struct XmpRatingFound {
    // xmp:Rating rounded to a whole number when it is one of -1 to 5.
    std::optional<int> Rating;
    // xmp:Label as written ("Red", or a tool's own word); empty when none.
    std::string Label;
};

// Reads xmp:Rating and xmp:Label from packet (a sidecar's bytes or the XMP
// packet of a JPEG's APP1 segment). Throws XmpParseError when the bytes are
// not XMP.
XmpRatingFound ReadXmpRating(std::string_view packet);

// The bytes of sidecar with xmp:Rating set to mark's rating and, when mark
// has a label, xmp:Label set to it (a label the sidecar has is otherwise
// kept); every other property is kept. An empty sidecar (or one of white
// space only) takes the mark alone. Throws XmpParseError when sidecar is
// not XMP: not well-formed XML, XML without RDF (which the toolkit would read as empty), or larger than
// kMaxSidecarBytes.
std::string MergeMarkIntoSidecar(std::string_view sidecar, const XmpMark& mark);

// The XMP packet of a picture whose pixels were turned upright: packet with
// tiff:Orientation set to 1 when it holds a tiff:Orientation other than 1,
// re-serialised by the toolkit with its packet wrapper; packet's own bytes
// when it holds none or 1 already. Every other property is kept. Throws
// XmpParseError when packet is not XMP.
std::string UprightXmpPacket(std::string_view packet);

// A new sidecar holding mark's rating and label only. The same mark always
// gives the same bytes.
std::string NewSidecar(const XmpMark& mark);
