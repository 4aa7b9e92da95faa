// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A value formatter of a tag row: takes the value text, returns the display text.
// May throw DecodeFailure when the text is not what it expects.
using TTagFormatter = std::string (*)(const std::string&);

// One setting that a maker formatter finds in an array value: the walk
// stores it as a text item (Group 1) of the picture being read.
struct TTextItem {
    std::string Name;
    std::string Value;
    bool operator==(const TTextItem&) const = default;
};
using TTextItems = std::vector<TTextItem>;

// A maker formatter: takes the value text (every item of an array), returns
// the settings it finds, in order. It keeps no state and writes nowhere else.
using TItemsFormatter = TTextItems (*)(const std::string&);

// One label of a code list: a value's code and the text shown for it.
struct TCodeLabel {
    int32_t Code = 0;
    std::string_view Text{};
};

// The labels of a tag's codes, a constant array built at compile time; the
// first label with the code counts. Empty for a tag without labels.
using TCodeList = std::span<const TCodeLabel>;

// One row of a constant tag table: the EXIF and GPS dictionary, the IPTC
// datasets and the maker tables. Texts left out are empty.
struct TTagRow {
    uint16_t Tag = 0;  // tag id (dataset number for IPTC); 0 for "no row found"
    std::string_view Name{};
    std::string_view Description{};
    TCodeList CodeList{};  // {{6, "Jpeg"}, {3, "Uncompressed"}, {1, "TIFF"}}
    TTagFormatter Formatter = nullptr;
    std::string_view FormatString{};           // "%s sec", "F%0.1f", "%5.2f mm"
    TItemsFormatter ItemsFormatter = nullptr;  // maker rows whose value is an array of settings
};

// One tag: a decoded tag (made from its row, with the value filled in) or,
// for a failed lookup by name, an empty entry.
struct TTagEntry {
    uint32_t Group = 0;         // 0: the EXIF block's own directories; 1: maker notes
    uint16_t Format = 0;        // TIFF field type 1..12 of the stored value
    uint16_t RecordNumber = 0;  // IPTC record number; 0 elsewhere
    uint16_t Tag = 0;           // tag id; 0 for "no row found"
    std::string Name;
    std::string Description;
    TCodeList CodeList;     // the row's labels (constant tables outlive every entry)
    std::string Value;      // display text
    std::string RawValue;   // the value's bytes as stored, in file byte order
    uint32_t Position = 0;  // 1-based position of the value in the EXIF data
    std::string FormatString;
    uint32_t ByteCount = 0;  // bytes in RawValue
    TTagFormatter Formatter = nullptr;
    TItemsFormatter ItemsFormatter = nullptr;

    TTagEntry() = default;
    // The row's id, texts and formatter; everything else empty.
    explicit TTagEntry(const TTagRow& row);
};

// Every field empty or zero: the result of a failed lookup by name.
extern const TTagEntry EmptyTagEntry;

// TIFF field types: the Format of an entry.
inline constexpr uint16_t kFieldByte = 1;
inline constexpr uint16_t kFieldAscii = 2;
inline constexpr uint16_t kFieldShort = 3;
inline constexpr uint16_t kFieldLong = 4;
inline constexpr uint16_t kFieldRational = 5;
inline constexpr uint16_t kFieldSByte = 6;
inline constexpr uint16_t kFieldUndefined = 7;
inline constexpr uint16_t kFieldSShort = 8;
inline constexpr uint16_t kFieldSLong = 9;
inline constexpr uint16_t kFieldSRational = 10;
inline constexpr uint16_t kFieldFloat = 11;
inline constexpr uint16_t kFieldDouble = 12;

// Tag groups: the tags of the EXIF block's own directories and those of the
// maker note.
inline constexpr uint32_t kGroupExif = 0;
inline constexpr uint32_t kGroupMakerNote = 1;

// Size in bytes of one item of each TIFF field type 0..12.
inline constexpr int BytesPerFormat[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// BytesPerFormat for any type number; types outside 1..12 have size 0.
constexpr int ItemSize(int format)
{
    return format >= 1 && format <= 12 ? BytesPerFormat[format] : 0;
}

// Directory kinds of the EXIF walk.
inline constexpr int kDirImage = 1;  // image, EXIF, interoperability, sub-image
inline constexpr int kDirGps = 2;
inline constexpr int kDirThumbnail = 4;

// True when the ids of rows ascend strictly: the invariant of every table
// that FindTagRow searches, checked at compile time beside each table.
constexpr bool AscendingIds(std::span<const TTagRow> rows)
{
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i - 1].Tag >= rows[i].Tag)
            return false;
    return true;
}

// The row with id tag in rows (ids ascending), or nullptr.
const TTagRow* FindTagRow(std::span<const TTagRow> rows, uint16_t tag);

inline constexpr int kExifTagTableSize = 251;  // rows 0..249 known, 250 "Unknown"
inline constexpr int kGpsTagTableSize = 31;    // row n holds GPS tag id n

extern const TTagRow ExifTagTable[kExifTagTableSize];
extern const TTagRow GpsTagTable[kGpsTagTableSize];

// The row describing tag id in a directory of the given kind, or the
// "Unknown" row (Tag 0) when none does.
const TTagRow& LookupTagEntry(uint16_t tag, int kind);

// Index of the first of rows 0..249 of ExifTagTable whose name equals name
// apart from ASCII letter case, or -1.
int FindTableRowByName(const std::string& name);
