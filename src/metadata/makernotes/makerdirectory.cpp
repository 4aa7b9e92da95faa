// SPDX-License-Identifier: GPL-3.0-or-later
// The walk over one maker directory: a 16-bit entry count and 12-byte
// entries (tag id, format code, item count, value or value offset), read in
// the maker's byte order from the maker-note bytes. No link to a further
// directory is followed.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "exif/ascii.h"
#include "exif/formatting.h"
#include "exif/imageinfo.h"
#include "exif/imgdata.h"
#include "makernotes/msinfo.h"

namespace {

constexpr int32_t kEntrySize = 12;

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

void TImageInfo::DecodeMakerDirectory(const std::string& noteBytes, const TMakerTable& table,
                                      const TMakerLayout& layout)
{
    // The note is read on its own, in the maker's byte order: maker-note
    // byte b is its position b + 1 and EXIF-data position
    // MakerNotePosition + b.
    tEndInd note;
    note.Buffer = noteBytes;
    note.BigEndian = layout.LittleEndian ? false : BigEndian;
    const int64_t notePosition = MakerNotePosition;
    const int64_t base = ExifDataBase(FromTiff);
    try {
        const int32_t dir = layout.DirectoryStart + 1;
        const int count = note.Get16(dir);
        for (int i = 0; i < count; ++i) {
            // The maker note spends from the budget of the walk it is part of.
            if (!SpendEntry())
                break;
            const int32_t entry = dir + 2 + kEntrySize * i;
            const uint16_t tag = note.Get16(entry);
            const uint16_t format = note.Get16(entry + 2);
            const auto items = static_cast<uint32_t>(note.Get32(entry + 4));
            // The whole entry must lie in the note, also when its value
            // field is not read as an offset.
            const int32_t valueField = note.Get32(entry + 8);
            // A 32-bit product that wraps, compared as signed.
            const auto size = static_cast<int32_t>(items * static_cast<uint32_t>(ItemSize(format)));

            // Values are only taken for entries that will be stored: reading
            // them cannot fail, so skipped entries need not copy them.
            const TTagRow* row = table.Find(tag);
            if (row == nullptr || IsSkipRow(*row))
                continue;
            if (!DecodesTags(DecodeMode))
                continue;

            // Where the value lies: in the entry, in the note or elsewhere in
            // the EXIF data. The budget is asked before the bytes are copied.
            std::string_view from = note.Buffer;
            std::size_t extent = 0;
            int64_t pos = entry + 8;
            if (size > 4) {
                const int64_t offset = static_cast<uint32_t>(valueField);
                switch (layout.OffsetBase) {
                case TOffsetBase::TiffHeader: pos = base + offset; break;
                case TOffsetBase::NoteByte10: pos = notePosition + 10 + offset; break;
                case TOffsetBase::NoteByte0: pos = notePosition + offset; break;
                }
                from = Buffer;
                extent = Extent;
            }
            if (!SpendDecoding(LengthAt(from, pos, size, extent)))
                break;
            std::string raw = BytesAt(from, pos, size, extent);

            std::string value;
            const bool numbers = format != kFieldAscii && format != kFieldUndefined;
            if (format == kFieldAscii)
                value = Quoted(raw.substr(0, raw.find('\0')));
            else if (format == kFieldUndefined)
                value = Quoted(raw);
            else
                value = NumberText(raw, format, *row, false, note.BigEndian);

            // The settings a formatter finds come before the entry's own
            // tag. A formatter that fails loses its settings only.
            if (row->ItemsFormatter != nullptr) {
                try {
                    const TTextItems items =
                        row->ItemsFormatter(numbers ? NumberText(raw, format, *row, true, note.BigEndian) : value);
                    for (const TTextItem& item : items)
                        AddTextTag(item.Name, item.Value, kFieldAscii);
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
                AddTag(tagEntry);
            } catch (const std::exception&) {
                // A tag that cannot be stored is lost; the walk goes on.
            }
        }
    } catch (const DecodeFailure& failure) {
        if (Parent != nullptr)
            Parent->ErrorText = "Error Detected = " + std::string(failure.what());
    }
}
