// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEGs of a TIFF-based RAW file, found through its directories: each
// directory read on its own (its count, its entries and its link) and its
// entries handed over by jpegfile's TIFF reader.
#include <cstring>
#include <set>
#include <vector>

#include "raw_walk.h"
#include "tiff_directory.h"

namespace rawfile {
namespace {

// Entries read of one directory at most: far above any camera's (maker notes
// hold a few hundred).
constexpr uint16_t kMaxEntries = 1024;
// Directories linked after IFD0 (IFD1, IFD2, ...), SubIFDs of one directory,
// and the depth of directories inside directories, at most.
constexpr int kMaxChain = 16;
constexpr uint32_t kMaxSubDirectories = 16;
constexpr int kMaxDepth = 6;

constexpr uint16_t kTiffTypeUndefined = 7;
constexpr uint16_t kTiffTypeIfd = 13;

enum class Kind {
    Image,            // IFD0 and its chain, SubIFDs
    Exif,             // the EXIF directory
    NikonMaker,       // Nikon's maker note
    NikonPreview,     // its preview directory
    OlympusMaker,     // Olympus's maker note
    OlympusSettings,  // its camera settings directory
};

// Where a directory stands and how its offsets count.
struct Place {
    uint64_t Base = 0;  // what its offsets count from, in the file
    uint32_t Offset = 0;
    bool BigEndian = false;
    Kind What = Kind::Image;
    const char* Name = "IFD0";
    int Depth = 0;
};

class Collect : public TiffEntryVisitor {
public:
    bool VisitEntry(const TiffEntry& entry) override
    {
        Entries.push_back(entry);
        return true;
    }
    std::vector<TiffEntry> Entries;
};

struct Directory {
    std::vector<TiffEntry> Entries;
    uint32_t Link = 0;
    bool BigEndian = false;

    const TiffEntry* Find(uint16_t tag) const
    {
        for (const TiffEntry& entry : Entries)
            if (entry.Tag == tag)
                return &entry;
        return nullptr;
    }
    // A single SHORT or LONG; nothing for other types or counts.
    std::optional<uint32_t> Number(uint16_t tag) const
    {
        const TiffEntry* entry = Find(tag);
        if (!entry || entry->Count != 1)
            return std::nullopt;
        if (entry->Type == kTiffTypeShort)
            return entry->ShortValue(BigEndian);
        if (entry->Type == kTiffTypeLong || entry->Type == kTiffTypeIfd)
            return entry->Value;
        return std::nullopt;
    }
};

class TiffWalk {
public:
    TiffWalk(Walk& walk, bool rw2) : walk_(walk), rw2_(rw2) {}

    void Visit(const Place& place);

private:
    std::optional<Directory> Read(const Place& place);
    void Image(const Place& place, const Directory& directory);
    void MakerNote(const Place& exif, const TiffEntry& entry);
    std::vector<uint32_t> Offsets(const Place& place, const TiffEntry& entry);
    void Into(const Place& from, uint32_t offset, Kind what, const char* name, uint64_t base, bool bigEndian);

