// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Broken and hostile files built from bytes: links that loop or multiply,
// counts and sizes that wrap or run past the end, segments too short to hold
// their own length, values that ask for far more than the file has. The
// reader, the report and the thumbnail extractor must get through each of
// them without a crash, in bounded time and memory. Used by the malformed-file
// tests and by the benchmark that measures the worst of them.

#include <cstdint>
#include <string>
#include <vector>

#include "exif_fixture.h"

namespace malformed {

struct File {
    std::string What;
    std::string FileName;  // its extension chooses JPEG or TIFF reading
    std::string Bytes;
};

using fixture::Entry;
using fixture::Tiff;

inline constexpr uint16_t kTagMake = 0x010F, kTagModel = 0x0110, kTagSoftware = 0x0131, kTagSubIfds = 0x014A,
                          kTagExifOffset = 0x8769, kTagGpsInfo = 0x8825, kTagFlash = 0x9209, kTagMakerNote = 0x927C,
                          kTagInteropOffset = 0xA005, kTagThumbOffset = 0x0201, kTagThumbLength = 0x0202;

inline std::string Jpeg(const Tiff& tiff)
{
    return fixture::Jpeg({fixture::App1Exif(tiff.Bytes())});
}

// A segment whose length field says size, followed by payload as it is
// (which may be shorter or longer than the field claims).
inline std::string RawSegment(unsigned char marker, uint32_t size, const std::string& payload)
{
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(size >> 8),
                       static_cast<char>(size & 0xFF)} +
           payload;
}

// A directory of one link entry at the current end, pointing at offset to.
inline uint32_t LinkDirectory(Tiff& t, uint16_t tag, uint32_t to, uint32_t next = 0)
{
    return t.Directory({t.Long(tag, to)}, next);
}

// Directory i links to directory i + 1 through SubIFDs, depth levels deep.
inline Tiff SubIfdChain(int depth)
{
    Tiff t;
    // Each directory is 2 + 12 + 4 bytes and follows the one before it.
    constexpr uint32_t kDirSize = 18;
    for (int i = 0; i < depth; ++i) {
        const uint32_t next = 8 + kDirSize * static_cast<uint32_t>(i + 1);
        LinkDirectory(t, kTagSubIfds, i + 1 < depth ? next : 0);
    }
    return t;
}

// Every directory links three times (SubIFDs, ExifOffset, InteropOffset) to
// the same directory below it: a walk that followed every link would visit
// the last one 3^levels times.
inline Tiff TripleLinks(int levels)
{
    Tiff t;
    constexpr uint32_t kDirSize = 2 + 3 * 12 + 4;
    for (int i = 0; i < levels; ++i) {
        const uint32_t below = i + 1 < levels ? 8 + kDirSize * static_cast<uint32_t>(i + 1) : 0;
        t.Directory({t.Long(kTagSubIfds, below), t.Long(kTagExifOffset, below), t.Long(kTagInteropOffset, below)},
                    below);
    }
    return t;
}

// IFD0 with a Make, IFD1 with the two thumbnail tags as given, then a start
// of image and room after it. An offset of 0 stands for that start of image.
inline std::string ThumbnailPointers(uint32_t offset, uint32_t length)
{
    Tiff t;
    const uint32_t ifd0 = t.Directory({t.Ascii(kTagMake, "Canon")});
    t.Patch32(Tiff::LinkField(ifd0, 1), t.Size());
    const uint32_t ifd1 = t.Directory({t.Long(kTagThumbOffset, offset), t.Long(kTagThumbLength, length)});
    if (offset == 0)
        t.Patch32(Tiff::ValueField(ifd1, 0), t.Size());
    t.Pad(1, '\xFF');
    t.Pad(1, '\xD8');
    t.Pad(400);
    return Jpeg(t);
}

// n entries of one directory, each of which claims a value of size bytes at
// the same offset: every value lies inside the data, so nothing is cut, but
// copied one by one they add up to n x size bytes.
inline Tiff ManyLargeValues(uint32_t n, uint32_t size, uint32_t dataSize)
{
    Tiff t;
    std::vector<Entry> entries;
    const uint32_t valueAt = 8 + 2 + 12 * n + 4;
    for (uint32_t i = 0; i < n; ++i)
        entries.push_back(t.Raw(static_cast<uint16_t>(0x9286), fixture::kUndefined, size, ""));
    t.Directory(entries);
    for (uint32_t i = 0; i < n; ++i)
        t.Patch32(Tiff::ValueField(8, i), valueAt);
    t.Pad(dataSize > t.Size() ? dataSize - t.Size() : 0, 'x');
    return t;
}

