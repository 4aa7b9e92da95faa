// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "exif/imageinfo.h"
#include "exif/tags.h"

class TImageInfo;

// From where the value offsets of a maker directory count.
enum class TOffsetBase {
    TiffHeader,  // the TIFF header of the EXIF block, like the block's own entries
    NoteByte10,  // maker-note byte 10 (the Nikon layout with its own TIFF header)
    NoteByte0,   // maker-note byte 0 (Fujifilm)
};

// Where a maker puts its directory inside the maker-note bytes.
struct TMakerLayout {
    int32_t DirectoryStart = 0;  // maker-note byte of the entry count
    TOffsetBase OffsetBase = TOffsetBase::TiffHeader;
    bool LittleEndian = false;  // Intel order whatever the EXIF block uses
};

// One maker's table of rows in ascending id order, searched by tag id.
struct TMakerTable {
    const TTagRow* Rows = nullptr;
    int Count = 0;

    // The first row with the tag id, or nullptr.
    const TTagRow* Find(uint16_t tag) const;
};

// The nine maker tables.
extern const TMakerTable Nikon1Table;
extern const TMakerTable Nikon2Table;
extern const TMakerTable OlympusTable;
extern const TMakerTable CasioTable;
extern const TMakerTable FujifilmTable;
extern const TMakerTable CanonTable;
extern const TMakerTable SeikoTable;
extern const TMakerTable SanyoTable;
extern const TMakerTable MinoltaTable;

// The maker-note reader for one MakerNote entry.
class TmsInfo {
public:
    // Takes NoteOffset from the MakerNotePosition that imageInfo holds.
    TmsInfo(bool fromTiff, TImageInfo* imageInfo);

    bool FromTiff = false;
    TImageInfo* ImageInfo = nullptr;  // not owned
    int32_t NoteOffset = 0;           // maker-note byte 0 counted from the TIFF header

    // Recognises the maker from the make text and decodes its directory into
    // maker tags of info (Group 1). True when the maker was recognised, also
    // when the walk stopped on a failure (the parent's ErrorText then says
    // "Error Detected = " and the failure's message). Never throws.
    bool ReadMakerNote(TImageInfo* info);
};
