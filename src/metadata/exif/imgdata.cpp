// SPDX-License-Identifier: GPL-3.0-or-later
#include "exif/imgdata.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <string_view>

#include "exif/ascii.h"
#include "exif/filedate.h"
#include "exif/formatting.h"
#include "exif/numbers.h"
#include "jpeg_segments.h"

namespace {

// The reader's rules for the segments: 0xFF bytes before a marker code are
// passed over but not required, every code is read with a length (start of
// scan and end of image too), and a segment cut short by the end of the file
// is kept with its declared size, the missing bytes zero.
constexpr JpegWalkRules kMetadataRules{MarkerPrefix::Lenient, MarkerLengths::EveryMarker, CutShortSegments::Deliver};

// Only segments 1 to 4 decide whether the walk goes on past the fifth, and
// an APP1 segment is taken as the EXIF block only up to the fifth place.
constexpr int32_t kMetadataWindow = 5;

// The EXIF block's APP1 payload starts with "Exif" and two zero bytes;
// data holds the two length bytes first.
bool HasExifHeader(const std::string& data)
{
    return std::string_view(data).substr(2, 6) == std::string_view("Exif\0\0", 6);
}

int32_t ClampToInt32(long long v)
{
    return static_cast<int32_t>(std::clamp<long long>(v, 0, INT32_MAX));
}

}  // namespace

TimgData::TimgData(int32_t decodeMode) : DecodeMode(decodeMode)
{
    ClearData();
}

TimgData::~TimgData() = default;

void TimgData::ClearData()
{
    SectionCount = 0;
    ExifSection = nullptr;
    IptcSection = nullptr;
    CommentSection = nullptr;
    FileName.clear();
    FileDateTime = 0;
    FileSize = 0;
    ErrorText.clear();
    Readable = false;
    ExifInfo.reset();
    IptcInfo.reset();
    BigEndian = false;
    Buffer = {};
    Extent = 0;
}

TimgData::FileKind TimgData::KindOf(const std::string& fileName)
{
    // The extension starts at the last dot of the last path component.
    const std::size_t slash = fileName.rfind('/');
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return FileKind::None;
    const std::string_view ext = std::string_view(fileName).substr(dot);
    const auto is = [ext](std::string_view e) { return EqualIgnoringAsciiCase(ext, e); };
    if (is(".jpg") || is(".jpeg") || is(".jpe"))
        return FileKind::Jpeg;
    if (is(".tif") || is(".tiff"))
        return FileKind::Tiff;
    // Camera RAW files built on TIFF: their IFD0, EXIF directory and maker
    // note are those of a TIFF file.
    for (const std::string_view raw : {".nef", ".nrw", ".cr2", ".arw", ".sr2", ".srf", ".dng", ".orf", ".pef", ".rw2",
                                       ".srw", ".erf", ".3fr", ".iiq", ".mef", ".mos", ".kdc", ".dcr"})
        if (is(raw))
            return FileKind::Tiff;
    return FileKind::None;
}

