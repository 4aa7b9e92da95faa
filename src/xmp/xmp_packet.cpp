// SPDX-License-Identifier: GPL-3.0-or-later
#include "xmp_packet.h"

#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>
#include <exempi/xmperrors.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

void StartToolkit()
{
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] { started = xmp_init(); });
    if (!started)
        throw std::runtime_error("the XMP toolkit could not be started");
}

struct FreePacket {
    void operator()(_Xmp* packet) const { xmp_free(packet); }
};
using Packet = std::unique_ptr<_Xmp, FreePacket>;

struct FreeString {
    void operator()(_XmpString* text) const { xmp_string_free(text); }
};
using ToolkitString = std::unique_ptr<_XmpString, FreeString>;

// The toolkit's error of this thread's last call, in a few words.
std::string ParseFailure(int error)
{
    switch (error) {
    case XMPErr_BadXML: return "not well-formed XML";
    case XMPErr_BadRDF: return "its RDF is not valid";
    case XMPErr_BadXMP: return "not valid XMP";
    case XMPErr_BadUnicode: return "not valid Unicode text";
    case XMPErr_NoMemory: return "out of memory";
    default: return "the XMP toolkit cannot read it (error " + std::to_string(-error) + ")";
    }
}

bool OnlyWhiteSpace(std::string_view bytes)
{
    return bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The packet parsed from bytes. The toolkit reads any XML and keeps only
// its RDF: a well-formed file without the RDF namespace would come back
// empty, and writing it back would lose what it holds, so it is refused.
Packet Parse(std::string_view bytes)
{
    StartToolkit();
    if (bytes.size() > kMaxSidecarBytes)
        throw XmpParseError("larger than " + std::to_string(kMaxSidecarBytes >> 20) + " MiB");
    if (OnlyWhiteSpace(bytes))
        return Packet(xmp_new_empty());
    if (bytes.find("http://www.w3.org/1999/02/22-rdf-syntax-ns#") == std::string_view::npos)
        throw XmpParseError("it holds no RDF, so no XMP");
    Packet packet(xmp_new(bytes.data(), bytes.size()));
    if (!packet)
        throw XmpParseError(ParseFailure(xmp_get_error()));
    return packet;
}

std::string Serialize(_Xmp* packet)
{
    ToolkitString text(xmp_string_new());
    // A sidecar is a file of its own: no packet wrapper (<?xpacket?>) and
    // no padding, which only make room for editing inside a picture.
    if (!text || !xmp_serialize(packet, text.get(), XMP_SERIAL_OMITPACKETWRAPPER, 0))
        throw std::runtime_error("the XMP toolkit could not write the sidecar");
    return std::string(xmp_string_cstr(text.get()), xmp_string_len(text.get()));
}

void SetMark(_Xmp* packet, const XmpMark& mark)
{
    if (!xmp_set_property_int32(packet, NS_XAP, "Rating", mark.Rating, 0))
        throw std::runtime_error("the XMP toolkit could not set the rating");
    if (mark.Label != XmpLabel::None &&
        !xmp_set_property(packet, NS_XAP, "Label", std::string(LabelName(mark.Label)).c_str(), 0))
        throw std::runtime_error("the XMP toolkit could not set the label");
}

}  // namespace

XmpRatingFound ReadXmpRating(std::string_view bytes)
{
    const Packet packet = Parse(bytes);
    XmpRatingFound found;
    ToolkitString text(xmp_string_new());
    // xmp:Rating is a real number in the schema ("3", "3.0"); tools write
    // whole numbers from -1 (rejected) to 5.
    if (xmp_get_property(packet.get(), NS_XAP, "Rating", text.get(), nullptr)) {
        // Read without the locale: "3.0" whatever the decimal point is.
        const std::string_view value = xmp_string_cstr(text.get());
        double rating = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), rating);
        if (error == std::errc() && end == value.data() + value.size() && rating >= -1.5 && rating < 5.5)
            found.Rating = static_cast<int>(std::lround(rating));
    }
    if (xmp_get_property(packet.get(), NS_XAP, "Label", text.get(), nullptr))
        found.Label = xmp_string_cstr(text.get());
    return found;
}

std::string MergeMarkIntoSidecar(std::string_view sidecar, const XmpMark& mark)
{
    const Packet packet = Parse(sidecar);
    SetMark(packet.get(), mark);
    return Serialize(packet.get());
}

std::string NewSidecar(const XmpMark& mark)
{
    StartToolkit();
    const Packet packet(xmp_new_empty());
    SetMark(packet.get(), mark);
    return Serialize(packet.get());
}

std::string UprightXmpPacket(std::string_view bytes)
{
    const Packet packet = Parse(bytes);
    ToolkitString text(xmp_string_new());
    if (!text)
        throw std::runtime_error("the XMP toolkit could not read the orientation");
    if (!xmp_get_property(packet.get(), NS_TIFF, "Orientation", text.get(), nullptr) ||
        std::string_view(xmp_string_cstr(text.get())) == "1")
        return std::string(bytes);
    if (!xmp_set_property_int32(packet.get(), NS_TIFF, "Orientation", 1, 0))
        throw std::runtime_error("the XMP toolkit could not set the orientation");
    // A packet inside a picture keeps its wrapper (<?xpacket?>) and the
    // toolkit's padding, as editors expect to find there.
    if (!xmp_serialize(packet.get(), text.get(), 0, 0))
        throw std::runtime_error("the XMP toolkit could not write the packet");
    return std::string(xmp_string_cstr(text.get()), xmp_string_len(text.get()));
}
