// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "exif/endind.h"
#include "exif/imageinfo.h"
#include "iptc/iptcdata.h"

class ByteStream;

// One JPEG segment as read: Data holds the two length bytes first, then the
// payload, Size bytes in all (zero-filled where the file ended early). The
// block of a TIFF-structured file is a section too: Data and Size are the
// bytes the file has of it; positions past them up to kTiffDataSize read as
// zero (tEndInd::Extent).
struct tSection {
    std::string Data;
    int32_t Marker = 0;  // the marker code byte, 0xE1 for APP1
    int32_t Size = 0;    // the big-endian length field, counting itself
};

// Most segments one reading keeps.
inline constexpr int32_t kMaxSections = 20;
// Bytes of a TIFF-structured file read after its 8-byte header.
inline constexpr int32_t kTiffDataSize = 256000;

// One file's metadata reader. ReadFile never throws: it answers true when
// metadata was found and leaves the outcome in ErrorText ("<none>" after
// success, empty when the file does not exist).
class TimgData : public tEndInd {
public:
    explicit TimgData(int32_t decodeMode = DecodeAll);
    ~TimgData();
    TimgData(const TimgData&) = delete;
    TimgData& operator=(const TimgData&) = delete;

    // Sections[1] .. Sections[SectionCount] are the segments read, in file
    // order (index 0 is unused, index 21 is never filled).
    std::array<tSection, kMaxSections + 2> Sections;
    bool FromTiff = false;
    int32_t DecodeMode = DecodeAll;
    int32_t SectionCount = 0;
    tSection* ExifSection = nullptr;     // the accepted APP1 (or the TIFF data)
    tSection* IptcSection = nullptr;     // the first APP13
    tSection* CommentSection = nullptr;  // the last COM
    std::string FileName;
    double FileDateTime = 0;  // local time, days since 1899-12-30
    int32_t FileSize = 0;
    std::string ErrorText;
    // Whether the file could be read: false when ReadFile found it missing or
    // no regular file, could not open it, or failed while reading it (the
    // ErrorText is then "Illegal Exif construction"). True after ReadData.
    bool Readable = false;
    std::unique_ptr<TImageInfo> ExifInfo;
    std::unique_ptr<TIPTCdata> IptcInfo;

    // Reads a file: .jpg/.jpeg/.jpe as JPEG (segments up to the start of
    // scan), .tif/.tiff and the camera RAW files built on TIFF (.nef, .cr2,
    // .arw, .dng, .orf, .pef, .rw2, ...) as a TIFF structure (256000 bytes
    // after the header); the extension's case does not matter.
    bool ReadFile(const std::string& fileName);
    // The same reading from bytes in memory; fileName chooses the kind by its
    // extension and becomes FileName. FileSize is the size of bytes,
    // FileDateTime stays 0.
    bool ReadData(const std::string& fileName, const std::string& bytes);

    bool ContainsMetadata() const;
    bool ContainsExif() const;
    bool ContainsThumbnail() const;
    // The comment segment's payload as raw bytes; empty without one.
    std::string CommentText() const;

private:
    enum class FileKind { None, Jpeg, Tiff };
    static FileKind KindOf(const std::string& fileName);

    void ClearData();
    bool ReadFrom(ByteStream& source, FileKind kind);
    bool ReadJpegSections(ByteStream& source);
    void DecodeExifSection();
    bool ReadTiffData(ByteStream& source);
};
