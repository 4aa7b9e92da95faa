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

inline void ReadEverything(const std::string& fileName, const std::string& bytes, int32_t mode)
{
    TimgData reading(mode);
    reading.ReadData(fileName, bytes);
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
    ReadEverything(fileName, bytes, DecodeAll);
    // The text-only and tags-only modes, which the windows never use, get a
    // share of the runs rather than doubling the cost of each.
    if (size % 4 == 1)
        ReadEverything(fileName, bytes, DecodeText);
    else if (size % 4 == 2)
        ReadEverything(fileName, bytes, DecodeTags);

    Sink += FormatCameraSummary(ReadCameraSummaryData(fileName, bytes)).size();
    try {
        ReportData(fileName, bytes, [](const std::string& addition) { Sink += addition.size(); });
    } catch (const DecodeFailure&) {
    }
}

} // namespace fuzz
