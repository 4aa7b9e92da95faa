// SPDX-License-Identifier: GPL-3.0-or-later
#include "iptc/iptcdata.h"

#include <algorithm>
#include <string_view>

#include "exif/formatting.h"

namespace {

// The header in front of the image resources of a Photoshop APP13 segment.
constexpr std::string_view kPhotoshopHeader = "Photoshop 3.0";
// Where the search for the first dataset starts without that header.
constexpr std::size_t kDefaultScanStart = 12;
constexpr unsigned char kDatasetMarker = 0x1C;

bool NamedRecord(unsigned char record)
{
    return record == 2 || record == 8;
}

}  // namespace

// The named datasets of record 2 (application) and record 8 (subfile) by
// dataset number. A dataset whose row is named "SKIP" is shown like one
// without a row.
constexpr TTagRow kIptcRecord2Table[kIptcRecord2TableSize] = {
    {0, "SKIP", "Record Version"},
    {3, "ObjectType", "Object Type Ref"},
    {4, "ObjectAttr", "Object Attribute Ref"},
    {5, "ObjectName", "Object name"},
    {7, "EditStatus", "Edit Status"},
    {8, "EditorialUpdate", "Editorial Update"},
    {10, "Urgency", "Urgency"},
    {12, "SubRef", "Subject Reference"},
    {15, "Category", "Category"},
    {20, "SuppCategory", "Supplemental category"},
    {22, "FixtureID", "Fixture ID"},
    {25, "Keywords", "Keywords"},
    {26, "ContentLocCode", "Content Location Code"},
    {27, "ContentLocName", "Content Location Name"},
    {30, "ReleaseDate", "Release Date"},
    {35, "ReleaseTime", "Release Time"},
    {37, "ExpireDate", "Expiration Date"},
    {38, "ExpireTime", "Expiration Time"},
    {40, "SpecialInstru", "Special Instructions"},
    {42, "ActionAdvised", "Action Advised"},
    {45, "RefService", "Reference Service"},
    {47, "RefDate", "Reference Date"},
    {50, "RefNumber", "Reference Number"},
    {55, "DateCreated", "Date created"},
    {60, "TimeCreated", "Time created"},
    {62, "DigitizeDate", "Digital Creation Date"},
    {63, "DigitizeTime", "Digital Creation Time"},
    {65, "OriginatingProgram", "Originating Program"},
    {70, "ProgramVersion", "Program version"},
    {75, "ObjectCycle", "Object Cycle"},
    {80, "ByLine", "ByLine"},
    {85, "ByLineTitle", "ByLine Title"},
    {90, "City", "City"},
    {92, "SubLocation", "Sublocation"},
    {95, "State", "Province/State"},
    {100, "LocationCode", "Country/Primary Location Code"},
    {101, "LocationName", "Country/Primary Location Name"},
    {103, "TransmissionRef", "Original Transmission Reference"},
    {105, "ImageHeadline", "Image headline"},
    {110, "ImageCredit", "Image credit"},
    {115, "Source", "Source"},
    {116, "Copyright", "Copyright Notice"},
    {118, "Contact", "Contact"},
    {120, "ImageCaption", "Image caption"},
    {122, "ImageCaptionWriter", "Image caption writer"},
    {130, "ImageType", "Image type"},
    {131, "Orientation", "Image Orientation"},
    {135, "LangID", "Language ID"},
};
constexpr TTagRow kIptcRecord8Table[kIptcRecord8TableSize] = {
    {10, "Subfile", "Subfile"},
};
static_assert(AscendingIds(kIptcRecord2Table) && AscendingIds(kIptcRecord8Table));

std::span<const TTagRow> IptcRecordTable(uint16_t record)
{
    if (record == 2)
        return kIptcRecord2Table;
    if (record == 8)
        return kIptcRecord8Table;
    return {};
}

// A dataset is 0x1C, the record number, the dataset number, a 16-bit
// big-endian length and the data. Only the first marker is searched for:
// every further dataset is taken to follow its predecessor directly.
std::vector<std::string> TIPTCdata::DecodeToLines(const std::string& segmentBytes) const
{
    std::vector<std::string> lines;
    const std::string_view s(segmentBytes);
    const std::size_t size = s.size();

    const std::size_t header = s.find(kPhotoshopHeader);
    std::size_t at = header == std::string_view::npos ? kDefaultScanStart : header + kPhotoshopHeader.size();
    std::size_t p = std::string_view::npos;
    for (; at + 1 < size; ++at) {
        if (static_cast<unsigned char>(s[at]) == kDatasetMarker && NamedRecord(static_cast<unsigned char>(s[at + 1]))) {
            p = at + 1;
            break;
        }
    }
    if (p == std::string_view::npos)
        return lines;

    // p is the record byte of a dataset; p + 4 <= size keeps its four header
    // bytes inside the segment, and the data is cut at the end.
    while (p + 4 <= size) {
        const auto record = static_cast<unsigned char>(s[p]);
        const auto dataset = static_cast<unsigned char>(s[p + 1]);
        const std::size_t length = static_cast<unsigned char>(s[p + 2]) * 256u + static_cast<unsigned char>(s[p + 3]);
        const std::string_view data = s.substr(p + 4, std::min(length, size - (p + 4)));
        p += 4 + length + 1;  // the next record byte, its marker passed over
        if (!NamedRecord(record))
            continue;
        const TTagRow* row = FindTagRow(IptcRecordTable(record), dataset);
        std::string line;
        if (row != nullptr && row->Name != "SKIP")
            line = row->Description;
        else
            line = "Custom_" + std::to_string(dataset);
        line += NameValueSeparator;
        line += data;
        lines.push_back(std::move(line));
    }
    return lines;
}
