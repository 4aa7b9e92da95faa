// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_rating.h"

#include <sys/stat.h>

#include <cstring>
#include <optional>

#include "bytestream.h"
#include "file_bytes.h"
#include "jpeg_segments.h"
#include "tiff_directory.h"
#include "xmp_packet.h"

namespace {

constexpr uint16_t kTagRating = 0x4746;
constexpr char kXmpIdentifier[] = "http://ns.adobe.com/xap/1.0/";  // and its zero byte
// sizeof counts the array's terminating zero, so a match needs that zero byte right after the
// identifier, and the packet taken out starts past it.
constexpr std::size_t kXmpIdentifierSize = sizeof(kXmpIdentifier);

bool IsXmpPayload(const uint8_t* payload, std::size_t size)
{
    return size >= kXmpIdentifierSize && std::memcmp(payload, kXmpIdentifier, kXmpIdentifierSize) == 0;
}

// Rating (a SHORT) of IFD0 in an EXIF payload (identifier included).
std::optional<int> ExifRating(const std::vector<uint8_t>& exif)
{
    if (exif.size() <= kExifIdentifierSize)
        return std::nullopt;
    TiffBlock tiff(exif.data() + kExifIdentifierSize, exif.size() - kExifIdentifierSize);
    if (!tiff.ReadHeader(TiffMagic::Checked))
        return std::nullopt;
    const uint32_t directory = tiff.FirstDirectory();
    const std::optional<uint16_t> count = tiff.EntryCount(directory);
    // With no readable entry count the loop never runs, and the first entry that cannot be read
    // ends the search with nothing.
    for (uint32_t i = 0; count && i < *count; ++i) {
        const std::optional<TiffEntry> entry = tiff.Entry(directory, i);
        if (!entry)
            break;
        // Only a single SHORT counts. The first such entry decides: a stored 6 or more gives
        // nothing, and later entries are not looked at.
        if (entry->Tag == kTagRating && entry->Type == kTiffTypeShort && entry->Count == 1) {
            const int value = entry->ShortValue(tiff.BigEndian());
            return value <= 5 ? std::optional<int>(value) : std::nullopt;
        }
    }
    return std::nullopt;
}

// One walk of the segments before the picture data; the first EXIF and the
// first XMP segment count.
JpegRatingSegments Walk(ByteStream& stream)
{
    JpegRatingSegments found;
    JpegSegmentWalker walker(stream, JpegWalkRules{});
    bool exifSeen = false;
    while (const std::optional<JpegSegment> segment = walker.Next()) {
        // APP1 segments are the only ones read. Once the EXIF segment is read and a non-empty XMP
        // packet is found, every further APP1 is passed over too, but the walk still runs on to
        // the picture data.
        if (segment->Marker != kMarkerApp1 || (exifSeen && !found.Xmp.empty()))
            continue;
        std::vector<uint8_t> payload(segment->PayloadSize());
        stream.AllowReadAhead(segment->End());
        stream.Read(payload.data(), payload.size());
        if (!exifSeen && IsExifPayload(payload.data(), payload.size(), ExifIdentifier::Exact)) {
            exifSeen = true;
            found.ExifRating = ExifRating(payload);
        } else if (found.Xmp.empty() && IsXmpPayload(payload.data(), payload.size())) {
            // The packet is the payload past the identifier and its zero byte: a payload 100 bytes
            // longer than kXmpIdentifierSize gives a 100-byte packet.
            found.Xmp.assign(reinterpret_cast<const char*>(payload.data()) + kXmpIdentifierSize,
                             payload.size() - kXmpIdentifierSize);
        }
    }
    return found;
}

std::string StemOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes: "a.b.jpg" gives "a.b". A name with no dot, or whose only dot
    // leads, as in ".hidden", stays whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

const char* RatingSourceName(RatingSource source)
{
    switch (source) {
    case RatingSource::Sidecar: return "sidecar";
    case RatingSource::PictureXmp: return "xmp";
    case RatingSource::Exif: return "exif";
    case RatingSource::None: break;
    }
    return "";
}

JpegRatingSegments ReadJpegRatingSegments(const uint8_t* data, std::size_t size)
{
    MemoryByteStream stream(data, size);
    try {
        return Walk(stream);
    } catch (const StreamReadError&) {
        return {};
    }
}

JpegRatingSegments ReadJpegRatingSegments(const std::string& path)
{
    try {
        FileByteStream stream(path);
        return Walk(stream);
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<std::string> SidecarCandidates(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // The folder keeps its trailing slash so the stem can be appended directly; a path without a
    // slash gives an empty folder and the bare name.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::vector<std::string> candidates{path + ".xmp", path + ".XMP"};
    const std::string stem = StemOf(name);
    // For "/p/IMG_1.CR3" this adds "/p/IMG_1.xmp" and "/p/IMG_1.XMP"; a name without an extension
    // would only repeat the first pair.
    if (stem != name) {
        candidates.push_back(folder + stem + ".xmp");
        candidates.push_back(folder + stem + ".XMP");
    }
    return candidates;
}

PictureRating ReadPictureRating(const std::string& path)
{
    PictureRating rating;
    // Every existing candidate is read even after a rating is found: the rating comes from the
    // first sidecar that has one, the label from the first that has one, which need not be the
    // same file.
    for (const std::string& candidate : SidecarCandidates(path)) {
        if (!IsRegularFile(candidate))
            continue;
        try {
            const std::vector<uint8_t> bytes = ReadFileBytes(candidate, kMaxSidecarBytes);
            const XmpRatingFound found = ReadXmpRating({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
            if (rating.Label.empty())
                rating.Label = found.Label;
            if (found.Rating && !rating.Rating) {
                rating.Rating = found.Rating;
                rating.Source = RatingSource::Sidecar;
            }
        } catch (const std::exception&) {
            // Not XMP, or not readable: the next place is asked.
        }
    }
    // The picture is walked even when a sidecar gave the rating, since its packet may still supply
    // the label.
    const JpegRatingSegments segments = ReadJpegRatingSegments(path);
    if (!segments.Xmp.empty()) {
        try {
            const XmpRatingFound found = ReadXmpRating(segments.Xmp);
            if (rating.Label.empty())
                rating.Label = found.Label;
            if (found.Rating && !rating.Rating) {
                rating.Rating = found.Rating;
                rating.Source = RatingSource::PictureXmp;
            }
        } catch (const std::exception&) {
        }
    }
    // EXIF counts only when neither XMP source gave a rating; a stored 0 is taken too, with Exif
    // as its source.
    if (!rating.Rating && segments.ExifRating) {
        rating.Rating = segments.ExifRating;
        rating.Source = RatingSource::Exif;
    }
    return rating;
}

std::optional<int> NumberFromRating(const PictureRating& rating, const RatingMapping& mapping)
{
    // An unrated 0 gives nothing, as NumberOf maps only 1 to 5 and -1.
    return rating.Rating ? mapping.NumberOf(*rating.Rating) : std::nullopt;
}
