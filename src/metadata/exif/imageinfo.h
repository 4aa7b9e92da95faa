// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "exif/endind.h"
#include "exif/tags.h"

class TimgData;
class TiffBlock;

struct TMakerTable;
struct TMakerLayout;

// Where the TIFF header lies in the EXIF data, at 1-based positions: an
// offset stored in the TIFF structure becomes a position by adding this base.
// A JPEG file's APP1 data holds the two length bytes and "Exif\0\0" first,
// so the header starts at position 9; a TIFF-structured file's data starts
// after its 8-byte header, which would lie at position -7.
inline constexpr int32_t kTiffHeaderSize = 8;
inline constexpr int32_t kJpegTiffBase = 9;
inline constexpr int32_t kTiffFileBase = 1 - kTiffHeaderSize;

constexpr int32_t ExifDataBase(bool fromTiff)
{
    return fromTiff ? kTiffFileBase : kJpegTiffBase;
}

// What a walk of the EXIF directories builds: a mode is a set of these bits.
inline constexpr int32_t DecodeText = 2;   // the report text
inline constexpr int32_t DecodeTags = 4;   // the tag lists
inline constexpr int32_t DecodeAll = 255;  // both

constexpr bool DecodesText(int32_t mode)
{
    return (mode & DecodeText) != 0;
}

constexpr bool DecodesTags(int32_t mode)
{
    return (mode & DecodeTags) != 0;
}

// The Tag of a maker-note text item made by AddTextTag (no dictionary row).
inline constexpr uint16_t kTextItemTag = 0xFFFF;

// Deepest level of directory links that the walk follows (the first
// directory is level 0).
inline constexpr int kMaxDirectoryDepth = 16;

// What one walk may spend, EXIF and maker-note directories together: entries
// looked at, entries decoded (formatted or stored, text items of the maker
// formatters included) and value bytes copied per byte of the EXIF data the
// file gave (the zero bytes past a TIFF file's end do not count). Past any of
// them it stops, keeping what it decoded. Real files stay far below (a
// few hundred entries, values that add up to less than the EXIF data), but a
// hostile file whose directories and values overlap could otherwise have the
// same bytes decoded and copied again and again, into gigabytes. A walk that
// stops so says which budget it reached, in a line "Walk stopped: ...
// reached" (TImageInfo::WalkStopLine).
inline constexpr int32_t kMaxEntriesPerWalk = 16384;
inline constexpr int32_t kMaxDecodedPerWalk = 2048;
inline constexpr int64_t kMaxValueBytesPerDataByte = 2;

// The decoded EXIF block of one file: a TIFF structure of linked directories.
// Positions are 1-based into Buffer; an offset stored in the structure becomes
// a position by adding the base (9 for a JPEG APP1 segment, -7 for a
// TIFF-structured file). Fields are public: the maker-note reader and the
// workspace read and write them directly.
class TImageInfo : public tEndInd {
public:
    TImageInfo(TimgData* parent, int32_t decodeMode);
    virtual ~TImageInfo() = default;
    TImageInfo(const TImageInfo&) = delete;
    TImageInfo& operator=(const TImageInfo&) = delete;

    // Tags of the image, EXIF, interoperability and GPS directories, the
    // derived 35 mm focal length (Group 0) and the maker-note tags (Group 1).
    // Entries 0..TagCount-1 are in use (TagList.size() == TagCount).
    // TagCapacity is the capacity by the list's growth rule, steps of 25
    // whenever at most one slot is free; the storage may hold more.
    std::vector<TTagEntry> TagList;
    int32_t TagCount = 0;
    int32_t TagCapacity = 0;
    TimgData* Parent = nullptr;  // not owned; supplies ExifSection and ErrorText
    std::string ExifVersion;     // first 6 raw bytes of ExifVersion (0x9000)
    std::string CameraMake;      // at most 32 characters
    std::string CameraModel;     // at most 40 characters
    std::string PhotoDate;       // DateTime or DateTimeOriginal, at most 20 characters
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t FlashValue = 0;  // bit 0: the flash fired
    int32_t DecodeMode = 0;
    std::string MakerNoteBytes;
    bool FromTiff = false;
    int32_t ThumbStart = 0;  // thumbnail directory offset from the TIFF header
    int32_t ThumbLength = 0;
    std::vector<TTagEntry> ThumbTagList;
    int32_t ThumbTagCount = 0;
    int32_t ThumbTagCapacity = 0;
    std::string ReportText;  // CR LF, description, " = ", value per entry
    bool MakerNoteDecoded = false;
    int32_t MakerNotePosition = 0;  // position of the maker note's first byte
    int32_t TagCursor = 0;
    int32_t ThumbTagCursor = 0;
    // "Walk stopped: <budget> reached" when the budget stopped the latest
    // walk (DecodeDirectory, DecodeThumbnailDirectory), else empty. A walk
    // that writes report lines also ends ReportText's lines with it.
    std::string WalkStopLine;