// A Canon maker note of entries entries that each claim a value of size
// bytes, named by notes MakerNote entries of IFD0: walked once per MakerNote
// entry, it would add notes x entries maker tags.
inline Tiff RepeatedMakerNote(uint32_t notes, uint32_t entries, uint32_t size)
{
    Tiff t;
    std::string note = t.U16(entries);
    for (uint32_t i = 0; i < entries; ++i)
        note += t.U16(0x0001) + t.U16(fixture::kShort) + t.U32(size / 2) + t.U32(8);  // CameraSettings
    note += t.U32(0);
    std::vector<Entry> ifd0{t.Ascii(kTagMake, "Canon"),
                            t.Raw(kTagMakerNote, fixture::kUndefined, static_cast<uint32_t>(note.size()), note)};
    for (uint32_t i = 1; i < notes; ++i)
        ifd0.push_back(t.Raw(kTagMakerNote, fixture::kUndefined, static_cast<uint32_t>(note.size()), ""));
    const uint32_t n = static_cast<uint32_t>(ifd0.size());
    t.Directory(ifd0);
    // The values follow the directory: the Make's 6 bytes, then the note.
    const uint32_t noteAt = 8 + 2 + 12 * n + 4 + 6;
    for (uint32_t i = 2; i < n; ++i)
        t.Patch32(Tiff::ValueField(8, i), noteAt);
    return t;
}