bool TimgData::ReadFile(const std::string& fileName)
{
    ClearData();
    // Opened first and then asked for its entry, which spares looking the
    // path up twice. Only a regular file counts as existing: a directory is
    // no picture, and a FIFO or a device could block or never end (the open
    // does not wait for a FIFO's writer).
    FileDescriptor fd = OpenForReading(fileName);
    struct stat st {};
    if (!fd.IsOpen() ? ::stat(fileName.c_str(), &st) != 0 : ::fstat(fd.Get(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode))
        return false;
    FileName = fileName;
    FileDateTime = LocalDayCount(st.st_mtime);
    FileSize = ClampToInt32(st.st_size);
    Readable = fd.IsOpen();
    ErrorText = "Not an EXIF file";
    const FileKind kind = KindOf(fileName);
    if (kind == FileKind::None || !fd.IsOpen()) {
        if (kind != FileKind::None && !fd.IsOpen())
            ErrorText = "Illegal Exif construction";  // exists, but cannot be opened
        return false;
    }
    try {
        FileByteStream source(std::move(fd));
        return ReadFrom(source, kind);
    } catch (const std::exception&) {
        ErrorText = "Illegal Exif construction";
        Readable = false;
        return false;
    }
}

bool TimgData::ReadData(const std::string& fileName, const std::string& bytes)
{
    ClearData();
    FileName = fileName;
    Readable = true;
    FileSize = ClampToInt32(static_cast<long long>(bytes.size()));
    ErrorText = "Not an EXIF file";
    const FileKind kind = KindOf(fileName);
    if (kind == FileKind::None)
        return false;
    MemoryByteStream source(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return ReadFrom(source, kind);
}

bool TimgData::ReadFrom(ByteStream& source, FileKind kind)
{
    bool ok = false;
    if (kind == FileKind::Jpeg) {
        FromTiff = false;
        try {
            ok = ReadJpegSections(source);
        } catch (const std::exception&) {
            ok = false;
        }
    } else {
        FromTiff = true;
        try {
            ok = ReadTiffData(source);
        } catch (const std::exception&) {
            ok = false;
        }
        FromTiff = false;
    }
    if (ok)
        ErrorText = "<none>";
    return ok;
}

bool TimgData::ReadJpegSections(ByteStream& source)
{
    JpegSegmentWalker walker(source, kMetadataRules);
    SectionCount = 0;
    while (SectionCount < kMaxSections) {
        // The end of the file ends the walk as an end-of-image marker would;
        // no start of image, or a length that cannot count itself, fails it.
        const std::optional<JpegSegment> segment = walker.Next();
        if (!segment)
            return walker.Ended() != WalkEnd::NoStartOfImage && walker.Ended() != WalkEnd::LengthTooShort &&
                   ContainsMetadata();
        const int32_t size = segment->Length;
        const unsigned char marker = segment->Marker;

        ++SectionCount;
        tSection& section = Sections[static_cast<std::size_t>(SectionCount)];
        section.Marker = marker;
        section.Size = size;
        // A segment cut short by the end of the file keeps its declared size,
        // the missing bytes zero.
        section.Data.assign(static_cast<std::size_t>(size), '\0');
        section.Data[0] = static_cast<char>(size >> 8);
        section.Data[1] = static_cast<char>(size & 0xFF);
        try {
            source.ReadUpTo(reinterpret_cast<uint8_t*>(section.Data.data()) + 2, static_cast<std::size_t>(size) - 2);
        } catch (const StreamReadError&) {
            continue;  // an unreadable segment is kept but not classified
        }

        if (SectionCount == kMetadataWindow && !ContainsMetadata())
            return false;

        switch (marker) {
        case kMarkerEndOfImage:
        case kMarkerStartOfScan: return ContainsMetadata();
        case kMarkerApp1:
            // Only an APP1 segment with the EXIF header is the EXIF block;
            // others (an XMP packet, for one) are passed over like a second
            // EXIF segment, and a later EXIF segment can still be taken.
            if (SectionCount <= kMetadataWindow && !ExifSection && HasExifHeader(section.Data)) {
                ExifSection = &section;
                ExifInfo = std::make_unique<TImageInfo>(this, DecodeMode);
                Buffer = section.Data;
                DecodeExifSection();
            } else {
                --SectionCount;  // dropped; the next segment reuses the entry
            }
            break;
        case kMarkerApp13:
            if (!IptcSection) {
                IptcSection = &section;
                IptcInfo = std::make_unique<TIPTCdata>(this);
            }
            break;
        case kMarkerComment: CommentSection = &section; break;
        default: break;
        }
    }
    return ContainsMetadata();
}

void TimgData::DecodeExifSection()
{
    // The APP1 payload: "Exif" 0 0 (checked when the segment was taken), then
    // the TIFF header at position 9.
    const std::string& data = ExifSection->Data;
    const std::string_view order = std::string_view(data).substr(std::min<std::size_t>(8, data.size()), 2);
    if (order == "II") {
        BigEndian = false;
    } else if (order == "MM") {
        BigEndian = true;
    } else {
        ErrorText = "Invalid Exif alignment marker";
        return;
    }
    ExifInfo->Buffer = data;
    ExifInfo->BigEndian = BigEndian;
    // The header's bytes 4 to 7: the first directory's offset, 0 read as
    // the offset right after the header.
    const int32_t offset = Get32(kJpegTiffBase + 4);
    const int32_t first = AddWrap(offset == 0 ? kTiffHeaderSize : offset, kJpegTiffBase);
    ExifInfo->DecodeDirectory(first, kJpegTiffBase, ExifSection->Size + 3, kDirImage);
    ExifInfo->Derive35mmFocalLength();
}

bool TimgData::ReadTiffData(ByteStream& source)
{
    char header[kTiffHeaderSize] = {};
    const auto read = [&source](char* out, std::size_t count) {
        return source.ReadUpTo(reinterpret_cast<uint8_t*>(out), count);
    };
    if (read(header, 2) != 2)
        return false;
    const std::string_view order(header, 2);
    if (order != "II" && order != "MM")
        return false;
    // The magic number is not checked; bytes 4 to 7 give the first directory.
    if (read(header + 2, 6) != 6)
        return false;
    BigEndian = order == "MM";
    const int32_t firstOffset = BytesToInteger(std::string_view(header + 4, 4), BigEndian);

    tSection& section = Sections[1];
    // The block is kTiffDataSize bytes, zero past the end of a smaller file:
    // Data keeps what the file has and Extent makes up the rest.
    section.Data.clear();
    char chunk[16384];
    for (;;) {
        const std::size_t want = std::min(sizeof chunk, static_cast<std::size_t>(kTiffDataSize) - section.Data.size());
        const std::size_t got = want == 0 ? 0 : read(chunk, want);
        section.Data.append(chunk, got);
        if (got < want || got == 0)
            break;
    }
    section.Size = static_cast<int32_t>(section.Data.size());
    SectionCount = 1;
    ExifSection = &section;

    ExifInfo = std::make_unique<TImageInfo>(this, DecodeMode);
    ExifInfo->FromTiff = FromTiff;
    ExifInfo->Buffer = section.Data;
    ExifInfo->Extent = kTiffDataSize;
    Buffer = section.Data;
    Extent = kTiffDataSize;
    ExifInfo->BigEndian = BigEndian;
    // Position 1 is file offset 8, so a TIFF offset x lies at x - 7. An offset
    // of 0 is read as 8, as in a JPEG file's EXIF block. The directory's
    // count must lie in what the file gave: one past it fails the reading.
    const int32_t first = AddWrap(firstOffset == 0 ? kTiffHeaderSize : firstOffset, kTiffFileBase);
    if (first < 1 || static_cast<std::size_t>(first) + 1 > section.Data.size())
        return false;
    ExifInfo->DecodeDirectory(first, kTiffFileBase, kTiffFileBase + kTiffDataSize, kDirImage);
    ExifInfo->Derive35mmFocalLength();
    return true;
}

bool TimgData::ContainsMetadata() const
{
    return ExifSection || CommentSection || IptcSection;
}

bool TimgData::ContainsExif() const
{
    return ExifSection != nullptr;
}

bool TimgData::ContainsThumbnail() const
{
    return ExifSection && ExifInfo && ExifInfo->HasThumbnail();
}

std::string TimgData::CommentText() const
{
    if (!CommentSection)
        return {};
    // Data holds the two length bytes, then the payload (Size >= 2 always).
    const std::string& data = CommentSection->Data;
    return data.substr(std::min<std::size_t>(2, data.size()));
}
