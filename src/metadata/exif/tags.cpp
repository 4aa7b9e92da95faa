#include "exif/tags.h"

#include <cstddef>

const TTagEntry EmptyTagEntry{};

namespace {

bool TablesPrepared = false;

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

void FillEmptyDescriptions(TTagEntry* rows, int count)
{
    for (int i = 0; i < count; ++i)
        if (rows[i].Description.empty())
            rows[i].Description = SpacedName(rows[i].Name);
}

} // namespace

std::string SpacedName(const std::string& name)
{
    if (name.empty())
        return {};
    std::string result(1, name[0]);
    // A run of capitals stays together ("ISOSpeed"); a capital after any
    // other character starts a new word.
    bool previousWasCapital = true;
    for (std::size_t i = 1; i < name.size(); ++i) {
        const char c = name[i];
        const bool capital = c >= 'A' && c <= 'Z';
        if (capital && !previousWasCapital)
            result += ' ';
        result += c;
        previousWasCapital = capital;
    }
    return result;
}

void PrepareTagTables()
{
    if (TablesPrepared)
        return;
    TablesPrepared = true;
    FillEmptyDescriptions(ExifTagTable, ExifTagTableSize);
    FillEmptyDescriptions(GpsTagTable, GpsTagTableSize);
}

TTagEntry LookupTagEntry(uint16_t tag, int kind)
{
    const TTagEntry* rows = nullptr;
    int count = 0;
    if (kind == DirImage || kind == DirThumbnail) {
        rows = ExifTagTable;
        count = ExifTagTableSize - 1;  // the "Unknown" row is not searched
    } else if (kind == DirGps) {
        rows = GpsTagTable;
        count = GpsTagTableSize;
    }
    for (int i = 0; i < count; ++i)
        if (rows[i].Tag == tag)
            return rows[i];
    return ExifTagTable[ExifTagTableSize - 1];
}

int FindTableRowByName(const std::string& name)
{
    for (int i = 0; i < ExifTagTableSize - 1; ++i)
        if (EqualIgnoringAsciiCase(ExifTagTable[i].Name, name))
            return i;
    return -1;
}
