#pragma once

#include <functional>
#include <string>
#include <vector>

// Receives one addition of the full report (a text that may itself hold
// CR LF and then shows as several lines).
using ReportSink = std::function<void(const std::string& addition)>;

// Reads path afresh and passes the blocks of its full report to add: the
// EXIF data, maker data, thumbnail, comment, IPTC and summary blocks.
// Throws DecodeFailure when the thumbnail directory cannot be decoded; the
// additions made before that have been passed on already.
void ReportFile(const std::string& path, const ReportSink& add);

// "Filename: " + path, then ReportFile: what "More Exif Infos" appends for
// one picture. Throws like ReportFile.
void ReportPicture(const std::string& path, const ReportSink& add);

// ReportPicture collected into a list. Throws like ReportFile (the partial
// list is then lost; use ReportPicture to keep it).
std::vector<std::string> ReportAdditions(const std::string& path);
