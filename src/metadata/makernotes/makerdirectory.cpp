// SPDX-License-Identifier: GPL-3.0-or-later
// The walk over one maker directory: a 16-bit entry count and 12-byte
// entries (tag id, format code, item count, value or value offset), read in
// the maker's byte order from the maker-note bytes through the TIFF reader.
// No link to a further directory is followed.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "exif/ascii.h"
#include "exif/formatting.h"
#include "exif/imageinfo.h"
#include "exif/imgdata.h"
#include "makernotes/msinfo.h"
#include "tiff_directory.h"

namespace {

std::string Quoted(const std::string& bytes)
{
    return '"' + bytes + '"';
}

// The number text of a value; the quoted bytes when it cannot be made.
std::string NumberText(const std::string& raw, uint16_t format, const TTagRow& row, bool allItems, bool bigEndian)
{
    try {
        return FormatNumbers(raw, format, row.CodeList, {}, allItems, bigEndian);
    } catch (const DecodeFailure&) {
        return Quoted(raw);
    }
}

bool IsSkipRow(const TTagRow& row)
{
    return EqualIgnoringAsciiCase(row.Description, "SKIP");
}

}  // namespace

// The entries of a maker directory as the TIFF reader hands them over.
class TImageInfo::TMakerVisitor final : public TiffEntryVisitor {
public:
    TMakerVisitor(TImageInfo& info, std::string_view note, bool bigEndian, const TMakerTable& table,
                  const TMakerLayout& layout)
        : info_(info), note_(note), bigEndian_(bigEndian), table_(table), layout_(layout)
    {}

    // The maker note spends from the budget of the walk it is part of.
    bool Go() override { return info_.SpendEntry(); }

    bool VisitEntry(const TiffEntry& e) override
    {
        TImageInfo& info = info_;
        const uint16_t tag = e.Tag;
        const uint16_t format = e.Type;
        // A 32-bit product that wraps, compared as signed.
        const auto size = static_cast<int32_t>(e.Count * static_cast<uint32_t>(ItemSize(format)));

        // Values are only taken for entries that will be stored: reading
        // them cannot fail, so skipped entries need not copy them.
        const TTagRow* row = table_.Find(tag);
        if (row == nullptr || IsSkipRow(*row))
            return true;
        if (!DecodesTags(info.DecodeMode))
            return true;

        // Where the value lies: in the entry, in the note or elsewhere in
        // the EXIF data. Maker-note byte b is note position b + 1 and
        // EXIF-data position MakerNotePosition + b. The budget is asked
        // before the bytes are copied.
        std::string_view from = note_;
        std::size_t extent = 0;
        auto pos = static_cast<int64_t>(e.ValueAt) + 1;
        if (size > 4) {
            const int64_t offset = e.Value;
            const int64_t notePosition = info.MakerNotePosition;
            switch (layout_.OffsetBase) {
            case TOffsetBase::TiffHeader: pos = ExifDataBase(info.FromTiff) + offset; break;
            case TOffsetBase::NoteByte10: pos = notePosition + 10 + offset; break;
            case TOffsetBase::NoteByte0: pos = notePosition + offset; break;
            }
            from = info.Buffer;
            extent = info.Extent;
        }
        if (!info.SpendDecoding(LengthAt(from, pos, size, extent)))
            return false;
        std::string raw = BytesAt(from, pos, size, extent);

        std::string value;
        const bool numbers = format != kFieldAscii && format != kFieldUndefined;
        if (format == kFieldAscii)
            value = Quoted(raw.substr(0, raw.find('\0')));
        else if (format == kFieldUndefined)
            value = Quoted(raw);
        else
            value = NumberText(raw, format, *row, false, bigEndian_);

        // The settings a formatter finds come before the entry's own tag. A
        // formatter that fails loses its settings only.
        if (row->ItemsFormatter != nullptr) {
            try {
                const TTextItems items =
                    row->ItemsFormatter(numbers ? NumberText(raw, format, *row, true, bigEndian_) : value);
                for (const TTextItem& item : items)
                    info.AddTextTag(item.Name, item.Value, kFieldAscii);
            } catch (const std::exception&) {
                // The entry itself is still stored below.
            }
        }

        TTagEntry tagEntry(*row);
        tagEntry.Group = kGroupMakerNote;
        tagEntry.Format = format;
        tagEntry.Value = std::move(value);
        tagEntry.RawValue = std::move(raw);
        try {
            info.AddTag(tagEntry);
        } catch (const std::exception&) {
            // A tag that cannot be stored is lost; the walk goes on.
        }
        return true;
    }

private:
    TImageInfo& info_;
    std::string_view note_;
    bool bigEndian_;
    const TMakerTable& table_;
    const TMakerLayout& layout_;
};

void TImageInfo::DecodeMakerDirectory(const std::string& noteBytes, const TMakerTable& table,
                                      const TMakerLayout& layout)
{
    // The note is read on its own, in the maker's byte order; a read outside
    // it ends the walk with the position (counted from 1) it failed at.
    TiffBlock note(reinterpret_cast<const uint8_t*>(noteBytes.data()), noteBytes.size());
    note.SetBigEndian(layout.LittleEndian ? false : BigEndian);
    const auto directory = static_cast<uint64_t>(layout.DirectoryStart);
    try {
        const std::optional<uint16_t> count = note.EntryCount(directory);
        if (!count)
            ThrowReadOutside(static_cast<int64_t>(directory) + 1);
        TMakerVisitor visitor(*this, noteBytes, note.BigEndian(), table, layout);
        const TiffEntriesWalk walk = note.VisitEntries(directory, *count, visitor);
        if (walk.End == TiffEntriesEnd::Outside)
            ThrowReadOutside(static_cast<int64_t>(walk.OutsideAt) + 1);
    } catch (const DecodeFailure& failure) {
        if (Parent != nullptr)
            Parent->ErrorText = "Error Detected = " + std::string(failure.what());
    }
}
