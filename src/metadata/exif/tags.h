#pragma once

#include <cstdint>
#include <string>

// A value formatter of a tag row: takes the value text, returns the display text.
// May throw DecodeFailure when the text is not what it expects.
using TTagFormatter = std::string (*)(const std::string&);

// One tag: a row of a constant tag table, or a decoded tag (the decoders copy
// the matching row and fill in the value).
struct TTagEntry {
    uint32_t Group = 0;         // 0: the EXIF block's own directories; 1: maker notes
    uint16_t Format = 0;        // TIFF field type 1..12 of the stored value
    uint16_t RecordNumber = 0;  // IPTC record number; 0 elsewhere
    uint16_t Tag = 0;           // tag id; 0 for "no row found"
    std::string Name;
    std::string Description;
    std::string CodeList;       // "6:Jpeg,3:Uncompressed,1:TIFF"
    std::string Value;          // display text
    std::string RawValue;       // the value's bytes as stored, in file byte order
    uint32_t Position = 0;      // 1-based position of the value in the EXIF data
    std::string FormatString;   // "%s sec", "F%0.1f", "%5.2f mm"
    uint32_t ByteCount = 0;     // bytes in RawValue
    TTagFormatter Formatter = nullptr;
};

// Every field empty or zero: the result of a failed lookup by name.
extern const TTagEntry EmptyTagEntry;

// Size in bytes of one item of each TIFF field type 0..12.
inline constexpr int BytesPerFormat[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// BytesPerFormat for any type number; types outside 1..12 have size 0.
constexpr int ItemSize(int format)
{
    return format >= 1 && format <= 12 ? BytesPerFormat[format] : 0;
}

// Directory kinds of the EXIF walk.
inline constexpr int DirImage = 1;      // image, EXIF, interoperability, sub-image
inline constexpr int DirGps = 2;
inline constexpr int DirThumbnail = 4;

inline constexpr int ExifTagTableSize = 251;  // rows 0..249 known, 250 "Unknown"
inline constexpr int GpsTagTableSize = 31;    // row n holds GPS tag id n

extern TTagEntry ExifTagTable[ExifTagTableSize];
extern TTagEntry GpsTagTable[GpsTagTableSize];

// Fills the empty descriptions of both tables with SpacedName of the name.
// Only the first call in the process does anything.
void PrepareTagTables();

// "ExposureTime" -> "Exposure Time", "ISOSpeedRatings" -> "ISOSpeed Ratings".
std::string SpacedName(const std::string& name);

// A copy of the row describing tag id in a directory of the given kind, or of
// the "Unknown" row (Tag 0) when none does.
TTagEntry LookupTagEntry(uint16_t tag, int kind);

// Index of the first of rows 0..249 of ExifTagTable whose name equals name
// apart from ASCII letter case, or -1.
int FindTableRowByName(const std::string& name);
