// SPDX-License-Identifier: GPL-3.0-or-later
#include "exif/imageinfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <utility>

#include "exif/formatting.h"
#include "exif/imgdata.h"
#include "exif/numbers.h"
#include "makernotes/msinfo.h"

namespace {

// Tag ids that the walk treats specially.
constexpr uint16_t kTagImageWidth = 0x0100;
constexpr uint16_t kTagImageLength = 0x0101;
constexpr uint16_t kTagMake = 0x010F;
constexpr uint16_t kTagModel = 0x0110;
constexpr uint16_t kTagDateTime = 0x0132;
constexpr uint16_t kTagSubIfds = 0x014A;
constexpr uint16_t kTagExifOffset = 0x8769;
constexpr uint16_t kTagGpsInfo = 0x8825;
constexpr uint16_t kTagExifVersion = 0x9000;
constexpr uint16_t kTagDateTimeOriginal = 0x9003;
constexpr uint16_t kTagFlash = 0x9209;
constexpr uint16_t kTagMakerNote = 0x927C;
constexpr uint16_t kTagExifImageWidth = 0xA002;
constexpr uint16_t kTagExifImageLength = 0xA003;
constexpr uint16_t kTagInteropOffset = 0xA005;

// The row of an entry whose tag is not looked up (no id: never stored).
constexpr TTagRow kNoRow{};

// The diagonal of a 36 x 24 mm frame.
constexpr double kFilmDiagonal35mm = 43.26661531;

bool Formats(int32_t mode)
{
    // The tag-only mode looks rows up and formats values as well, so that
    // what it stores is named; it only leaves out the report lines.
    return DecodesText(mode) || DecodesTags(mode);
}

}  // namespace

TImageInfo::TImageInfo(TimgData* parent, int32_t decodeMode) : Parent(parent), DecodeMode(decodeMode) {}

std::string_view TImageInfo::ExifData() const
{
    if (Parent && Parent->ExifSection)
        return Parent->ExifSection->Data;
    return Buffer;
}

bool TImageInfo::HasThumbnail() const
{
    return ThumbStart > 21 && ThumbLength > 256;
}

void TImageInfo::DecodeDirectory(int32_t pos, int32_t base, int32_t limit, int32_t kind)
{
    walked_.clear();
    entriesSpent_ = 0;
    decodedSpent_ = 0;
    valueBytesLeft_ = kMaxValueBytesPerDataByte * static_cast<int64_t>(ExifData().size());
    tagsBeforeWalk_ = TagCount + ThumbTagCount;
    stopped_ = false;
    walkKind_ = kind;
    WalkStopLine.clear();
    Walk(pos, base, limit, kind, 0);
}

void TImageInfo::StopWalk(const std::string& budget)
{
    stopped_ = true;
    WalkStopLine = "Walk stopped: " + budget + " reached";
    // The line stands where the walk stopped, among the report lines of the
    // walks that write them.
    if (walkKind_ != kDirThumbnail && DecodesText(DecodeMode)) {
        ReportText += "\r\n";
        ReportText += WalkStopLine;
    }
}

bool TImageInfo::SpendEntry()
{
    if (stopped_)
        return false;
    if (entriesSpent_ >= kMaxEntriesPerWalk) {
        StopWalk("budget of " + std::to_string(kMaxEntriesPerWalk) + " entries looked at");
        return false;
    }
    ++entriesSpent_;
    return true;
}

bool TImageInfo::SpendDecoding(std::size_t valueBytes)
{
    if (stopped_)
        return false;
    if (decodedSpent_ >= kMaxDecodedPerWalk || TagCount + ThumbTagCount - tagsBeforeWalk_ >= kMaxDecodedPerWalk) {
        StopWalk("budget of " + std::to_string(kMaxDecodedPerWalk) + " decoded entries");
        return false;
    }
    // valueBytes is at most the size of the EXIF data, far below 2^63.
    if (static_cast<int64_t>(valueBytes) > valueBytesLeft_) {
        StopWalk("budget of value bytes (" + std::to_string(kMaxValueBytesPerDataByte) + " times the data)");
        return false;
    }
    ++decodedSpent_;
    valueBytesLeft_ -= static_cast<int64_t>(valueBytes);
    return true;
}

void TImageInfo::DecodeThumbnailDirectory()
{
    DecodeDirectory(AddWrap(ThumbStart, kJpegTiffBase), kJpegTiffBase, AddWrap(ThumbLength, -3), kDirThumbnail);
}

