// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera_segments.h"

#include "jpeg_segments.h"
#include "tiff_directory.h"

namespace {

constexpr uint16_t OrientationTag = 0x0112;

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

}  // namespace

CameraSegments ReadCameraSegments(const uint8_t* data, std::size_t size)
{
    CameraSegments segments;
    MemoryByteStream stream(data, size);
    JpegSegmentWalker walker(stream, CameraRules);
    while (const std::optional<JpegSegment> segment = walker.Next()) {
        const uint8_t* payload = data + segment->PayloadAt();
        const std::size_t payloadSize = segment->PayloadSize();
        if (segment->Marker == MarkerApp1 && segments.Exif.empty() &&
            IsExifPayload(payload, payloadSize, ExifIdentifier::Exact)) {
            segments.Exif.assign(payload, payload + payloadSize);
            FindOrientation(segments);
        } else if (segment->Marker == MarkerApp2 && IsIccPayload(payload, payloadSize)) {
            segments.Icc.emplace_back(payload, payload + payloadSize);
        }
    }
    return segments;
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
