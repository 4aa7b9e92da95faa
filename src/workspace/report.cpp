// SPDX-License-Identifier: GPL-3.0-or-later
#include "report.h"

#include "exif/formatting.h"
#include "exif/imgdata.h"

namespace {

// Resets the tag cursor before walking, so the group is listed from its first tag even after an
// earlier walk. Each tag becomes one addition of its description, NameValueSeparator and value.
// The callers pass group 0 for the EXIF block and 1 for the maker data block.
void AddTags(TImageInfo& exif, uint32_t group, const ReportSink& add)
{
    exif.ResetTagCursor();
    TTagEntry tag;
    while (exif.NextTag(group, tag))
        add(tag.Description + NameValueSeparator + tag.Value);
}

// An empty value adds nothing, so a tag the picture lacks leaves no line at all.
void AddHighlight(const char* label, const std::string& value, const ReportSink& add)
{
    if (!value.empty())
        add(label + value);
}

}  // namespace

void ReportReading(TimgData& reading, const ReportSink& add, const ReportEnd& end)
{
    // Both tests must hold: every use of ExifInfo guarded by exif below relies on it being
    // non-null.
    const bool exif = reading.ContainsExif() && reading.ExifInfo;

    add(" ");
    add("-- EXIF-Data -------------- ");
    add("ErrStr = " + reading.ErrorText);
    if (exif) {
        add(reading.BigEndian ? "Motorola Byte Order" : "Intel Byte Order");
        add(reading.ExifInfo->ReportText);
        AddTags(*reading.ExifInfo, 0, add);
    }
    // A reading without metadata ends after the error line and any EXIF lines: no thumbnail line,
    // no summary, and end never runs.
    if (!reading.ContainsMetadata())
        return;

    if (exif && reading.ExifInfo->MakerNoteDecoded) {
        add(" ");
        add(" -- Maker Specific Data ---- ");
        AddTags(*reading.ExifInfo, 1, add);
    }

    if (reading.ContainsThumbnail()) {
        TImageInfo& info = *reading.ExifInfo;
        // Decoding again here can throw, and the additions made so far have already been passed
        // on.
        info.DecodeThumbnailDirectory();
        add(" ");
        add(" -- Thumbnail Data ---- ");
        add("Thumbnail Start = " + std::to_string(info.ThumbStart));
        add("Thumbnail Length = " + std::to_string(info.ThumbLength));
        info.ResetThumbTagCursor();
        TTagEntry tag;
        while (info.NextThumbTag(0, tag))
            add(tag.Description + NameValueSeparator + tag.Value);
        if (!info.WalkStopLine.empty())
            add(info.WalkStopLine);
    } else {
        add("No Thumbnail");
    }

    if (reading.CommentSection) {
        add(" ");
        add(" Comment Segment Available");
        add(reading.CommentText());
    }

    if (reading.IptcSection && reading.IptcInfo) {
        const std::vector<std::string> lines = reading.IptcInfo->DecodeToLines(reading.IptcSection->Data);
        // The IPTC heading is added only when decoding gave at least one line.
        if (!lines.empty()) {
            add("\r\n IPTC Segment Available!\r\n");
            for (const std::string& line : lines)
                add(line);
        }
    }

    // Without EXIF the summary block is skipped and end does not run.
    if (!exif)
        return;
    TImageInfo& info = *reading.ExifInfo;
    try {
        add(" ");
        add(" -- EXIF Summary -(short)--- ");
        add(info.ShortSummary());
        add(" ");
        add(" -- EXIF Summary -(long)---- ");
        add(info.LongSummary());
        add("");
        AddHighlight(" ** Widest Aperture is ", info.TagValue("MaxApertureValue"), add);
        AddHighlight(" ** Response Time is ", info.TagValue("ShutterSpeedValue"), add);
        AddHighlight(" ** Light Meter mode is ", info.TagValue("MeteringMode"), add);
    } catch (...) {
        if (end)
            end();
        throw;
    }
    if (end)
        end();
}

bool ReportFile(const std::string& path, const ReportSink& add, const ReportEnd& end)
{
    TimgData reading(DecodeAll);
    reading.ReadFile(path);
    ReportReading(reading, add, end);
    // A throw from ReportReading skips this return, so nothing is returned for a report that
    // failed midway.
    return reading.Readable;
}

bool ReportPicture(const std::string& path, const ReportSink& add, const ReportEnd& end)
{
    // The file name comes first even when the file turns out to be unreadable.
    add("Filename: " + path);
    return ReportFile(path, add, end);
}
