#pragma once

#include <cstdint>
#include <string>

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
    bool LittleEndian = false;   // Intel order whatever the EXIF block uses
};

// One maker's table of rows, searched by tag id.
struct TMakerTable {
    const TTagEntry* Rows = nullptr;
    int Count = 0;
};

// The picture whose maker note is being walked; formatters add their text
// items to it. Set by ReadMakerNote, only meaningful during a walk.
extern TImageInfo* CurrentImageInfo;

// The maker-note reader for one MakerNote entry.
class TmsInfo {
public:
    TmsInfo(bool fromTiff, TImageInfo* imageInfo);

    bool FromTiff = false;
    TImageInfo* ImageInfo = nullptr;  // not owned
    int32_t NoteOffset = 0;           // maker-note byte 0 counted from the TIFF header

    // Recognises the maker from the make text and decodes its directory into
    // maker tags of info (Group 1). True when the maker was recognised.
    bool ReadMakerNote(TImageInfo* info);
};
