// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report and the info text as the tests and the benches look at them:
// collected into a list, and made from a file's bytes in memory (the hostile
// files of malformed_files.h never touch the disk). The program itself reads
// files through ReportPicture and ReadCameraSummary.

#include <string>
#include <vector>

#include "camera_summary.h"
#include "exif/imgdata.h"
#include "report.h"

// ReportPicture collected into a list. Throws like ReportFile (the partial
// list is then lost).
inline std::vector<std::string> ReportAdditions(const std::string& path)
{
    std::vector<std::string> additions;
    ReportPicture(path, [&additions](const std::string& a) { additions.push_back(a); });
    return additions;
}

// ReportFile for a file's bytes in memory; fileName's extension chooses JPEG
// or TIFF as for a file. Throws like ReportFile.
inline void ReportData(const std::string& fileName, const std::string& bytes, const ReportSink& add)
{
    TimgData reading(DecodeAll);
    reading.ReadData(fileName, bytes);
    ReportReading(reading, add);
}

// ReadCameraSummary for a file's bytes in memory.
inline CameraSummary ReadCameraSummaryData(const std::string& fileName, const std::string& bytes)
{
    TimgData reading(DecodeAll);
    reading.ReadData(fileName, bytes);
    return CameraSummaryOf(reading);
}
