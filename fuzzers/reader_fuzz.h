// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What both reader harnesses do with their bytes: a reading with everything
// the reader answers afterwards, then the info text and the full report as
// the windows build them. The reader never throws; the
// report may throw only DecodeFailure (a thumbnail directory it cannot
// decode). Anything else escaping is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "camera_summary.h"
#include "exif/endind.h"
#include "exif/imgdata.h"
#include "report.h"

namespace fuzz {

// Keeps the results alive, so that nothing is optimised away.
inline std::size_t Sink = 0;

// Everything the reader answers after a reading.
inline void Query(TimgData& reading)
{
    Sink += reading.ErrorText.size() + reading.CommentText().size();
    if (reading.IptcSection && reading.IptcInfo) {
        for (const std::string& line : reading.IptcInfo->DecodeToLines(reading.IptcSection->Data))
            Sink += line.size();
    }
    if (!reading.ContainsExif() || !reading.ExifInfo)
        return;
    TImageInfo& info = *reading.ExifInfo;
    Sink += info.ShortSummary().size() + info.LongSummary().size() + info.TagValue("Make").size();
    TTagEntry tag;
    for (uint32_t group : {0u, 1u}) {
        info.ResetTagCursor();
        while (info.NextTag(group, tag))
            Sink += tag.Value.size();
    }
    if (reading.ContainsThumbnail()) {
        // Twice: every call decodes the directory again.
        for (int i = 0; i < 2; ++i) {
            try {
                info.DecodeThumbnailDirectory();
            } catch (const DecodeFailure&) {
            }
        }
        info.ResetThumbTagCursor();
        while (info.NextThumbTag(0, tag))
            Sink += tag.Value.size();
    }
}

inline void RunReader(const char* fileName, const uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // One reading as the windows make it, then the info text and the full
    // report of that same reading (what ReadCameraSummary and ReportFile do
    // after their own reading of the file).
    TimgData reading(DecodeAll);
    reading.ReadData(fileName, bytes);
    Query(reading);
    Sink += FormatCameraSummary(CameraSummaryOf(reading)).size();
    try {
        ReportReading(reading, [](const std::string& addition) { Sink += addition.size(); });
    } catch (const DecodeFailure&) {
    }

    // The text-only and tags-only modes, which the windows never use, get a
    // share of the runs rather than adding to the cost of each.
    const int32_t otherMode = size % 8 == 1 ? DecodeText : size % 8 == 2 ? DecodeTags : 0;
    if (otherMode != 0) {
        TimgData other(otherMode);
        other.ReadData(fileName, bytes);
        Query(other);
    }
}

}  // namespace fuzz