// The hostile files, each small enough to build in microseconds.
inline std::vector<File> Files()
{
    std::vector<File> files;
    auto jpeg = [&files](std::string what, std::string bytes) {
        files.push_back({std::move(what), "malformed.jpg", std::move(bytes)});
    };
    auto tiff = [&files](std::string what, std::string bytes) {
        files.push_back({std::move(what), "malformed.tif", std::move(bytes)});
    };

    {
        Tiff t;
        const uint32_t ifd0 = t.Directory({t.Ascii(kTagMake, "NIKON"), t.Ascii(kTagModel, "E995")});
        t.Patch32(Tiff::LinkField(ifd0, 2), ifd0);
        jpeg("next link of IFD0 to itself", Jpeg(t));
    }
    {
        Tiff t;
        t.Pad(40);
        const uint32_t ifd0 = t.Directory({t.Ascii(kTagMake, "NIKON"), t.Long(kTagExifOffset, 0)});
        t.SetFirstDirectory(ifd0);
        t.Patch32(Tiff::ValueField(ifd0, 1), ifd0);
        t.Patch32(Tiff::LinkField(ifd0, 2), ifd0);
        jpeg("ExifOffset and next link back to IFD0", Jpeg(t));
    }
    {
        // A TIFF-structured file's first directory is read at file offset 8.
        Tiff t;
        t.Directory({t.Ascii(kTagMake, "Canon"), t.Long(kTagExifOffset, 8), t.Long(kTagGpsInfo, 8)}, 8);
        tiff("TIFF file whose first directory links to itself", t.Bytes());
    }
    jpeg("SubIFDs chain 200 levels deep", Jpeg(SubIfdChain(200)));
    tiff("SubIFDs chain 200 levels deep, TIFF file", SubIfdChain(200).Bytes());
    jpeg("three links to the same directory for 40 levels", Jpeg(TripleLinks(40)));
    tiff("three links to the same directory for 40 levels, TIFF file", TripleLinks(40).Bytes());
    {
        // "Exif" 0 0, the TIFF header, a count of 0xFFFF and 24 more bytes.
        std::string payload = std::string("Exif\0\0II*\0\x08\0\0\0\xFF\xFF", 16) + std::string(24, '\x01');
        jpeg("entry count 0xFFFF in a 40-byte APP1", fixture::Jpeg({fixture::Segment(0xE1, payload)}));
    }
    {
        Tiff t;
        // LONG x 0x40000001 and SHORT x 0x80000002 wrap to 4 bytes; DOUBLE
        // x 0x20000000 wraps to 0; LONG x 0x20000001 wraps to a negative size.
        t.Directory({t.Raw(kTagSoftware, fixture::kLong, 0x40000001u, "abcd"),
                     t.Raw(0x0112, fixture::kShort, 0x80000002u, std::string("\x01\0\x02\0", 4)),
                     t.Raw(0x011A, 12, 0x20000000u, "xyzw"), t.Raw(0x011B, fixture::kLong, 0x20000001u, "1234"),
                     t.Raw(kTagFlash, fixture::kShort, 0x80000001u, std::string("\x01\0\0\0", 4))});
        jpeg("items x size that wraps to 4 or less", Jpeg(t));
    }
    {
        Tiff t;
        t.Directory({t.Raw(0x010E, fixture::kAscii, 16, ""), t.Raw(0x9286, fixture::kUndefined, 0x7FFFFFFF, ""),
                     t.Raw(kTagMake, fixture::kAscii, 0xFFFFFFFF, ""), t.Long(kTagExifOffset, 0xFFFFFFF0u),
                     t.Long(kTagGpsInfo, 0x7FFFFFF8u), t.Long(kTagSubIfds, 0x80000000u)},
                    0xFFFFFFFFu);
        t.Patch32(Tiff::ValueField(8, 0), 0xFFFFFFF0u);
        t.Patch32(Tiff::ValueField(8, 1), 0x7FFFFFFFu);
        t.Patch32(Tiff::ValueField(8, 2), 0xFFFFFFFCu);
        jpeg("offsets near 2^32", Jpeg(t));
        Tiff first;
        first.SetFirstDirectory(0xFFFFFFF7u);
        first.Pad(32);
        jpeg("first-directory offset near 2^32", Jpeg(first));
    }
    for (uint32_t offset : {0x7FFFFFFAu, 0x80000000u}) {
        // Offsets that take the maker note's position past the 32-bit range
        // once the base (9 in a JPEG file, -7 in a TIFF file) is added.
        Tiff t;
        t.Directory({t.Ascii(kTagMake, "Canon"), t.Raw(kTagMakerNote, fixture::kUndefined, 16, t.U32(offset))});
        jpeg("maker-note offset " + std::to_string(offset), Jpeg(t));
        tiff("maker-note offset " + std::to_string(offset) + ", TIFF file", t.Bytes());
    }
    for (uint32_t size : {0u, 1u, 2u, 7u}) {
        jpeg("APP1 of size " + std::to_string(size),
             std::string("\xFF\xD8", 2) + RawSegment(0xE1, size, std::string("Exif\0\0II*\0\x08\0\0\0", 14)) +
                 fixture::kSos);
    }
    jpeg("only a start of image", std::string("\xFF\xD8", 2));
    for (uint32_t size : {0u, 1u})
        jpeg("COM of size " + std::to_string(size),
             std::string("\xFF\xD8", 2) + RawSegment(0xFE, size, "comment") + fixture::kSos);
    jpeg("a 0xFFFF APP1 with 100 bytes left",
         std::string("\xFF\xD8", 2) +
             RawSegment(0xE1, 0xFFFF, std::string("Exif\0\0II*\0\x08\0\0\0\x03\0", 16) + std::string(84, '\x02')));
    jpeg("fill bytes only after the start of image", std::string("\xFF\xD8", 2) + std::string(100000, '\xFF'));
    jpeg("fill bytes only", std::string(100000, '\xFF'));
    {
        // A keyword whose length has its top bit set, and a last dataset cut
        // off after its record number.
        std::string datasets = fixture::IptcDatasets({{2, 5, "name"}});
        datasets += std::string("\x1C\x02\x19\x80\x04", 5) + "keyword";
        jpeg("IPTC extended length", fixture::Jpeg({fixture::App13(datasets)}));
        jpeg("IPTC dataset cut after its record number",
             fixture::Jpeg({fixture::Segment(0xED, std::string("Photoshop 3.0\0\x1C\x02", 16))}));
    }
    for (const char* make : {"Canon", "NIKON", "OLYMPUS", "FUJIFILM", "CASIO", "SANYO", "MINOLTA", "SEIKO"}) {
        Tiff t;
        std::string note = std::string(18, '\0') + t.U16(0xFFFF) + std::string(40, '\x03');
        note.replace(0, 2, t.U16(0xFFFF));
        note.replace(8, 2, t.U16(0xFFFF));
        note.replace(12, 2, std::string("\xFF\xFF", 2));
        t.Directory({t.Ascii(kTagMake, make),
                     t.Raw(kTagMakerNote, fixture::kUndefined, static_cast<uint32_t>(note.size()), note)});
        jpeg(std::string("maker-note count of 0xFFFF, ") + make, Jpeg(t));
    }
    jpeg("thumbnail offset near 2^32", ThumbnailPointers(0xFFFFFFF0u, 100));
    jpeg("thumbnail length near 2^32", ThumbnailPointers(0, 0xFFFFFFFFu));
    jpeg("thumbnail longer than the file", ThumbnailPointers(0, 70000));
    jpeg("thumbnail past the end of the file", ThumbnailPointers(0x00100000u, 2000));
    {
        // The offset finds a start of image in the last 2 bytes of the file.
        Tiff t;
        const uint32_t ifd0 = t.Directory({t.Ascii(kTagMake, "Canon")});
        t.Patch32(Tiff::LinkField(ifd0, 1), t.Size());
        const uint32_t ifd1 = t.Directory({t.Long(kTagThumbOffset, 0), t.Long(kTagThumbLength, 5000)});
        t.Pad(300);
        t.Patch32(Tiff::ValueField(ifd1, 0), t.Size());
        t.Pad(1, '\xFF');
        t.Pad(1, '\xD8');
        jpeg("thumbnail that starts 2 bytes before the end of the file",
             fixture::Jpeg({fixture::App1Exif(t.Bytes())}, false));
    }
    tiff("TIFF file of two bytes", "II");
    tiff("TIFF directory count of 0xFFFF", std::string("MM\0\x2A\0\0\0\x08\xFF\xFF", 10) + std::string(30, '\x05'));
    {
        Tiff t;
        const uint32_t ifd0 = t.Directory({t.Ascii(kTagMake, "Canon"), t.Long(kTagGpsInfo, 0)});
        t.Patch32(Tiff::ValueField(ifd0, 1), t.Size());
        // GPS directory: latitude and longitude of three 0/0 rationals, an
        // altitude of 5/0, a time stamp of 0/0s and a speed of -1/0.
        auto zeros = [&t](int n, uint32_t num) {
            std::string v;
            for (int i = 0; i < n; ++i)
                v += t.U32(num) + t.U32(0);
            return v;
        };
        t.Directory({t.Raw(2, fixture::kRational, 3, zeros(3, 0)), t.Raw(4, fixture::kRational, 3, zeros(3, 7)),
                     t.Raw(6, fixture::kRational, 1, zeros(1, 5)), t.Raw(7, fixture::kRational, 3, zeros(3, 0)),
                     t.Raw(13, fixture::kSrational, 1, t.U32(0xFFFFFFFFu) + t.U32(0))});
        jpeg("GPS rationals with zero denominators", Jpeg(t));
    }
    {
        Tiff t;
        t.Directory({t.Ascii(kTagMake, "Canon"), t.Short(kTagFlash, {1, 0})});
        jpeg("Flash entry of two items in IFD0", Jpeg(t));
        Tiff e;
        const uint32_t ifd0 = e.Directory({e.Ascii(kTagMake, "Canon"), e.Long(kTagExifOffset, 0)});
        e.Patch32(Tiff::ValueField(ifd0, 1), e.Size());
        e.Directory({e.Short(0x8822, {2}), e.Short(kTagFlash, {1, 0}), e.Short(0x9207, {2})});
        jpeg("Flash entry of two items in the EXIF directory", Jpeg(e));
    }
    // Values that overlap: every entry takes the same large block again.
    jpeg("4000 entries that each copy a 40 KB value", Jpeg(ManyLargeValues(4000, 40000, 65000)));
    tiff("20000 entries that each copy a 250 KB value", ManyLargeValues(20000, 250000, 256000).Bytes());
    {
        // Link i leads 2 x i bytes into the directory itself: 4000 different
        // directories that overlap, each read from the bytes of the others.
        Tiff t;
        std::vector<Entry> links;
        for (uint32_t i = 0; i < 4000; ++i)
            links.push_back(t.Long(i % 2 ? kTagExifOffset : kTagSubIfds, 8 + 2 * i));
        t.Directory(links);
        jpeg("4000 links to overlapping directories", Jpeg(t));
    }
    jpeg("a maker note of 2000 entries named by 2000 MakerNote entries", Jpeg(RepeatedMakerNote(2000, 2000, 1000)));
    jpeg("a maker note of 5000 inline entries named by 10 MakerNote entries", Jpeg(RepeatedMakerNote(10, 5000, 4)));
    return files;
}

}  // namespace malformed
