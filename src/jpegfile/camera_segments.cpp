// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera_segments.h"

#include "jpeg_segments.h"
#include "tiff_directory.h"

namespace {

constexpr uint16_t OrientationTag = 0x0112;
constexpr uint16_t ExifDirectoryTag = 0x8769;
constexpr uint16_t ColorSpaceTag = 0xA001;
constexpr uint16_t InteroperabilityDirectoryTag = 0xA005;
constexpr uint16_t InteroperabilityIndexTag = 0x0001;
constexpr uint16_t ColorSpaceUncalibrated = 0xFFFF;
constexpr uint16_t AsciiType = 2;

// The rules of a decoder: stray and fill bytes between segments are passed
// over, and a segment that does not fit ends the walk.
constexpr JpegWalkRules CameraRules{MarkerPrefix::Resync, MarkerLengths::Standard, CutShortSegments::EndWalk};

// Finds the Orientation entry of the first image directory, a single SHORT
// held in the entry itself.
void FindOrientation(CameraSegments& segments)
{
    TiffBlock tiff(segments.Exif.data() + ExifIdentifierSize, segments.Exif.size() - ExifIdentifierSize);
    if (!tiff.ReadHeader(TiffMagic::Checked))
        return;
    const uint64_t directory = tiff.FirstDirectory();
    const std::optional<uint16_t> count = tiff.EntryCount(directory);
    if (!count)
        return;
    for (uint32_t i = 0; i < *count; ++i) {
        const std::optional<TiffEntry> entry = tiff.Entry(directory, i);
        if (!entry)
            return;
        if (entry->Tag != OrientationTag)
            continue;
        if (entry->Type != TiffTypeShort || entry->Count != 1)
            return;
        const uint32_t value = entry->ShortValue(tiff.BigEndian());
        segments.OrientationAt = ExifIdentifierSize + entry->ValueAt;
        segments.Orientation = value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        return;
    }
}

// The entry with the tag in the directory at offset; nothing when there is
// none or the directory does not fit.
std::optional<TiffEntry> FindEntry(const TiffBlock& tiff, uint64_t directory, uint16_t tag)
{
    const std::optional<uint16_t> count = tiff.EntryCount(directory);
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
    TiffBlock tiff(exif.data() + ExifIdentifierSize, exif.size() - ExifIdentifierSize);
    if (!tiff.ReadHeader(TiffMagic::Checked))
        return false;
    const std::optional<TiffEntry> exifDirectory = FindEntry(tiff, tiff.FirstDirectory(), ExifDirectoryTag);
    if (!exifDirectory)
        return false;
    const std::optional<TiffEntry> colorSpace = FindEntry(tiff, exifDirectory->Value, ColorSpaceTag);
    if (!colorSpace || colorSpace->Type != TiffTypeShort ||
        colorSpace->ShortValue(tiff.BigEndian()) != ColorSpaceUncalibrated)
        return false;
    const std::optional<TiffEntry> interop = FindEntry(tiff, exifDirectory->Value, InteroperabilityDirectoryTag);
    if (!interop)
        return false;
    const std::optional<TiffEntry> index = FindEntry(tiff, interop->Value, InteroperabilityIndexTag);
    // Four bytes or fewer stand in the value field itself.
    if (!index || index->Type != AsciiType || index->Count < 3 || index->Count > 4)
        return false;
    return tiff.Fits(index->ValueAt, 3) && exif[ExifIdentifierSize + index->ValueAt] == 'R' &&
           exif[ExifIdentifierSize + index->ValueAt + 1] == '0' && exif[ExifIdentifierSize + index->ValueAt + 2] == '3';
}

// An ICC piece: the identifier, its number (from 1), the count of pieces.
constexpr std::size_t IccPieceHeader = IccIdentifierSize + 2;

}  // namespace

CameraSegments ReadCameraSegments(ByteStream& stream)
{
    CameraSegments segments;
    JpegSegmentWalker walker(stream, CameraRules);
    std::vector<uint8_t> payload;
    while (const std::optional<JpegSegment> segment = walker.Next()) {
        const bool exif = segment->Marker == MarkerApp1 && segments.Exif.empty();
        if (!exif && segment->Marker != MarkerApp2)
            continue;
        stream.AllowReadAhead(segment->End());
        payload.resize(segment->PayloadSize());
        stream.Read(payload.data(), payload.size());
        if (exif && IsExifPayload(payload.data(), payload.size(), ExifIdentifier::Exact)) {
            segments.Exif = payload;
            FindOrientation(segments);
            segments.AdobeRgb = MarkedAdobeRgb(segments.Exif);
        } else if (segment->Marker == MarkerApp2 && IsIccPayload(payload.data(), payload.size())) {
            segments.Icc.push_back(payload);
        }
    }
    return segments;
}

CameraSegments ReadCameraSegments(const uint8_t* data, std::size_t size)
{
    MemoryByteStream stream(data, size);
    return ReadCameraSegments(stream);
}

std::vector<uint8_t> CameraSegments::IccProfile() const
{
    if (Icc.empty())
        return {};
    const std::size_t count = Icc.front().size() >= IccPieceHeader ? Icc.front()[IccIdentifierSize + 1] : 0;
    if (count == 0 || Icc.size() != count)
        return {};
    // Every number from 1 to count once, each piece saying the same count.
    std::vector<const std::vector<uint8_t>*> inOrder(count, nullptr);
    for (const std::vector<uint8_t>& piece : Icc) {
        if (piece.size() < IccPieceHeader || piece[IccIdentifierSize + 1] != count)
            return {};
        const std::size_t number = piece[IccIdentifierSize];
        if (number < 1 || number > count || inOrder[number - 1] != nullptr)
            return {};
        inOrder[number - 1] = &piece;
    }
    std::vector<uint8_t> profile;
    for (const std::vector<uint8_t>* piece : inOrder)
        profile.insert(profile.end(), piece->begin() + IccPieceHeader, piece->end());
    return profile;
}

void CameraSegments::MarkUpright()
{
    if (OrientationAt == 0)
        return;
    const bool motorola = Exif[ExifIdentifierSize] == 'M';
    Exif[OrientationAt] = motorola ? 0 : 1;
    Exif[OrientationAt + 1] = motorola ? 1 : 0;
    Orientation = 1;
}
