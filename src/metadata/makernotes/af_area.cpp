// SPDX-License-Identifier: GPL-3.0-or-later
// Where the camera focused: finds the maker directory the way each maker
// lays its note out and hands it to that maker's decoder; maps the areas
// found onto the stored picture.
#include "makernotes/af_area.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "exif/ascii.h"
#include "exif/imageinfo.h"
#include "exif/imgdata.h"
#include "exif/tags.h"
#include "makernotes/af_note.h"
#include "tiff_directory.h"

namespace {

// No AF record is near this long; a longer value is not read.
constexpr uint64_t kMaxAfValueBytes = 65536;

bool StartsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

// The bytes from at on; none when there are fewer.
std::string_view Tail(std::string_view bytes, std::size_t at)
{
    return at < bytes.size() ? bytes.substr(at) : std::string_view();
}

TiffBlock BlockOf(std::string_view data, std::size_t extent)
{
    return TiffBlock(reinterpret_cast<const uint8_t*>(data.data()), data.size(), extent);
}

// Where a Canon note's values really lie, as a shift of its offsets. The
// camera writes the values right after the directory; a program that moved
// the note without rewriting its offsets leaves them pointing elsewhere.
// When a value at its stated offset runs past the note's end while the
// values moved so that the first starts right after the directory all lie
// inside the note, that move is the shift; else 0.
int64_t CanonOffsetShift(std::string_view data, std::size_t extent, int64_t note, std::size_t noteSize,
                         int64_t offsetBase, bool bigEndian)
{
    if (note < 0)
        return 0;
    TiffBlock block = BlockOf(data, extent);
    block.SetBigEndian(bigEndian);
    const auto directory = static_cast<uint64_t>(note);
    const std::optional<uint16_t> count = block.EntryCount(directory);
    if (!count)
        return 0;
    const int64_t valuesStart = note + 2 + int64_t{kTiffEntrySize} * *count + 4;
    const int64_t noteEnd = note + static_cast<int64_t>(noteSize);
    int64_t first = INT64_MAX, last = INT64_MIN;
    for (uint32_t i = 0; i < *count; ++i) {
        const std::optional<TiffEntry> entry = block.Entry(directory, i);
        if (!entry)
            return 0;
        const int64_t size = int64_t{entry->Count} * ItemSize(entry->Type);
        if (size <= 4)
            continue;
        const int64_t at = offsetBase + static_cast<int64_t>(entry->Value);
        first = std::min(first, at);
        last = std::max(last, at + size);
    }
    if (first == INT64_MAX || last <= noteEnd)
        return 0;
    const int64_t shift = valuesStart - first;
    return first + shift >= note && last + shift <= noteEnd ? shift : 0;
}

}  // namespace

TAfNote::TAfNote(std::string_view data, std::size_t extent, int64_t directory, int64_t offsetBase, bool bigEndian)
    : data_(data), extent_(extent), directory_(directory), offsetBase_(offsetBase), bigEndian_(bigEndian)
{}

std::optional<TiffEntry> TAfNote::Find(uint16_t tag) const
{
    if (directory_ < 0)
        return std::nullopt;
    TiffBlock block = BlockOf(data_, extent_);
    block.SetBigEndian(bigEndian_);
    const auto directory = static_cast<uint64_t>(directory_);
    const std::optional<uint16_t> count = block.EntryCount(directory);
    if (!count)
        return std::nullopt;
    for (uint32_t i = 0; i < *count; ++i) {
        const std::optional<TiffEntry> entry = block.Entry(directory, i);
        if (!entry)
            return std::nullopt;
        if (entry->Tag == tag)
            return entry;
    }
    return std::nullopt;
}

std::optional<std::string> TAfNote::Value(uint16_t tag) const
{
    const std::optional<TiffEntry> entry = Find(tag);
    if (!entry)
        return std::nullopt;
    const int itemSize = ItemSize(entry->Type);
    if (itemSize <= 0)
        return std::nullopt;
    const uint64_t size = uint64_t{entry->Count} * static_cast<uint64_t>(itemSize);
    if (size > kMaxAfValueBytes)
        return std::nullopt;
    int64_t at = static_cast<int64_t>(entry->ValueAt);
    if (size > 4)
        at = offsetBase_ + static_cast<int64_t>(entry->Value);
    if (at < 0 || !BlockOf(data_, extent_).Fits(static_cast<uint64_t>(at), size))
        return std::nullopt;
    // Bytes past the data up to the extent read as zero.
    std::string value(static_cast<std::size_t>(size), '\0');
    const auto from = static_cast<std::size_t>(at);
    if (from < data_.size())
        data_.copy(value.data(), std::min<std::size_t>(value.size(), data_.size() - from), from);
    return value;
}

