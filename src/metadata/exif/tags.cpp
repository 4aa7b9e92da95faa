// SPDX-License-Identifier: GPL-3.0-or-later
#include "exif/tags.h"

#include <algorithm>

#include "exif/ascii.h"

const TTagEntry EmptyTagEntry{};

TTagEntry::TTagEntry(const TTagRow& row)
    : Tag(row.Tag), Name(row.Name), Description(row.Description), CodeList(row.CodeList),
      FormatString(row.FormatString), Formatter(row.Formatter),
      ItemsFormatter(row.ItemsFormatter)
{}

const TTagRow* FindTagRow(std::span<const TTagRow> rows, uint16_t tag)
{
    // lower_bound yields the first row whose id is not below tag, so the equality test decides:
    // for tag 5 in rows with ids {3, 7} it lands on 7 and gives nullptr.
    const auto row =
        std::lower_bound(rows.begin(), rows.end(), tag, [](const TTagRow& r, uint16_t id) { return r.Tag < id; });
    return row != rows.end() && row->Tag == tag ? &*row : nullptr;
}

const TTagRow& LookupTagEntry(uint16_t tag, int kind)
{
    // The last row is the "Unknown" row with Tag 0, so it stays out of the searched span, which
    // must ascend.
    const TTagRow& unknown = ExifTagTable[kExifTagTableSize - 1];
    const TTagRow* row = nullptr;
    if (kind == kDirImage || kind == kDirThumbnail)
        row = FindTagRow(std::span(ExifTagTable, kExifTagTableSize - 1), tag);
    else if (kind == kDirGps)
        row = FindTagRow(GpsTagTable, tag);
    // Any other directory kind also gets the "Unknown" row.
    return row != nullptr ? *row : unknown;
}

int FindTableRowByName(const std::string& name)
{
    // A linear scan, because the rows are ordered by id, not by name.
    for (int i = 0; i < kExifTagTableSize - 1; ++i)
        if (EqualIgnoringAsciiCase(ExifTagTable[i].Name, name))
            return i;
    return -1;
}