// A directory: a 16-bit count N, N entries of 12 bytes (tag, type, item
// count, value or value offset), then the 32-bit offset of the next one.
void TImageInfo::Walk(int32_t pos, int32_t base, int32_t limit, int32_t kind, int depth)
{
    walked_.insert(std::upper_bound(walked_.begin(), walked_.end(), pos), pos);
    const int32_t count = Get16(pos);
    // Get16 succeeded, so pos lies inside Buffer and pos + 2 + 12 * count
    // (at most 786422 past it) cannot overflow.
    if (2 + 12 * count > limit) {
        if (Parent)
            Parent->ErrorText = "Illegally sized directory";
        return;
    }
    if (kind == kDirImage && ThumbStart == 0 && !FromTiff) {
        const int32_t link = Get32(pos + 2 + 12 * count);
        ThumbStart = link;
        ThumbLength = SubWrap(limit, link);
    }
    const std::string_view data = ExifData();
    for (int32_t i = 0; i < count; ++i) {
        // Once the budget is spent every walk up the chain ends here too.
        if (!SpendEntry())
            return;
        const int32_t entry = pos + 2 + 12 * i;
        const uint16_t tag = Get16(entry);
        const uint16_t format = Get16(entry + 2);
        const int32_t items = Get32(entry + 4);
        const int32_t size = MulWrap(items, ItemSize(format));
        if (size == 0)
            continue;
        const int32_t valuePos = size <= 4 ? entry + 8 : AddWrap(base, Get32(entry + 8));
        // The budget is asked before the bytes are copied.
        if (!SpendDecoding(LengthAt(data, valuePos, size, Extent)))
            return;
        std::string raw = BytesAt(data, valuePos, size, Extent);

        const TTagRow* row = &kNoRow;
        std::string text;
        if (Formats(DecodeMode)) {
            row = &LookupTagEntry(tag, kind);
            text = ExifValueText(*row, tag, format, raw, BigEndian);
            if (kind != kDirThumbnail && DecodesText(DecodeMode)) {
                ReportText += "\r\n";
                ReportText += row->Description;
                ReportText += NameValueSeparator;
                ReportText += text;
            }
        }

        switch (tag) {
        case kTagImageWidth:
        case kTagExifImageWidth: Width = RoundToInt32(NumericValue(raw, format, BigEndian)); break;
        case kTagImageLength:
        case kTagExifImageLength: Height = RoundToInt32(NumericValue(raw, format, BigEndian)); break;
        case kTagMake: CameraMake = text.substr(0, 32); break;
        case kTagModel: CameraModel = text.substr(0, 40); break;
        case kTagDateTime:
        case kTagDateTimeOriginal: PhotoDate = text.substr(0, 20); break;
        case kTagExifVersion: ExifVersion = raw.substr(0, 6); break;
        case kTagFlash: FlashValue = RoundToInt32(NumericValue(raw, format, BigEndian)); break;
        case kTagSubIfds:
        case kTagExifOffset:
        case kTagInteropOffset: FollowLink(valuePos, base, limit, kDirImage, depth); break;
        case kTagGpsInfo: FollowLink(valuePos, base, limit, kDirGps, depth); break;
        case kTagMakerNote: {
            MakerNoteBytes = raw;
            MakerNotePosition = valuePos;
            TmsInfo reader(FromTiff, this);
            MakerNoteDecoded = reader.ReadMakerNote(this);
            break;
        }
        default: break;
        }

        // AddTag drops rows without an id, so only those are copied.
        if (DecodesTags(DecodeMode) && row->Tag != 0) {
            try {
                TTagEntry entry(*row);
                entry.Value = std::move(text);
                entry.ByteCount = static_cast<uint32_t>(raw.size());
                entry.RawValue = std::move(raw);
                entry.Position = static_cast<uint32_t>(valuePos);
                entry.Format = format;
                if (kind == kDirThumbnail)
                    AddThumbTag(std::move(entry));
                else
                    AddTag(std::move(entry));
            } catch (const std::exception&) {
                // The entry is lost; the walk goes on.
            }
        }
    }
}

// A link entry: the offset of another directory, read at valuePos. A failure
// anywhere below it ends only the linked walk. Directories already walked in
// this walk and links deeper than kMaxDirectoryDepth are not followed, so a
// link back up the chain cannot loop.
void TImageInfo::FollowLink(int32_t valuePos, int32_t base, int32_t limit, int32_t kind, int depth)
{
    try {
        const int32_t target = AddWrap(base, Get32(valuePos));
        if (depth + 1 > kMaxDirectoryDepth || std::binary_search(walked_.begin(), walked_.end(), target))
            return;
        Walk(target, base, limit, kind, depth + 1);
    } catch (const std::exception&) {
        // What the linked walk stored so far stays.
    }
}

void TImageInfo::Derive35mmFocalLength()
{
    if (TagIndex("FocalLengthin35mmFilm") >= 0)
        return;
    int32_t unit = TagInteger("FocalPlaneResolutionUnit");
    if (unit <= 0)
        unit = TagInteger("ResolutionUnit");
    const double mmPerUnit = unit == 2 ? 25.4 : unit == 3 ? 10.0 : 0.0;
    const double focal = TagNumber("FocalLength");
    if (mmPerUnit == 0 || focal == 0)
        return;
    const int32_t xr = TagInteger("FocalPlaneXResolution");
    const double w = xr > 0 ? Width * mmPerUnit / xr : 0;
    const int32_t yr = TagInteger("FocalPlaneYResolution");
    const double h = yr > 0 ? Height * mmPerUnit / yr : 0;
    if (!(w * h > 0))
        return;
    const double f35 = focal * kFilmDiagonal35mm / std::sqrt(w * w + h * h);

    const int row = FindTableRowByName("FocalLengthIn35mmFilm");
    if (row < 0)
        return;
    TTagEntry entry(ExifTagTable[row]);
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%5.2f", f35);
    entry.Value.assign(text, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof text) - 1)));
    entry.RawValue.clear();
    entry.FormatString = "%s mm";
    entry.Format = kFieldSRational;
    ReportText += "\r\n";
    ReportText += entry.Description;
    ReportText += NameValueSeparator;
    ReportText += entry.Value;
    AddTag(std::move(entry));
}