std::optional<TAfNote> TAfNote::SubDirectory(uint16_t tag) const
{
    const std::optional<TiffEntry> entry = Find(tag);
    if (!entry)
        return std::nullopt;
    const int64_t directory = offsetBase_ + static_cast<int64_t>(entry->Value);
    // A directory that points back at this one would be read again and again.
    if (directory == directory_)
        return std::nullopt;
    return TAfNote(data_, extent_, directory, offsetBase_, bigEndian_);
}

uint16_t TAfNote::U16(const std::string& value, std::size_t item) const
{
    if (item >= value.size() / 2)
        return 0;
    const auto a = static_cast<uint8_t>(value[2 * item]);
    const auto b = static_cast<uint8_t>(value[2 * item + 1]);
    return static_cast<uint16_t>(bigEndian_ ? (a << 8 | b) : (b << 8 | a));
}

uint32_t TAfNote::U32(const std::string& value, std::size_t item) const
{
    const uint32_t first = U16(value, 2 * item), second = U16(value, 2 * item + 1);
    return bigEndian_ ? first << 16 | second : second << 16 | first;
}

TAfAreas ReadAfAreas(const TImageInfo& info)
{
    TAfAreas areas;
    if (info.MakerNotePosition <= 0 || info.MakerNoteBytes.empty())
        return areas;
    const std::string_view data = info.Buffer;
    const std::size_t extent = std::max(info.Extent, data.size());
    const int64_t note = int64_t{info.MakerNotePosition} - 1;
    const std::string_view bytes = info.MakerNoteBytes;
    const std::string_view make = std::string_view(info.CameraMake).substr(0, 5);

    try {
        if (EqualIgnoringAsciiCase(make, "CANON")) {
            // A bare directory; offsets count from the EXIF block's TIFF header.
            int64_t base = ExifDataBase(info.FromTiff) - 1;
            base += CanonOffsetShift(data, extent, note, bytes.size(), base, info.BigEndian);
            const TAfNote canon(data, extent, note, base, info.BigEndian);
            if (ReadCanonAfAreas(canon, info, areas))
                areas.Maker = "Canon";
        } else if (EqualIgnoringAsciiCase(make, "NIKON") && StartsWith(bytes, std::string_view("Nikon\0\x02", 7))) {
            // "Nikon", a version, then a TIFF header of its own at byte 10
            // from which the note's offsets count.
            TiffBlock header = BlockOf(Tail(bytes, 10), 0);
            if (header.ReadHeader(TiffMagic::Ignored)) {
                const TAfNote nikon(data, extent, note + 10 + header.FirstDirectory(), note + 10, header.BigEndian());
                if (ReadNikonAfAreas(nikon, areas))
                    areas.Maker = "Nikon";
            }
        } else if (EqualIgnoringAsciiCase(make, "NIKON") && !StartsWith(bytes, "Nikon")) {
            // The note without a header of its own: a bare directory like
            // Canon's.
            const TAfNote nikon(data, extent, note, ExifDataBase(info.FromTiff) - 1, info.BigEndian);
            if (ReadNikonAfAreas(nikon, areas))
                areas.Maker = "Nikon";
        } else if (StartsWith(bytes, "FUJIFILM")) {
            // Intel order always; the directory offset at byte 8, offsets
            // counting from the note's first byte.
            TiffBlock header = BlockOf(bytes, 0);
            header.SetBigEndian(false);
            const TAfNote fujifilm(data, extent, note + header.Get32(8), note, false);
            if (ReadFujifilmAfAreas(fujifilm, info, areas))
                areas.Maker = "Fujifilm";
        } else if (StartsWith(bytes, std::string_view("OLYMPUS\0", 8)) ||
                   StartsWith(bytes, std::string_view("OM SYSTEM\0", 10))) {
            // A TIFF byte-order mark of its own after the name (at byte 8,
            // or 12 after "OM SYSTEM"), the directory after its version
            // word; offsets count from the note's first byte.
            const std::size_t mark = bytes[0] == 'O' && bytes[1] == 'M' ? 12 : 8;
            TiffBlock header = BlockOf(Tail(bytes, mark), 0);
            if (header.ReadHeader(TiffMagic::Ignored)) {
                const TAfNote olympus(data, extent, note + static_cast<int64_t>(mark) + 4, note, header.BigEndian());
                if (ReadOlympusAfAreas(olympus, areas))
                    areas.Maker = "Olympus";
            }
        } else if (StartsWith(bytes, std::string_view("OLYMP\0", 6))) {
            // The older note: the directory at byte 8, offsets counting from
            // the EXIF block's TIFF header, in its byte order.
            const TAfNote olympus(data, extent, note + 8, ExifDataBase(info.FromTiff) - 1, info.BigEndian);
            if (ReadOlympusAfAreas(olympus, areas))
                areas.Maker = "Olympus";
        }
    } catch (const std::exception&) {
        return TAfAreas{};
    }
    if (areas.Maker.empty())
        return TAfAreas{};
    // Areas in a frame of no size cannot be placed.
    if (areas.FrameWidth <= 0 || areas.FrameHeight <= 0) {
        areas.FrameWidth = areas.FrameHeight = 0;
        areas.Areas.clear();
    }
    return areas;
}

