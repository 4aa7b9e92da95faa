// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// RAW-like files built in memory, laid out as cameras lay them out: TIFF
// directories with their entries, values and links (NEF, CR2, DNG, ORF,
// RW2), CR3's boxes and a RAF header, with the JPEG pictures the caller
// gives standing where those containers keep their previews. Shared by the
// tests of every room that reads RAW files and by the fuzz seeds.

#include <cstdint>
#include <string>
#include <vector>

namespace raw_fixture {

inline constexpr uint16_t kShort = 3;
inline constexpr uint16_t kLong = 4;
inline constexpr uint16_t kUndefined = 7;
inline constexpr uint16_t kAscii = 2;

// An entry; its value is Value, or the place of a blob or directory of the
// same file (Ref), whose size becomes the count when CountIsSize is set.
struct Field {
    uint16_t Tag = 0;
    uint16_t Type = kLong;
    uint32_t Count = 1;
    uint32_t Value = 0;
    enum class To { Nothing, Blob, Directory } Ref = To::Nothing;
    int Index = 0;
    bool CountIsSize = false;
};

inline Field Number(uint16_t tag, uint32_t value, uint16_t type = kLong)
{
    return {tag, type, 1, value};
}
inline Field BlobAt(uint16_t tag, int blob, uint16_t type = kLong)
{
    return {tag, type, 1, 0, Field::To::Blob, blob};
}
inline Field BlobSize(uint16_t tag, int blob)
{
    return {tag, kLong, 1, 0, Field::To::Blob, blob, true};
}
// The blob stored as the entry's value (count = its size).
inline Field BlobValue(uint16_t tag, int blob)
{
    return {tag, kUndefined, 0, 0, Field::To::Blob, blob, true};
}
// Text stored in a blob (ending in its zero byte).
inline Field AsciiValue(uint16_t tag, int blob)
{
    return {tag, kAscii, 0, 0, Field::To::Blob, blob, true};
}
inline Field DirectoryAt(uint16_t tag, int directory)
{
    return {tag, kLong, 1, 0, Field::To::Directory, directory};
}

struct Tiff {
    bool BigEndian = false;
    uint16_t Magic = 42;
    // Written first in place of the TIFF header when set (a maker note's
    // own head); the first directory follows it.
    std::string Head;
    // Bytes after an 8-byte TIFF header (CR2's "CR\2\0" and its offset).
    std::string AfterHeader;
    std::vector<std::vector<Field>> Directories;
    // Directories[i] links to Links[i] (-1 or missing: none).
    std::vector<int> Links;
    std::vector<std::string> Blobs;
};

inline void Put(std::string& out, std::size_t at, uint32_t value, int size, bool bigEndian)
{
    for (int i = 0; i < size; ++i) {
        const int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
        out[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> shift & 0xFF);
    }
}

// Offsets count from the first byte of the result.
inline std::string Build(const Tiff& tiff)
{
    const std::size_t head = tiff.Head.empty() ? 8 + tiff.AfterHeader.size() : tiff.Head.size();
    std::vector<std::size_t> directoryAt;
    std::size_t at = head;
    for (const auto& directory : tiff.Directories) {
        directoryAt.push_back(at);
        at += 2 + 12 * directory.size() + 4;
    }
    std::vector<std::size_t> blobAt;
    for (const std::string& blob : tiff.Blobs) {
        blobAt.push_back(at);
        at += blob.size() + (blob.size() & 1);
    }
    std::string out(at, '\0');
    if (tiff.Head.empty()) {
        out[0] = out[1] = tiff.BigEndian ? 'M' : 'I';
        Put(out, 2, tiff.Magic, 2, tiff.BigEndian);
        Put(out, 4, static_cast<uint32_t>(directoryAt.empty() ? 0 : directoryAt[0]), 4, tiff.BigEndian);
        out.replace(8, tiff.AfterHeader.size(), tiff.AfterHeader);
    } else {
        out.replace(0, tiff.Head.size(), tiff.Head);
    }
    for (std::size_t d = 0; d < tiff.Directories.size(); ++d) {
        const auto& fields = tiff.Directories[d];
        std::size_t p = directoryAt[d];
        Put(out, p, static_cast<uint32_t>(fields.size()), 2, tiff.BigEndian);
        p += 2;
        for (const Field& field : fields) {
            uint32_t value = field.Value;
            uint32_t count = field.Count;
            if (field.Ref == Field::To::Blob) {
                const auto i = static_cast<std::size_t>(field.Index);
                value = static_cast<uint32_t>(blobAt[i]);
                if (field.CountIsSize) {
                    if (field.Type == kUndefined || field.Type == kAscii)
                        count = static_cast<uint32_t>(tiff.Blobs[i].size());
                    else
                        value = static_cast<uint32_t>(tiff.Blobs[i].size());
                }
            } else if (field.Ref == Field::To::Directory) {
                value = static_cast<uint32_t>(directoryAt[static_cast<std::size_t>(field.Index)]);
            }
            Put(out, p, field.Tag, 2, tiff.BigEndian);
            Put(out, p + 2, field.Type, 2, tiff.BigEndian);
            Put(out, p + 4, count, 4, tiff.BigEndian);
            if (field.Type == kShort && count == 1)
                Put(out, p + 8, value, 2, tiff.BigEndian);
            else
                Put(out, p + 8, value, 4, tiff.BigEndian);
            p += 12;
        }
        const int link = d < tiff.Links.size() ? tiff.Links[d] : -1;
        Put(out, p, link < 0 ? 0 : static_cast<uint32_t>(directoryAt[static_cast<std::size_t>(link)]), 4,
            tiff.BigEndian);
    }
    for (std::size_t b = 0; b < tiff.Blobs.size(); ++b)
        out.replace(blobAt[b], tiff.Blobs[b].size(), tiff.Blobs[b]);
    return out;
}

// A NEF: IFD0 (orientation) with two SubIFDs, the first the full-size JPEG,
// the second the sensor's data; the EXIF directory with Nikon's maker note,
// whose preview directory names the small JPEG.
inline std::string Nef(const std::string& large, const std::string& small, int orientation)
{
    Tiff note;
    note.Directories = {{Number(0x0001, 0x30313230, kUndefined), DirectoryAt(0x0011, 1)},
                        {Number(0x0103, 6, kShort), BlobAt(0x0201, 0), BlobSize(0x0202, 0)}};
    note.Blobs = {small};
    const std::string makerNote = std::string("Nikon\0\x02\x10\0\0", 10) + Build(note);

    Tiff nef;
    nef.BigEndian = true;
    Field subs{0x014A, kLong, 2, 0, Field::To::Blob, 2};
    nef.Directories = {
        {Number(0x00FE, 1), Number(0x0103, 1, kShort), Number(0x0112, static_cast<uint32_t>(orientation), kShort), subs,
         DirectoryAt(0x8769, 3)},
        {Number(0x00FE, 1), Number(0x0103, 6, kShort), BlobAt(0x0201, 0), BlobSize(0x0202, 0)},
        {Number(0x00FE, 0), Number(0x0103, 34713, kShort), Number(0x0106, 32803, kShort), BlobAt(0x0111, 1),
         BlobSize(0x0117, 1)},
        {Number(0x829A, 0), BlobValue(0x927C, 3)},
    };
    // The SubIFDs' offsets, filled in below once the places are known.
    nef.Blobs = {large, std::string(4096, '\x55'), std::string(8, '\0'), makerNote};
    std::string bytes = Build(nef);
    // Directories follow the 8-byte header in order: 1 and 2 are the SubIFDs.
    const auto dirAt = [&nef](std::size_t index) {
        std::size_t at = 8;
        for (std::size_t d = 0; d < index; ++d)
            at += 2 + 12 * nef.Directories[d].size() + 4;
        return static_cast<uint32_t>(at);
    };
    std::size_t blob2 = 8;
    for (const auto& directory : nef.Directories)
        blob2 += 2 + 12 * directory.size() + 4;
    blob2 += nef.Blobs[0].size() + (nef.Blobs[0].size() & 1) + nef.Blobs[1].size();
    Put(bytes, blob2, dirAt(1), 4, true);
    Put(bytes, blob2 + 4, dirAt(2), 4, true);
    return bytes;
}

// A CR2: the 16-byte header, IFD0 whose strip is the large JPEG (old-style
// JPEG compression), IFD1 with the thumbnail, IFD2 with an uncompressed
// picture, IFD3 with the sensor's data as lossless JPEG (the raw is given).
inline std::string Cr2(const std::string& large, const std::string& thumbnail, const std::string& raw, int orientation)
{
    Tiff cr2;
    cr2.AfterHeader = std::string("CR\x02\0\0\0\0\0", 8);
    cr2.Directories = {
        {Number(0x0103, 6, kShort), BlobAt(0x0111, 0), Number(0x0112, static_cast<uint32_t>(orientation), kShort),
         BlobSize(0x0117, 0)},
        {Number(0x0103, 6, kShort), BlobAt(0x0201, 1), BlobSize(0x0202, 1)},
        {Number(0x0103, 1, kShort), BlobAt(0x0111, 2), BlobSize(0x0117, 2)},
        {Number(0x0103, 6, kShort), BlobAt(0x0111, 3), BlobSize(0x0117, 3)},
    };
    cr2.Links = {1, 2, 3, -1};
    cr2.Blobs = {large, thumbnail, std::string(600, '\x40'), raw};
    return Build(cr2);
}

// A DNG (big-endian): IFD0 with an uncompressed thumbnail and two SubIFDs,
// the sensor's data (colour filter array, lossless JPEG) and the preview
// (new-style JPEG, YCbCr).
inline std::string Dng(const std::string& preview, const std::string& raw, int orientation)
{
    Tiff dng;
    dng.BigEndian = true;
    Field subs{0x014A, kLong, 2, 0, Field::To::Blob, 2};
    dng.Directories = {
        {Number(0x00FE, 1), Number(0x0103, 1, kShort), BlobAt(0x0111, 3),
         Number(0x0112, static_cast<uint32_t>(orientation), kShort), BlobSize(0x0117, 3), subs,
         Number(0xC612, 0x01040000, kUndefined)},
        {Number(0x00FE, 0), Number(0x0103, 7, kShort), Number(0x0106, 32803, kShort), BlobAt(0x0111, 1),
         BlobSize(0x0117, 1)},
        {Number(0x00FE, 1), Number(0x0103, 7, kShort), Number(0x0106, 6, kShort), BlobAt(0x0111, 0),
         BlobSize(0x0117, 0)},
    };
    dng.Blobs = {preview, raw, std::string(8, '\0'), std::string(300, '\x20')};
    std::string bytes = Build(dng);
    std::size_t blob2 = 8;
    std::vector<uint32_t> at;
    for (const auto& directory : dng.Directories) {
        at.push_back(static_cast<uint32_t>(blob2));
        blob2 += 2 + 12 * directory.size() + 4;
    }
    blob2 += dng.Blobs[0].size() + (dng.Blobs[0].size() & 1) + dng.Blobs[1].size() + (dng.Blobs[1].size() & 1);
    Put(bytes, blob2, at[1], 4, true);
    Put(bytes, blob2 + 4, at[2], 4, true);
    return bytes;
}

// An ORF ("IIRO"): the EXIF directory with Olympus's maker note, whose
// camera settings directory names the preview (offsets from the note's
// start).
inline std::string Orf(const std::string& preview, int orientation)
{
    Tiff note;
    note.Head = std::string("OLYMPUS\0II\x03\0", 12);
    note.Directories = {{Number(0x0000, 0x30303130, kUndefined), DirectoryAt(0x2020, 1)},
                        {Number(0x0100, 1), BlobAt(0x0101, 0), BlobSize(0x0102, 0)}};
    note.Blobs = {preview};
    Tiff orf;
    orf.Magic = 0x4F52;
    orf.Directories = {{Number(0x0112, static_cast<uint32_t>(orientation), kShort), DirectoryAt(0x8769, 1)},
                       {Number(0x829A, 0), BlobValue(0x927C, 0)}};
    orf.Blobs = {Build(note)};
    return Build(orf);
}

// An RW2 ("IIU\0"): the JPEG as IFD0's value of tag 0x002E.
inline std::string Rw2(const std::string& jpeg)
{
    Tiff rw2;
    rw2.Magic = 0x55;
    rw2.Directories = {{Number(0x0001, 0x30333430, kUndefined), BlobValue(0x002E, 0)}};
    rw2.Blobs = {jpeg};
    return Build(rw2);
}

inline std::string Big32(uint32_t value)
{
    std::string out(4, '\0');
    Put(out, 0, value, 4, true);
    return out;
}
inline std::string Big16(uint16_t value)
{
    std::string out(2, '\0');
    Put(out, 0, value, 2, true);
    return out;
}
inline std::string Box(const char* type, const std::string& payload)
{
    return Big32(static_cast<uint32_t>(8 + payload.size())) + type + payload;
}
inline std::string UuidBox(const uint8_t (&uuid)[16], const std::string& payload)
{
    return Box("uuid", std::string(reinterpret_cast<const char*>(uuid), 16) + payload);
}

inline constexpr uint8_t kCanonUuid[16] = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                                           0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};
inline constexpr uint8_t kPreviewUuid[16] = {0xea, 0xf4, 0x2b, 0x5e, 0x1c, 0x98, 0x4b, 0x88,
                                             0xb9, 0xfb, 0xb7, 0xdc, 0x40, 0x6e, 0x4d, 0x16};

