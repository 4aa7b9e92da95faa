// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

class TimgData;

// Receives one addition of the full report (a text that may itself hold
// CR LF and then shows as several lines).
using ReportSink = std::function<void(const std::string& addition)>;

// Runs where a report that reached its summary block ends: after the block,
// or, when the block fails, before its error goes on. The report window
// scrolls to its first line there.
using ReportEnd = std::function<void()>;

// The blocks of the full report of a reading already made (ReadFile or
// ReadData), passed to add. The thumbnail block decodes the thumbnail
// directory again. Throws like ReportFile.
void ReportReading(TimgData& reading, const ReportSink& add, const ReportEnd& end = {});

// Reads path afresh and passes the blocks of its full report to add: the
// EXIF data, maker data, thumbnail, comment, IPTC and summary blocks.
// Returns whether the file could be read (false: missing, no regular file,
// not to be opened or failed while read; its report is then the error block).
// Throws DecodeFailure when the thumbnail directory cannot be decoded; the
// additions made before that have been passed on already. end (when given)
// runs only for a file with an EXIF block whose report got as far as the
// summary block.
bool ReportFile(const std::string& path, const ReportSink& add, const ReportEnd& end = {});

// "Filename: " + path, then ReportFile: what "More Exif Infos" appends for
// one picture. Returns and throws like ReportFile.
bool ReportPicture(const std::string& path, const ReportSink& add, const ReportEnd& end = {});