TAfAreas ScaleAfAreas(const TAfAreas& areas, int32_t pictureWidth, int32_t pictureHeight)
{
    TAfAreas scaled = areas;
    scaled.Areas.clear();
    scaled.FrameWidth = pictureWidth;
    scaled.FrameHeight = pictureHeight;
    if (pictureWidth <= 0 || pictureHeight <= 0 || areas.FrameWidth <= 0 || areas.FrameHeight <= 0)
        return scaled;
    // A frame across a picture up and down, or the reverse: the pixels
    // were turned after the camera wrote them, which way is not known.
    const bool frameAcross = areas.FrameWidth > areas.FrameHeight;
    const bool frameUp = areas.FrameWidth < areas.FrameHeight;
    if ((frameAcross && pictureWidth < pictureHeight) || (frameUp && pictureWidth > pictureHeight))
        return scaled;
    const double sx = static_cast<double>(pictureWidth) / areas.FrameWidth;
    const double sy = static_cast<double>(pictureHeight) / areas.FrameHeight;
    const auto map = [](double v, double s, int32_t limit) {
        return static_cast<int32_t>(std::clamp(std::lround(v * s), 0L, static_cast<long>(limit)));
    };
    for (const TAfArea& a : areas.Areas) {
        const double right = static_cast<double>(a.X) + a.Width;
        const double bottom = static_cast<double>(a.Y) + a.Height;
        // Wholly outside the frame (a point on or past its far edge too):
        // the coordinates do not belong to this picture.
        if (right < 0 || bottom < 0 || a.X >= areas.FrameWidth || a.Y >= areas.FrameHeight)
            continue;
        TAfArea b = a;
        b.X = map(a.X, sx, pictureWidth);
        b.Y = map(a.Y, sy, pictureHeight);
        b.Width = map(right, sx, pictureWidth) - b.X;
        b.Height = map(bottom, sy, pictureHeight) - b.Y;
        // A point stays inside the picture.
        b.X = std::min(b.X, pictureWidth - 1);
        b.Y = std::min(b.Y, pictureHeight - 1);
        scaled.Areas.push_back(b);
    }
    return scaled;
}

TPictureSize StoredPictureSize(const TimgData& reading)
{
    for (int32_t i = 1; i <= reading.SectionCount && i <= kMaxSections; ++i) {
        const tSection& section = reading.Sections[static_cast<std::size_t>(i)];
        const int32_t m = section.Marker;
        // The start-of-frame markers; 0xC4, 0xC8 and 0xCC are others.
        if (m < 0xC0 || m > 0xCF || m == 0xC4 || m == 0xC8 || m == 0xCC || section.Data.size() < 7)
            continue;
        const auto byte = [&](std::size_t at) { return static_cast<int32_t>(static_cast<uint8_t>(section.Data[at])); };
        const TPictureSize size{byte(5) << 8 | byte(6), byte(3) << 8 | byte(4)};
        if (size.Width > 0 && size.Height > 0)
            return size;
        break;
    }
    if (reading.ExifInfo && reading.ExifInfo->Width > 0 && reading.ExifInfo->Height > 0)
        return {reading.ExifInfo->Width, reading.ExifInfo->Height};
    return {};
}

TAfAreas AfAreasOfPicture(const TimgData& reading)
{
    if (!reading.ExifInfo)
        return {};
    const TAfAreas areas = ReadAfAreas(*reading.ExifInfo);
    if (areas.Maker.empty())
        return areas;
    const TPictureSize picture = StoredPictureSize(reading);
    if (areas.Areas.empty()) {
        TAfAreas none = areas;
        none.FrameWidth = picture.Width;
        none.FrameHeight = picture.Height;
        return none;
    }
    if (picture.Width <= 0 || picture.Height <= 0)
        return ScaleAfAreas(areas, areas.FrameWidth, areas.FrameHeight);
    return ScaleAfAreas(areas, picture.Width, picture.Height);
}