    Walk& walk_;
    bool rw2_;
    std::set<uint64_t> seen_;
};

std::optional<Directory> TiffWalk::Read(const Place& place)
{
    const uint64_t at = place.Base + place.Offset;
    if (place.Depth > kMaxDepth || !seen_.insert(at).second || !walk_.Spend())
        return std::nullopt;
    uint8_t countBytes[2];
    if (!walk_.ReadAt(at, countBytes, 2))
        return std::nullopt;
    TiffBlock countBlock(countBytes, 2);
    countBlock.SetBigEndian(place.BigEndian);
    uint16_t count = countBlock.Get16(0);
    const bool cut = count > kMaxEntries;
    if (cut)
        count = kMaxEntries;
    // The count, the entries that lie in the file and the link when it does.
    const uint64_t wanted = 2 + uint64_t{count} * kTiffEntrySize + 4;
    const uint64_t size = walk_.Fits(at, wanted) ? wanted : walk_.FileSize - at;
    bool ok = false;
    const std::vector<uint8_t> bytes = walk_.ReadAt(at, static_cast<std::size_t>(size), ok);
    if (!ok)
        return std::nullopt;
    TiffBlock block(bytes.data(), bytes.size());
    block.SetBigEndian(place.BigEndian);
    Collect collect;
    block.VisitEntries(0, count, collect);
    Directory directory;
    directory.Entries = std::move(collect.Entries);
    directory.BigEndian = place.BigEndian;
    if (!cut)
        directory.Link = block.Link(0, count).value_or(0);
    return directory;
}

// The LONG offsets of an entry (SubIFDs): in its value field for one, at its
// offset for more.
std::vector<uint32_t> TiffWalk::Offsets(const Place& place, const TiffEntry& entry)
{
    if (entry.Type != kTiffTypeLong && entry.Type != kTiffTypeIfd)
        return {};
    if (entry.Count == 1)
        return {entry.Value};
    const uint32_t count = std::min(entry.Count, kMaxSubDirectories);
    bool ok = false;
    const std::vector<uint8_t> bytes = walk_.ReadAt(place.Base + entry.Value, count * 4u, ok);
    if (!ok)
        return {};
    TiffBlock block(bytes.data(), bytes.size());
    block.SetBigEndian(place.BigEndian);
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i < count; ++i)
        offsets.push_back(block.Get32(i * 4u));
    return offsets;
}

void TiffWalk::Into(const Place& from, uint32_t offset, Kind what, const char* name, uint64_t base, bool bigEndian)
{
    Place place;
    place.Base = base;
    place.Offset = offset;
    place.BigEndian = bigEndian;
    place.What = what;
    place.Name = name;
    place.Depth = from.Depth + 1;
    Visit(place);
}

void TiffWalk::Visit(const Place& first)
{
    Place place = first;
    for (int link = 0; link < kMaxChain; ++link) {
        const std::optional<Directory> directory = Read(place);
        if (!directory)
            return;
        const Directory& d = *directory;
        switch (place.What) {
        case Kind::Image:
        case Kind::Exif: Image(place, d); break;
        case Kind::NikonMaker:
            if (const auto preview = d.Number(0x0011))
                Into(place, *preview, Kind::NikonPreview, "MakerNotes", place.Base, place.BigEndian);
            break;
        case Kind::NikonPreview:
            if (const auto start = d.Number(0x0201), length = d.Number(0x0202); start && length)
                walk_.Add(place.Base + *start, *length, place.Name);
            break;
        case Kind::OlympusMaker:
            if (const TiffEntry* settings = d.Find(0x2020);
                settings && (settings->Type == kTiffTypeLong || settings->Type == kTiffTypeIfd ||
                             settings->Type == kTiffTypeUndefined))
                Into(place, settings->Value, Kind::OlympusSettings, "MakerNotes", place.Base, place.BigEndian);
            if (const auto start = d.Number(0x0088), length = d.Number(0x0089); start && length)
                walk_.Add(place.Base + *start, *length, place.Name);
            break;
        case Kind::OlympusSettings:
            if (const auto start = d.Number(0x0101), length = d.Number(0x0102); start && length)
                walk_.Add(place.Base + *start, *length, place.Name);
            break;
        }
        // Only IFD0 goes on to IFD1 and the directories after it.
        if (first.What != Kind::Image || first.Depth != 0 || d.Link == 0)
            return;
        place.Offset = d.Link;
        static const char* const kLinked[] = {"IFD1", "IFD2", "IFD3", "IFD4"};
        place.Name = link < 4 ? kLinked[link] : "IFD";
    }
}

void TiffWalk::Image(const Place& place, const Directory& d)
{
    const bool ifd0 = place.Depth == 0 && std::strcmp(place.Name, "IFD0") == 0;
    if (ifd0) {
        if (const auto orientation = d.Number(0x0112); orientation && *orientation >= 1 && *orientation <= 8)
            walk_.Out.Orientation = static_cast<int>(*orientation);
    }
    // The JPEG named as such (a thumbnail, a preview, a full-size JPEG).
    if (const auto start = d.Number(0x0201), length = d.Number(0x0202); start && length)
        walk_.Add(place.Base + *start, *length, place.Name);
    // One strip of JPEG data (old-style or new-style JPEG compression),
    // unless the directory holds the sensor's data (a colour filter array,
    // linear raw).
    const auto compression = d.Number(0x0103);
    const auto photometric = d.Number(0x0106);
    const bool sensor = photometric && (*photometric == 32803 || *photometric == 34892);
    if (compression && (*compression == 6 || *compression == 7) && !sensor) {
        if (const auto strip = d.Number(0x0111), bytes = d.Number(0x0117); strip && bytes)
            walk_.Add(place.Base + *strip, *bytes, place.Name);
    }
    // Panasonic's JPEG, stored whole as IFD0's value of tag 0x002E.
    if (ifd0 && rw2_) {
        if (const TiffEntry* jpeg = d.Find(0x002E); jpeg && jpeg->Type == kTiffTypeUndefined && jpeg->Count > 4)
            walk_.Add(place.Base + jpeg->Value, jpeg->Count, place.Name);
    }
    if (const TiffEntry* subs = d.Find(0x014A)) {
        for (const uint32_t offset : Offsets(place, *subs))
            Into(place, offset, Kind::Image, "SubIFD", place.Base, place.BigEndian);
    }
    if (place.What == Kind::Image) {
        if (const auto exif = d.Number(0x8769))
            Into(place, *exif, Kind::Exif, "ExifIFD", place.Base, place.BigEndian);
    }
    if (place.What == Kind::Exif) {
        if (const TiffEntry* note = d.Find(0x927C); note && note->Count > 16)
            MakerNote(place, *note);
    }
}

// The maker notes that hold a preview: Nikon's (a TIFF header of its own
// after "Nikon\0" and a version), Olympus's (after "OLYMPUS\0II" and a
// version, counting from the note's start; after "OLYMP\0" and a version,
// counting as the file does; after "OM SYSTEM\0\0\0II" and a version).
void TiffWalk::MakerNote(const Place& exif, const TiffEntry& entry)
{
    const uint64_t at = exif.Base + entry.Value;
    uint8_t head[18];
    if (!walk_.ReadAt(at, head, sizeof head))
        return;
    const auto order = [](const uint8_t* p, bool& bigEndian) {
        bigEndian = p[0] == 'M';
        return (p[0] == 'I' && p[1] == 'I') || (p[0] == 'M' && p[1] == 'M');
    };
    bool bigEndian = false;
    if (std::memcmp(head, "Nikon\0", 6) == 0 && order(head + 10, bigEndian)) {
        TiffBlock header(head + 10, 8);
        header.SetBigEndian(bigEndian);
        Into(exif, header.Get32(4), Kind::NikonMaker, "MakerNotes", at + 10, bigEndian);
    } else if (std::memcmp(head, "OLYMPUS\0", 8) == 0 && order(head + 8, bigEndian)) {
        Into(exif, 12, Kind::OlympusMaker, "MakerNotes", at, bigEndian);
    } else if (std::memcmp(head, "OM SYSTEM\0\0\0", 12) == 0 && order(head + 12, bigEndian)) {
        Into(exif, 16, Kind::OlympusMaker, "MakerNotes", at, bigEndian);
    } else if (std::memcmp(head, "OLYMP\0", 6) == 0) {
        // The directory after the version, offsets as the file's.
        const uint64_t directory = at + 8;
        if (directory >= exif.Base && directory - exif.Base <= UINT32_MAX)
            Into(exif, static_cast<uint32_t>(directory - exif.Base), Kind::OlympusMaker, "MakerNotes", exif.Base,
                 exif.BigEndian);
    }
}

}  // namespace

void WalkTiff(Walk& walk)
{
    uint8_t head[8];
    if (!walk.ReadAt(0, head, sizeof head))
        return;
    TiffBlock header(head, sizeof head);
    if (!header.ReadHeader(TiffMagic::Ignored))
        return;
    const bool rw2 = header.Get16(2) == 0x55;
    Place place;
    place.Offset = header.FirstDirectory();
    place.BigEndian = header.BigEndian();
    TiffWalk(walk, rw2).Visit(place);
}

}  // namespace rawfile
