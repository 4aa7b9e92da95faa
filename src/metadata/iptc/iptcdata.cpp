#include "iptc/iptcdata.h"

#include <algorithm>
#include <string_view>

#include "exif/formatting.h"

namespace {

constexpr TTagEntry Row(uint16_t record, uint16_t dataset, const char* name, const char* description)
{
    TTagEntry e;
    e.RecordNumber = record;
    e.Tag = dataset;
    e.Name = name;
    e.Description = description;
    return e;
}

// The header in front of the image resources of a Photoshop APP13 segment.
constexpr std::string_view PhotoshopHeader = "Photoshop 3.0";
// Where the search for the first dataset starts without that header.
constexpr std::size_t DefaultScanStart = 12;
constexpr unsigned char DatasetMarker = 0x1C;

bool NamedRecord(unsigned char record)
{
    return record == 2 || record == 8;
}

} // namespace

// A dataset whose row is named "SKIP" is shown like one without a row.
const TTagEntry IptcDatasetTable[IptcDatasetTableSize] = {
    Row(2, 0, "SKIP", "Record Version"),
    Row(2, 3, "ObjectType", "Object Type Ref"),
    Row(2, 4, "ObjectAttr", "Object Attribute Ref"),
    Row(2, 5, "ObjectName", "Object name"),
    Row(2, 7, "EditStatus", "Edit Status"),
    Row(2, 8, "EditorialUpdate", "Editorial Update"),
    Row(2, 10, "Urgency", "Urgency"),
    Row(2, 12, "SubRef", "Subject Reference"),
    Row(2, 15, "Category", "Category"),
    Row(2, 20, "SuppCategory", "Supplemental category"),
    Row(2, 22, "FixtureID", "Fixture ID"),
    Row(2, 25, "Keywords", "Keywords"),
    Row(2, 26, "ContentLocCode", "Content Location Code"),
    Row(2, 27, "ContentLocName", "Content Location Name"),
    Row(2, 30, "ReleaseDate", "Release Date"),
    Row(2, 35, "ReleaseTime", "Release Time"),
    Row(2, 37, "ExpireDate", "Expiration Date"),
    Row(2, 38, "ExpireTime", "Expiration Time"),
    Row(2, 40, "SpecialInstru", "Special Instructions"),
    Row(2, 42, "ActionAdvised", "Action Advised"),
    Row(2, 45, "RefService", "Reference Service"),
    Row(2, 47, "RefDate", "Reference Date"),
    Row(2, 50, "RefNumber", "Reference Number"),
    Row(2, 55, "DateCreated", "Date created"),
    Row(2, 60, "TimeCreated", "Time created"),
    Row(2, 62, "DigitizeDate", "Digital Creation Date"),
    Row(2, 63, "DigitizeTime", "Digital Creation Time"),
    Row(2, 65, "OriginatingProgram", "Originating Program"),
    Row(2, 70, "ProgramVersion", "Program version"),
    Row(2, 75, "ObjectCycle", "Object Cycle"),
    Row(2, 80, "ByLine", "ByLine"),
    Row(2, 85, "ByLineTitle", "ByLine Title"),
    Row(2, 90, "City", "City"),
    Row(2, 92, "SubLocation", "Sublocation"),
    Row(2, 95, "State", "Province/State"),
    Row(2, 100, "LocationCode", "Country/Primary Location Code"),
    Row(2, 101, "LocationName", "Country/Primary Location Name"),
    Row(2, 103, "TransmissionRef", "Original Transmission Reference"),
    Row(2, 105, "ImageHeadline", "Image headline"),
    Row(2, 110, "ImageCredit", "Image credit"),
    Row(2, 115, "Source", "Source"),
    Row(2, 116, "Copyright", "Copyright Notice"),
    Row(2, 118, "Contact", "Contact"),
    Row(2, 120, "ImageCaption", "Image caption"),
    Row(2, 122, "ImageCaptionWriter", "Image caption writer"),
    Row(2, 130, "ImageType", "Image type"),
    Row(2, 131, "Orientation", "Image Orientation"),
    Row(2, 135, "LangID", "Language ID"),
    Row(8, 10, "Subfile", "Subfile"),
};

// A dataset is 0x1C, the record number, the dataset number, a 16-bit
// big-endian length and the data. Only the first marker is searched for:
// every further dataset is taken to follow its predecessor directly.
std::vector<std::string> TIPTCdata::DecodeToLines(const std::string& segmentBytes) const
{
    std::vector<std::string> lines;
    const std::string_view s(segmentBytes);
    const std::size_t size = s.size();

    const std::size_t header = s.find(PhotoshopHeader);
    std::size_t at = header == std::string_view::npos ? DefaultScanStart : header + PhotoshopHeader.size();
    std::size_t p = std::string_view::npos;
    for (; at + 1 < size; ++at) {
        if (static_cast<unsigned char>(s[at]) == DatasetMarker && NamedRecord(static_cast<unsigned char>(s[at + 1]))) {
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
        const TTagEntry* row = std::find_if(std::begin(IptcDatasetTable), std::end(IptcDatasetTable),
                                            [&](const TTagEntry& r) { return r.RecordNumber == record && r.Tag == dataset; });
        std::string line;
        if (row != std::end(IptcDatasetTable) && row->Name != "SKIP")
            line = row->Description;
        else
            line = "Custom_" + std::to_string(dataset);
        line += NameValueSeparator;
        line += data;
        lines.push_back(std::move(line));
    }
    return lines;
}
