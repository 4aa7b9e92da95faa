// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera_segments.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <tuple>

#include "jpeg_segments.h"
#include "tiff_directory.h"

namespace {

// Reads and edits the JPEG segments that describe a camera picture. ReadCameraSegments walks the
// markers under decoder rules, keeps the first APP1 that passes as Exif and every APP2 that passes
// as an ICC piece, and reads the orientation and an Adobe RGB marking from the Exif TIFF block;
// ReadDescribingSegments sorts the describing segments into kinds and drops exact repeats. The
// CameraSegments methods then work on the kept bytes: writing the pixel size, marking the picture
// upright, joining the ICC pieces into one profile and replacing the embedded thumbnail. TIFF
// offsets count from the block after the kExifIdentifierSize identifier bytes, so each access into
// Exif adds that size.
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kImageWidthTag = 0x0100;
constexpr uint16_t kImageLengthTag = 0x0101;
constexpr uint16_t kPixelXDimensionTag = 0xA002;
constexpr uint16_t kPixelYDimensionTag = 0xA003;
constexpr uint16_t kExifDirectoryTag = 0x8769;
constexpr uint16_t kColorSpaceTag = 0xA001;
constexpr uint16_t kInteroperabilityDirectoryTag = 0xA005;
constexpr uint16_t kInteroperabilityIndexTag = 0x0001;
constexpr uint16_t kColorSpaceUncalibrated = 0xFFFF;
constexpr uint16_t kAsciiType = 2;

// The rules of a decoder: stray and fill bytes between segments are passed
// over, and a segment that does not fit ends the walk.
constexpr JpegWalkRules kCameraRules{MarkerPrefix::Resync, MarkerLengths::Standard, CutShortSegments::EndWalk};

// Finds the Orientation entry of the first image directory, a single SHORT
// held in the entry itself.
void FindOrientation(CameraSegments& segments)
{
    // Called only after the payload passed IsExifPayload, which is what the identifier-size
    // subtraction relies on.
    TiffBlock tiff(segments.Exif.data() + kExifIdentifierSize, segments.Exif.size() - kExifIdentifierSize);
    if (!tiff.ReadHeader(TiffMagic::Checked))
        return;
    const uint64_t directory = tiff.FirstDirectory();
    const std::optional<uint16_t> count = tiff.EntryCount(directory);
    if (!count)
        return;
    // An entry that cannot be read ends the search, leaving Orientation and OrientationAt as they
    // were.
    for (uint32_t i = 0; i < *count; ++i) {
        const std::optional<TiffEntry> entry = tiff.Entry(directory, i);
        if (!entry)
            return;
        if (entry->Tag != kOrientationTag)
            continue;
        if (entry->Type != kTiffTypeShort || entry->Count != 1)
            return;
        const uint32_t value = entry->ShortValue(tiff.BigEndian());
        // The value's place within Exif, identifier included, kept so that MarkUpright can rewrite
        // it; it is recorded even when the value is out of range.
        segments.OrientationAt = kExifIdentifierSize + entry->ValueAt;
        // Values 0 or above 8 are read as 1, upright.
        segments.Orientation = value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        return;
    }
}

// The entry with the tag in the directory at offset; nothing when there is
// none or the directory does not fit.
std::optional<TiffEntry> FindEntry(const TiffBlock& tiff, uint64_t directory, uint16_t tag)
{
    const std::optional<uint16_t> count = tiff.EntryCount(directory);
    // The count is tested in the loop condition, so a directory whose count cannot be read yields
    // nothing.
    for (uint32_t i = 0; count && i < *count; ++i) {
        const std::optional<TiffEntry> entry = tiff.Entry(directory, i);
        if (!entry)
            return std::nullopt;
        if (entry->Tag == tag)
            return entry;
    }
    return std::nullopt;
}

// ColorSpace uncalibrated in the EXIF directory and "R03" in the
// interoperability directory: the EXIF way of saying Adobe RGB.
bool MarkedAdobeRgb(const std::vector<uint8_t>& exif)
{
    TiffBlock tiff(exif.data() + kExifIdentifierSize, exif.size() - kExifIdentifierSize);
    if (!tiff.ReadHeader(TiffMagic::Checked))
        return false;
    const std::optional<TiffEntry> exifDirectory = FindEntry(tiff, tiff.FirstDirectory(), kExifDirectoryTag);
    if (!exifDirectory)
        return false;
    // An entry's Value here is the block offset of the EXIF sub-directory, which holds both
    // ColorSpace and the interoperability link.
    const std::optional<TiffEntry> colorSpace = FindEntry(tiff, exifDirectory->Value, kColorSpaceTag);
    if (!colorSpace || colorSpace->Type != kTiffTypeShort ||
        colorSpace->ShortValue(tiff.BigEndian()) != kColorSpaceUncalibrated)
        return false;
    const std::optional<TiffEntry> interop = FindEntry(tiff, exifDirectory->Value, kInteroperabilityDirectoryTag);
    if (!interop)
        return false;
    const std::optional<TiffEntry> index = FindEntry(tiff, interop->Value, kInteroperabilityIndexTag);
    // Four bytes or fewer stand in the value field itself.
    if (!index || index->Type != kAsciiType || index->Count < 3 || index->Count > 4)
        return false;
    // Fits guards the three byte reads that follow.
    return tiff.Fits(index->ValueAt, 3) && exif[kExifIdentifierSize + index->ValueAt] == 'R' &&
           exif[kExifIdentifierSize + index->ValueAt + 1] == '0' &&
           exif[kExifIdentifierSize + index->ValueAt + 2] == '3';
}

// An ICC piece: the identifier, its number (from 1), the count of pieces.
constexpr std::size_t kIccPieceHeader = kIccIdentifierSize + 2;

}  // namespace

