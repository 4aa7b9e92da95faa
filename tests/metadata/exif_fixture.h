// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Builds JPEG and TIFF bytes for reader tests: segments, an APP1 EXIF block
// and TIFF directories with their values, in either byte order.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace fixture {

inline constexpr uint16_t kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7, kSrational = 10;

// One directory entry. Values of up to 4 bytes are stored in the entry,
// longer ones after the directory with their offset in the entry.
struct Entry {
    uint16_t Tag = 0;
    uint16_t Type = 0;
    uint32_t Count = 0;
    std::string Value;  // the value's bytes in the structure's byte order
};

// A TIFF structure: the 8-byte header, then directories and values in the
// order they are added. Offsets are counted from the header.
class Tiff {
public:
    explicit Tiff(bool bigEndian = false) : big_(bigEndian)
    {
        bytes_ = big_ ? std::string("MM\0\x2A", 4) : std::string("II\x2A\0", 4);
        bytes_ += U32(8);
    }

    bool Big() const { return big_; }

    std::string U16(uint32_t v) const
    {
        const char a = static_cast<char>(v >> 8), b = static_cast<char>(v);
        return big_ ? std::string{a, b} : std::string{b, a};
    }
    std::string U32(uint32_t v) const { return big_ ? U16(v >> 16) + U16(v & 0xFFFF) : U16(v & 0xFFFF) + U16(v >> 16); }

    Entry Ascii(uint16_t tag, const std::string& text) const
    {
        return {tag, kAscii, static_cast<uint32_t>(text.size() + 1), text + std::string(1, '\0')};
    }
    Entry Short(uint16_t tag, std::initializer_list<uint32_t> values) const
    {
        std::string v;
        for (uint32_t x : values)
            v += U16(x);
        return {tag, kShort, static_cast<uint32_t>(values.size()), v};
    }
    Entry Long(uint16_t tag, uint32_t value) const { return {tag, kLong, 1, U32(value)}; }
    Entry Rational(uint16_t tag, uint32_t num, uint32_t den) const { return {tag, kRational, 1, U32(num) + U32(den)}; }
    Entry Raw(uint16_t tag, uint16_t type, uint32_t count, const std::string& value) const
    {
        return {tag, type, count, value};
    }

    // Appends a directory with its long values right after it; returns its
    // offset. next is the next-directory link.
    uint32_t Directory(const std::vector<Entry>& entries, uint32_t next = 0)
    {
        const uint32_t at = Size();
        uint32_t valueAt = at + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
        std::string dir = U16(static_cast<uint32_t>(entries.size()));
        std::string values;
        for (const Entry& e : entries) {
            dir += U16(e.Tag) + U16(e.Type) + U32(e.Count);
            if (e.Value.size() <= 4) {
                dir += e.Value + std::string(4 - e.Value.size(), '\0');
            } else {
                dir += U32(valueAt + static_cast<uint32_t>(values.size()));
                values += e.Value;
            }
        }
        dir += U32(next);
        bytes_ += dir + values;
        return at;
    }

    // Offset of the value field of entry index of the directory at dir.
    static uint32_t ValueField(uint32_t dir, uint32_t index) { return dir + 2 + 12 * index + 8; }
    // Offset of the next-directory link of the directory at dir with n entries.
    static uint32_t LinkField(uint32_t dir, uint32_t n) { return dir + 2 + 12 * n; }

    void Patch32(uint32_t at, uint32_t v) { bytes_.replace(at, 4, U32(v)); }
    void SetFirstDirectory(uint32_t offset) { Patch32(4, offset); }
    void Pad(std::size_t n, char c = '\0') { bytes_.append(n, c); }
    uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
    const std::string& Bytes() const { return bytes_; }

private:
    bool big_;
    std::string bytes_;
};

// A segment: 0xFF, the marker, the big-endian length (payload + 2), the payload.
inline std::string Segment(unsigned char marker, const std::string& payload)
{
    const std::size_t n = payload.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)} +
           payload;
}

inline std::string App1Exif(const std::string& tiff)
{
    return Segment(0xE1, std::string("Exif\0\0", 6) + tiff);
}

// An APP1 segment with an XMP packet, as editing programs write before or
// after the EXIF block.
inline const std::string kApp1Xmp =
    Segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/") + '\0' + "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");

inline const std::string kApp0 = Segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
inline const std::string kDqt = Segment(0xDB, std::string(65, '\x01'));
inline const std::string kSof0 = Segment(0xC0, std::string("\x08\0\x10\0\x10\x01\x01\x11\0", 9));
inline const std::string kDht = Segment(0xC4, std::string(20, '\0'));
inline const std::string kSos =
    Segment(0xDA, std::string("\x01\x01\0\0\x3F\0", 6)) + std::string("\x12\x34\xFF\xD9", 4);

inline std::string Com(const std::string& text)
{
    return Segment(0xFE, text);
}

// A JPEG file: start of image, the segments, then a start of scan.
inline std::string Jpeg(std::initializer_list<std::string> segments, bool withScan = true)
{
    std::string j("\xFF\xD8", 2);
    for (const std::string& s : segments)
        j += s;
    if (withScan)
        j += kSos;
    return j;
}

// A JPEG whose EXIF block has Make "Maker" and a thumbnail directory of 22
// entries cut off inside its last entry: the directory fits the walk's limit,
// but reading its last entry runs past the EXIF data, so decoding the
// thumbnail directory fails.
inline std::string JpegWithCutThumbnailDirectory()
{
    Tiff t;
    const uint32_t first = t.Directory({t.Ascii(0x010F, "Maker")});
    const uint32_t thumb = t.Directory(std::vector<Entry>(22, t.Short(0x0103, {6})));
    t.Patch32(Tiff::LinkField(first, 1), thumb);
    // Without the last entry's item count and value and the link.
    return Jpeg({App1Exif(t.Bytes().substr(0, t.Size() - 12))});
}

// An APP13 segment with the Photoshop header, an 8BIM IPTC resource and the
// given datasets (record, dataset number, data).
struct Dataset {
    unsigned char Record;
    unsigned char Number;
    std::string Data;
};

inline std::string IptcDatasets(std::initializer_list<Dataset> datasets)
{
    std::string d;
    for (const Dataset& s : datasets) {
        d += '\x1C';
        d += static_cast<char>(s.Record);
        d += static_cast<char>(s.Number);
        d += static_cast<char>(s.Data.size() >> 8);
        d += static_cast<char>(s.Data.size() & 0xFF);
        d += s.Data;
    }
    return d;
}

inline std::string App13(const std::string& datasets)
{
    const std::size_t n = datasets.size();
    std::string r = std::string("Photoshop 3.0\0"
                                "8BIM\x04\x04\0\0",
                                22);
    r += static_cast<char>(n >> 24);
    r += static_cast<char>(n >> 16);
    r += static_cast<char>(n >> 8);
    r += static_cast<char>(n);
    r += datasets;
    return Segment(0xED, r);
}

}  // namespace fixture