    // Decodes the directory at position pos and, through its links, the
    // directories below it. kind is kDirImage, kDirGps or kDirThumbnail.
    // Throws DecodeFailure when a read of this directory (not of a linked
    // one) lies outside Buffer or a formatter cannot convert a value; what was
    // stored before stays.
    void DecodeDirectory(int32_t pos, int32_t base, int32_t limit, int32_t kind);

    // Decodes the thumbnail directory into ThumbTagList (again on every call).
    // Throws DecodeFailure like DecodeDirectory.
    void DecodeThumbnailDirectory();

    // Adds "FocalLengthIn35mmFilm" computed from the focal length, the image
    // size and the focal-plane resolution when the file does not state it.
    void Derive35mmFocalLength();

    bool HasThumbnail() const;

    // The walk over one maker directory (defined with the maker-note reader).
    void DecodeMakerDirectory(const std::string& noteBytes, const TMakerTable& table, const TMakerLayout& layout);

    // Tag store. AddTag and AddThumbTag drop an entry whose Tag is 0 and
    // return the index of the last stored entry (-1 for an empty list).
    int32_t AddTag(const TTagEntry& entry);
    int32_t AddTag(TTagEntry&& entry);
    int32_t AddThumbTag(const TTagEntry& entry);
    int32_t AddThumbTag(TTagEntry&& entry);
    // Stores a maker-note text item (Group 1) when the mode stores tags;
    // swallows any failure.
    void AddTextTag(const std::string& name, const std::string& value, uint16_t type);

    // Lookups by name, ASCII letters compared without regard to case; the
    // first match counts. -1, "", EmptyTagEntry, 0 and 0 when nothing matches.
    virtual int32_t TagIndex(const std::string& name) const;
    virtual std::string TagValue(const std::string& name) const;
    TTagEntry GetTag(const std::string& name) const;
    double TagNumber(const std::string& name) const;
    int32_t TagInteger(const std::string& name) const;

    // Iteration by group (0: EXIF directories, 1: maker note). Next* fill
    // entry and return true, or clear it and return false at the end.
    void ResetTagCursor();
    bool NextTag(uint32_t group, TTagEntry& entry);
    void ResetThumbTagCursor();
    bool NextThumbTag(uint32_t group, TTagEntry& entry);

    // One-line and several-line (CR LF) summaries of the picture; empty
    // without an EXIF segment, the error text when the reading failed.
    std::string ShortSummary() const;
    std::string LongSummary() const;

private:
    // The bytes that values are taken from: the parent's EXIF segment.
    std::string_view ExifData() const;
    // The directories are read through a TiffBlock over Buffer (and Extent)
    // whose offset 0 is position 1; the visitors take their entries.
    class TDirectoryVisitor;
    class TMakerVisitor;
    void Walk(const TiffBlock& block, int32_t pos, int32_t base, int32_t limit, int32_t kind, int depth);
    void FollowLink(const TiffBlock& block, int32_t valuePos, int32_t base, int32_t limit, int32_t kind, int depth);

    // Directory positions walked in the current walk; a link to one of them
    // is not followed again.
    std::vector<int32_t> walked_;

    // What the current walk has spent of its budget; false once it is gone,
    // for this and every later ask of the walk. The first refusal writes
    // WalkStopLine. (DecodeDirectory sets the budget; a maker directory
    // walked on its own is limited by its entries only.)
    bool SpendEntry();
    bool SpendDecoding(std::size_t valueBytes);
    void StopWalk(const std::string& budget);
    int32_t entriesSpent_ = 0;
    int32_t decodedSpent_ = 0;
    int64_t valueBytesLeft_ = INT64_MAX;
    int32_t tagsBeforeWalk_ = 0;
    bool stopped_ = false;
    int32_t walkKind_ = 0;  // the kind DecodeDirectory started with
};
