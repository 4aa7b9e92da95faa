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
#include "tiff_directory.h"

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
    TiffBlock block(reinterpret_cast<const uint8_t*>(Buffer.data()), Buffer.size(), Extent);
    block.SetBigEndian(BigEndian);
    Walk(block, pos, base, limit, kind, 0);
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

// The entries of one directory of the walk, as the TIFF reader hands them
// over: each is looked at against the budget, formatted, written to the
// report, stored, and a link entry followed.
class TImageInfo::TDirectoryVisitor final : public TiffEntryVisitor {
public:
    TDirectoryVisitor(TImageInfo& info, const TiffBlock& block, int32_t base, int32_t limit, int32_t kind, int depth)
        : info_(info), block_(block), base_(base), limit_(limit), kind_(kind), depth_(depth)
    {}

    // Once the budget is spent every walk up the chain ends here too.
    bool Go() override { return info_.SpendEntry(); }

    bool VisitEntry(const TiffEntry& e) override
    {
        TImageInfo& info = info_;
        const uint16_t tag = e.Tag;
        const uint16_t format = e.Type;
        const auto items = static_cast<int32_t>(e.Count);
        const int32_t size = MulWrap(items, ItemSize(format));
        if (size == 0)
            return true;
        // Block offset x is position x + 1; the block lies inside Buffer, so
        // the value field's position fits in 32 bits.
        const auto fieldPos = static_cast<int32_t>(e.ValueAt + 1);
        const int32_t valuePos = size <= 4 ? fieldPos : AddWrap(base_, static_cast<int32_t>(e.Value));
        const std::string_view data = info.ExifData();
        // The budget is asked before the bytes are copied.
        if (!info.SpendDecoding(LengthAt(data, valuePos, size, info.Extent)))
            return false;
        std::string raw = BytesAt(data, valuePos, size, info.Extent);

        const TTagRow* row = &kNoRow;
        std::string text;
        if (Formats(info.DecodeMode)) {
            row = &LookupTagEntry(tag, kind_);
            text = ExifValueText(*row, tag, format, raw, info.BigEndian);
            if (kind_ != kDirThumbnail && DecodesText(info.DecodeMode)) {
                info.ReportText += "\r\n";
                info.ReportText += row->Description;
                info.ReportText += NameValueSeparator;
                info.ReportText += text;
            }
        }

        switch (tag) {
        case kTagImageWidth:
        case kTagExifImageWidth: info.Width = RoundToInt32(NumericValue(raw, format, info.BigEndian)); break;
        case kTagImageLength:
        case kTagExifImageLength: info.Height = RoundToInt32(NumericValue(raw, format, info.BigEndian)); break;
        case kTagMake: info.CameraMake = text.substr(0, 32); break;
        case kTagModel: info.CameraModel = text.substr(0, 40); break;
        case kTagDateTime:
        case kTagDateTimeOriginal: info.PhotoDate = text.substr(0, 20); break;
        case kTagExifVersion: info.ExifVersion = raw.substr(0, 6); break;
        case kTagFlash: info.FlashValue = RoundToInt32(NumericValue(raw, format, info.BigEndian)); break;
        case kTagSubIfds:
        case kTagExifOffset:
        case kTagInteropOffset: info.FollowLink(block_, valuePos, base_, limit_, kDirImage, depth_); break;
        case kTagGpsInfo: info.FollowLink(block_, valuePos, base_, limit_, kDirGps, depth_); break;
        case kTagMakerNote: {
            info.MakerNoteBytes = raw;
            info.MakerNotePosition = valuePos;
            TmsInfo reader(info.FromTiff, &info);
            info.MakerNoteDecoded = reader.ReadMakerNote(&info);
            break;
        }
        default: break;
        }

        // AddTag drops rows without an id, so only those are copied.
        if (DecodesTags(info.DecodeMode) && row->Tag != 0) {
            try {
                TTagEntry entry(*row);
                entry.Value = std::move(text);
                entry.ByteCount = static_cast<uint32_t>(raw.size());
                entry.RawValue = std::move(raw);
                entry.Position = static_cast<uint32_t>(valuePos);
                entry.Format = format;
                if (kind_ == kDirThumbnail)
                    info.AddThumbTag(std::move(entry));
                else
                    info.AddTag(std::move(entry));
            } catch (const std::exception&) {
                // The entry is lost; the walk goes on.
            }
        }
        return true;
    }

private:
    TImageInfo& info_;
    const TiffBlock& block_;
    int32_t base_;
    int32_t limit_;
    int32_t kind_;
    int depth_;
};

// A directory: a 16-bit count N, N entries of 12 bytes (tag, type, item
// count, value or value offset), then the 32-bit offset of the next one.
// A read outside the block throws DecodeFailure.
void TImageInfo::Walk(const TiffBlock& block, int32_t pos, int32_t base, int32_t limit, int32_t kind, int depth)
{
    walked_.insert(std::upper_bound(walked_.begin(), walked_.end(), pos), pos);
    const uint64_t directory = static_cast<uint64_t>(pos) - 1;  // used only for pos >= 1
    const std::optional<uint16_t> counted = pos >= 1 ? block.EntryCount(directory) : std::nullopt;
    if (!counted)
        ThrowReadOutside(pos);
    const int32_t count = *counted;
    // The count lies inside the block, which lies inside Buffer, so pos and
    // pos + 2 + 12 * count (at most 786422 past it) cannot overflow.
    if (2 + 12 * count > limit) {
        if (Parent)
            Parent->ErrorText = "Illegally sized directory";
        return;
    }
    if (kind == kDirImage && ThumbStart == 0 && !FromTiff) {
        const std::optional<uint32_t> link = block.Link(directory, *counted);
        if (!link)
            ThrowReadOutside(pos + 2 + 12 * count);
        ThumbStart = static_cast<int32_t>(*link);
        ThumbLength = SubWrap(limit, ThumbStart);
    }
    TDirectoryVisitor visitor(*this, block, base, limit, kind, depth);
    const TiffEntriesWalk walk = block.VisitEntries(directory, *counted, visitor);
    if (walk.End == TiffEntriesEnd::Outside)
        ThrowReadOutside(static_cast<int64_t>(walk.OutsideAt) + 1);
}

// A link entry: the offset of another directory, read at valuePos. A failure
// anywhere below it ends only the linked walk. Directories already walked in
// this walk and links deeper than kMaxDirectoryDepth are not followed, so a
// link back up the chain cannot loop.
void TImageInfo::FollowLink(const TiffBlock& block, int32_t valuePos, int32_t base, int32_t limit, int32_t kind,
                            int depth)
{
    try {
        if (valuePos < 1 || !block.Fits(static_cast<uint64_t>(valuePos) - 1, 4))
            return;
        const int32_t target = AddWrap(base, static_cast<int32_t>(block.Get32(static_cast<uint64_t>(valuePos) - 1)));
        if (depth + 1 > kMaxDirectoryDepth || std::binary_search(walked_.begin(), walked_.end(), target))
            return;
        Walk(block, target, base, limit, kind, depth + 1);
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