// A CR3: ftyp "crx ", moov with Canon's box (CMT1 with the orientation, THMB
// with the thumbnail) and a first track whose sample is the full-size JPEG,
// the preview's uuid box with PRVW, and mdat holding the full-size JPEG.
// Sizes of THMB and PRVW as given (their pictures' own).
inline std::string Cr3(const std::string& thumbnail, int thumbWidth, int thumbHeight, const std::string& preview,
                       int previewWidth, int previewHeight, const std::string& full, int orientation)
{
    Tiff cmt1;
    cmt1.Directories = {{Number(0x010F, 0x6E6F6143, 2), Number(0x0112, static_cast<uint32_t>(orientation), kShort)}};
    cmt1.Directories[0][0].Count = 4;
    const std::string thmb =
        Box("THMB", std::string(4, '\0') + Big16(static_cast<uint16_t>(thumbWidth)) +
                        Big16(static_cast<uint16_t>(thumbHeight)) + Big32(static_cast<uint32_t>(thumbnail.size())) +
                        Big16(1) + Big16(0) + thumbnail);
    const std::string canon =
        UuidBox(kCanonUuid, Box("CNCV", "CanonCR3_001/00.09.00/00.00.00") + Box("CMT1", Build(cmt1)) + thmb);
    const std::string ftyp = Box("ftyp", std::string("crx ") + Big32(1) + "crx isom");
    const std::string prvw = UuidBox(
        kPreviewUuid, std::string(7, '\0') + '\x01' +
                          Box("PRVW", std::string(4, '\0') + Big16(1) + Big16(static_cast<uint16_t>(previewWidth)) +
                                          Big16(static_cast<uint16_t>(previewHeight)) + Big16(1) +
                                          Big32(static_cast<uint32_t>(preview.size())) + preview));
    // The track's chunk offset points into mdat, which follows moov and the
    // preview's box: its place is known once their sizes are.
    const auto movie = [&](uint64_t fullAt) {
        const std::string stsz =
            Box("stsz", std::string(4, '\0') + Big32(0) + Big32(1) + Big32(static_cast<uint32_t>(full.size())));
        const std::string co64 =
            Box("co64", std::string(4, '\0') + Big32(1) + Big32(static_cast<uint32_t>(fullAt >> 32)) +
                            Big32(static_cast<uint32_t>(fullAt)));
        const std::string stbl = Box("stbl", Box("stsd", std::string(8, '\0')) + stsz + co64);
        const std::string trak = Box("trak", Box("tkhd", std::string(84, '\0')) + Box("mdia", Box("minf", stbl)));
        return Box("moov", canon + trak);
    };
    const std::size_t before = ftyp.size() + movie(0).size() + prvw.size() + 8;
    return ftyp + movie(before) + prvw + Box("mdat", full);
}

// A RAF: its header with the JPEG's offset and length at bytes 84 and 88,
// the JPEG after it.
inline std::string Raf(const std::string& jpeg)
{
    std::string header = "FUJIFILMCCD-RAW 0201FF383501" + std::string(32, '\0');
    header.resize(84, '\0');
    header += Big32(160) + Big32(static_cast<uint32_t>(jpeg.size())) + Big32(0) + Big32(0);
    header.resize(160, '\0');
    return header + jpeg;
}

}  // namespace raw_fixture