CameraSegments ReadCameraSegments(ByteStream& stream)
{
    CameraSegments segments;
    JpegSegmentWalker walker(stream, kCameraRules);
    std::vector<uint8_t> payload;
    while (const std::optional<JpegSegment> segment = walker.Next()) {
        // Exif stays empty until an APP1 passes the Exif test, so a first APP1 of another kind
        // does not stop a later one from being taken.
        const bool exif = segment->Marker == kMarkerApp1 && segments.Exif.empty();
        if (!exif && segment->Marker != kMarkerApp2)
            continue;
        // Lets a file stream fetch the payload in one block when it fits; skipped segments are
        // never read at all.
        stream.AllowReadAhead(segment->End());
        payload.resize(segment->PayloadSize());
        // Throws StreamReadError when the payload cannot be delivered whole.
        stream.Read(payload.data(), payload.size());
        if (exif && IsExifPayload(payload.data(), payload.size(), ExifIdentifier::Exact)) {
            segments.Exif = payload;
            FindOrientation(segments);
            segments.AdobeRgb = MarkedAdobeRgb(segments.Exif);
        } else if (segment->Marker == kMarkerApp2 && IsIccPayload(payload.data(), payload.size())) {
            segments.Icc.push_back(payload);
        }
    }
    return segments;
}

