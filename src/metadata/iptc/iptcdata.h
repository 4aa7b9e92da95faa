#pragma once

#include <string>
#include <vector>

#include "exif/tags.h"

class TimgData;

// Rows naming the IPTC-IIM datasets of records 2 and 8: RecordNumber, Tag
// (the dataset number), Name and Description are set.
inline constexpr int IptcDatasetTableSize = 49;
extern const TTagEntry IptcDatasetTable[IptcDatasetTableSize];

// The IPTC reader of one file's APP13 segment.
class TIPTCdata {
public:
    explicit TIPTCdata(TimgData* owner) : Owner(owner) {}

    TimgData* Owner = nullptr;  // not owned

    // One line "description = data" per dataset of record 2 or 8, in segment
    // order. segmentBytes begin with the segment's two length bytes. Never
    // fails; an empty list when no such dataset is found.
    std::vector<std::string> DecodeToLines(const std::string& segmentBytes) const;
};
