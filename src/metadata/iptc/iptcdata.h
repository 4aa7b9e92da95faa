// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <vector>

#include "exif/tags.h"

class TimgData;

// Rows naming the IPTC-IIM datasets of records 2 and 8: Tag (the dataset
// number), Name and Description are set; dataset numbers ascend.
inline constexpr int kIptcRecord2TableSize = 48;
inline constexpr int kIptcRecord8TableSize = 1;
extern const TTagRow kIptcRecord2Table[kIptcRecord2TableSize];
extern const TTagRow kIptcRecord8Table[kIptcRecord8TableSize];

// The rows of record 2 or 8; none for any other record.
std::span<const TTagRow> IptcRecordTable(uint16_t record);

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