namespace {

bool StartsWith(const std::vector<uint8_t>& payload, std::string_view identifier)
{
    return payload.size() >= identifier.size() && std::equal(identifier.begin(), identifier.end(), payload.begin());
}

// The explicit lengths keep the trailing zero byte inside each view, so StartsWith also checks
// that byte; a view built from the literal alone would stop before it.
constexpr std::string_view kXmpIdentifier{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kExtendedXmpIdentifier{"http://ns.adobe.com/xmp/extension/\0", 35};
constexpr std::string_view kPhotoshopIdentifier{"Photoshop 3.0\0", 14};

}  // namespace

std::vector<DescribingSegment> ReadDescribingSegments(const uint8_t* data, std::size_t size)
{
    using Kind = DescribingSegment::Kind;
    MemoryByteStream stream(data, size);
    JpegSegmentWalker walker(stream, kCameraRules);
    std::vector<DescribingSegment> found;
    bool exif = false;
    bool xmp = false;
    std::vector<uint8_t> payload;
    while (const std::optional<JpegSegment> segment = walker.Next()) {
        const uint8_t marker = segment->Marker;
        if (marker != kMarkerApp1 && marker != kMarkerApp2 && marker != kMarkerApp13 && marker != kMarkerComment)
            continue;
        stream.AllowReadAhead(segment->End());
        payload.resize(segment->PayloadSize());
        stream.Read(payload.data(), payload.size());
        std::optional<Kind> kind;
        // The flags make only the first Exif and the first XMP segment count; a later one falls
        // through the other tests and is skipped.
        if (marker == kMarkerApp1 && !exif && IsExifPayload(payload.data(), payload.size(), ExifIdentifier::Exact)) {
            exif = true;
            kind = Kind::Exif;
        } else if (marker == kMarkerApp1 && !xmp && StartsWith(payload, kXmpIdentifier)) {
            xmp = true;
            kind = Kind::Xmp;
        } else if (marker == kMarkerApp1 && StartsWith(payload, kExtendedXmpIdentifier)) {
            kind = Kind::ExtendedXmp;
        } else if (marker == kMarkerApp2 && IsIccPayload(payload.data(), payload.size())) {
            kind = Kind::Icc;
        } else if (marker == kMarkerApp13 && StartsWith(payload, kPhotoshopIdentifier)) {
            kind = Kind::Iptc;
        } else if (marker == kMarkerComment) {
            kind = Kind::Comment;
        }
        if (!kind)
            continue;
        // A repeat is the same marker with the same whole payload; segments that differ in any
        // byte are all kept, in file order.
        const bool repeated = std::any_of(found.begin(), found.end(), [&](const DescribingSegment& earlier) {
            return earlier.Marker == marker && earlier.Data == payload;
        });
        if (!repeated)
            found.push_back({*kind, marker, payload});
    }
    return found;
}

CameraSegments ReadCameraSegments(const uint8_t* data, std::size_t size)
{
    MemoryByteStream stream(data, size);
    return ReadCameraSegments(stream);
}

void CameraSegments::SetPixelSize(uint32_t width, uint32_t height)
{
    // Exif no longer than its identifier holds no TIFF block to edit.
    if (Exif.size() <= kExifIdentifierSize)
        return;
    TiffBlock tiff(Exif.data() + kExifIdentifierSize, Exif.size() - kExifIdentifierSize);
    if (!tiff.ReadHeader(TiffMagic::Checked))
        return;
    const bool motorola = tiff.BigEndian();
    const auto put = [&](uint64_t directory, uint16_t tag, uint32_t value) {
        const std::optional<TiffEntry> entry = FindEntry(tiff, directory, tag);
        // Only a single value whose four bytes fit is rewritten; a SHORT is left unchanged when
        // the new value exceeds 16 bits, and any other type is left unchanged.
        if (!entry || entry->Count != 1 || !tiff.Fits(entry->ValueAt, 4))
            return;
        uint8_t* at = Exif.data() + kExifIdentifierSize + entry->ValueAt;
        int bytes = 0;
        if (entry->Type == kTiffTypeShort && value <= 0xFFFF)
            bytes = 2;
        else if (entry->Type == kTiffTypeLong)
            bytes = 4;
        for (int i = 0; i < bytes; ++i)
            at[motorola ? bytes - 1 - i : i] = static_cast<uint8_t>(value >> (8 * i));
    };
    const uint64_t ifd0 = tiff.FirstDirectory();
    put(ifd0, kImageWidthTag, width);
    put(ifd0, kImageLengthTag, height);
    // PixelXDimension and PixelYDimension are written only when IFD0 links to the EXIF
    // sub-directory.
    if (const std::optional<TiffEntry> exif = FindEntry(tiff, ifd0, kExifDirectoryTag)) {
        put(exif->Value, kPixelXDimensionTag, width);
        put(exif->Value, kPixelYDimensionTag, height);
    }
}

std::vector<uint8_t> CameraSegments::IccProfile() const
{
    if (Icc.empty())
        return {};
    // The byte after a piece's number gives the count of pieces; the first piece's count must
    // equal how many pieces were kept.
    const std::size_t count = Icc.front().size() >= kIccPieceHeader ? Icc.front()[kIccIdentifierSize + 1] : 0;
    if (count == 0 || Icc.size() != count)
        return {};
    // Every number from 1 to count once, each piece saying the same count.
    std::vector<const std::vector<uint8_t>*> inOrder(count, nullptr);
    for (const std::vector<uint8_t>& piece : Icc) {
        if (piece.size() < kIccPieceHeader || piece[kIccIdentifierSize + 1] != count)
            return {};
        const std::size_t number = piece[kIccIdentifierSize];
        if (number < 1 || number > count || inOrder[number - 1] != nullptr)
            return {};
        inOrder[number - 1] = &piece;
    }
    // Example: pieces numbered 2, 1, 3, each saying 3, are joined in the order 1, 2, 3, each
    // without its identifier and two header bytes.
    std::vector<uint8_t> profile;
    for (const std::vector<uint8_t>* piece : inOrder)
        profile.insert(profile.end(), piece->begin() + kIccPieceHeader, piece->end());
    return profile;
}

void CameraSegments::MarkUpright()
{
    // OrientationAt includes the identifier size, so a found entry never leaves it at 0.
    if (OrientationAt == 0)
        return;
    // The TIFF byte-order mark opens the block; its first byte 'M' means big-endian.
    const bool motorola = Exif[kExifIdentifierSize] == 'M';
    Exif[OrientationAt] = motorola ? 0 : 1;
    Exif[OrientationAt + 1] = motorola ? 1 : 0;
    Orientation = 1;
}

namespace {

// Writes a 16- or 32-bit value at offset of the TIFF block that starts at
// block, in the block's byte order; the caller checked that it fits.
void Put16(uint8_t* block, bool bigEndian, uint64_t offset, uint32_t value)
{
    uint8_t* p = block + offset;
    p[bigEndian ? 0 : 1] = static_cast<uint8_t>(value >> 8);
    p[bigEndian ? 1 : 0] = static_cast<uint8_t>(value);
}

void Put32(uint8_t* block, bool bigEndian, uint64_t offset, uint32_t value)
{
    // The high half goes first in big-endian order and two bytes in for little-endian: 0x00012345
    // little-endian is written as 45 23 01 00.
    Put16(block, bigEndian, offset + (bigEndian ? 0 : 2), value >> 16);
    Put16(block, bigEndian, offset + (bigEndian ? 2 : 0), value & 0xFFFF);
}

// The most data a JPEG segment holds: its 16-bit length counts itself.
constexpr std::size_t kMaxSegmentData = 65533;

constexpr uint16_t kThumbnailOffsetTag = 0x0201;
constexpr uint16_t kThumbnailLengthTag = 0x0202;

}  // namespace

CameraSegments::ThumbnailTurn CameraSegments::ReplaceThumbnail(const ThumbnailMaker& make)
{
    if (Exif.size() < kExifIdentifierSize)
        return ThumbnailTurn::None;
    TiffBlock tiff(Exif.data() + kExifIdentifierSize, Exif.size() - kExifIdentifierSize);
    if (!tiff.ReadHeader(TiffMagic::Checked))
        return ThumbnailTurn::None;
    const bool bigEndian = tiff.BigEndian();
    const uint64_t ifd0 = tiff.FirstDirectory();
    const std::optional<uint16_t> ifd0Count = tiff.EntryCount(ifd0);
    if (!ifd0Count)
        return ThumbnailTurn::None;
    // IFD0's link to IFD1, the thumbnail's directory.
    const uint64_t link = ifd0 + 2 + uint64_t{*ifd0Count} * kTiffEntrySize;
    const std::optional<uint32_t> ifd1 = tiff.Link(ifd0, *ifd0Count);
    // A zero link means no thumbnail directory: nothing changes and None is returned.
    if (!ifd1 || *ifd1 == 0)
        return ThumbnailTurn::None;
    // Zeroing IFD0's link cuts IFD1 and its thumbnail off while leaving their bytes in place;
    // every failure after this point goes through here rather than leaving the old thumbnail.
    const auto drop = [&] {
        Put32(Exif.data() + kExifIdentifierSize, bigEndian, link, 0);
        return ThumbnailTurn::Dropped;
    };
    const std::optional<uint16_t> count = tiff.EntryCount(*ifd1);
    if (!count)
        return drop();

    // Where IFD1's values stand: the thumbnail's offset and length (LONG),
    // and its width and height should the directory give them.
    uint64_t offsetAt = 0, lengthAt = 0, widthAt = 0, heightAt = 0;
    uint16_t widthType = 0, heightType = 0;
    for (uint32_t i = 0; i < *count; ++i) {
        const std::optional<TiffEntry> entry = tiff.Entry(*ifd1, i);
        if (!entry)
            return drop();
        const bool single = entry->Count == 1;
        const bool number = entry->Type == kTiffTypeShort || entry->Type == kTiffTypeLong;
        if (entry->Tag == kThumbnailOffsetTag && entry->Type == kTiffTypeLong && single)
            offsetAt = entry->ValueAt;
        else if (entry->Tag == kThumbnailLengthTag && entry->Type == kTiffTypeLong && single)
            lengthAt = entry->ValueAt;
        else if (entry->Tag == kImageWidthTag && number && single)
            widthAt = entry->ValueAt, widthType = entry->Type;
        else if (entry->Tag == kImageLengthTag && number && single)
            heightAt = entry->ValueAt, heightType = entry->Type;
    }
    // Zero stands for an entry not found; both offset and length are required.
    if (offsetAt == 0 || lengthAt == 0)
        return drop();
    const uint64_t offset = tiff.Get32(offsetAt);
    const uint64_t length = tiff.Get32(lengthAt);
    // The old thumbnail must lie inside the block before make reads it.
    if (length == 0 || !tiff.Fits(offset, length))
        return drop();

    // make gets a pointer into Exif, which stays valid only until Exif is resized below.
    const NewThumbnail made = make(Exif.data() + kExifIdentifierSize + offset, static_cast<std::size_t>(length));
    if (made.Jpeg.empty())
        return drop();
    // The old thumbnail at the block's end is replaced there; one elsewhere
    // is cleared and the new one follows the block, at an even offset.
    const uint64_t tiffSize = Exif.size() - kExifIdentifierSize;
    const bool atEnd = offset + length == tiffSize;
    // Example: a 5001-byte block whose thumbnail lies elsewhere takes the new one at 5002, after a
    // zero padding byte that the resize adds.
    const uint64_t newOffset = atEnd ? offset : tiffSize + (tiffSize & 1);
    // The whole APP1 payload must still fit in one segment, and the new offset and length in
    // 32-bit values.
    if (kExifIdentifierSize + newOffset + made.Jpeg.size() > kMaxSegmentData ||
        newOffset + made.Jpeg.size() > UINT32_MAX)
        return drop();
    if (!atEnd)
        std::fill_n(Exif.begin() + static_cast<std::ptrdiff_t>(kExifIdentifierSize + offset), length, uint8_t{0});
    // Truncates an old thumbnail that ended the block, or adds the padding byte.
    Exif.resize(kExifIdentifierSize + newOffset);
    Exif.insert(Exif.end(), made.Jpeg.begin(), made.Jpeg.end());
    uint8_t* block = Exif.data() + kExifIdentifierSize;
    Put32(block, bigEndian, offsetAt, static_cast<uint32_t>(newOffset));
    Put32(block, bigEndian, lengthAt, static_cast<uint32_t>(made.Jpeg.size()));
    for (const auto& [at, type, value] :
         {std::tuple{widthAt, widthType, made.Width}, std::tuple{heightAt, heightType, made.Height}}) {
        // Width and height are written only where IFD1 has them, in that entry's own type; a SHORT
        // takes the low 16 bits of the value.
        if (at == 0)
            continue;
        if (type == kTiffTypeShort)
            Put16(block, bigEndian, at, value);
        else
            Put32(block, bigEndian, at, value);
    }
    return ThumbnailTurn::Turned;
}
