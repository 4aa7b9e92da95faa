// sortiva-cli report FILE...: for each file the additions that "More Exif
// Infos" appends, one per line.
#include <string>
#include <vector>

#include "command.h"
#include "file_loop.h"
#include "report.h"

namespace {

// Each addition prints as one line, or as several where it holds CR LF.
FileRead PrintReport(const std::string& file)
{
    return ReportPicture(file, PrintLines) ? FileRead::Done : FileRead::Unreadable;
}

int RunReport(const std::vector<std::string>& files)
{
    return ForEachFile(files, "", PrintReport);
}

constexpr char kHelp[] = "The full report of each file, as \"More Exif Infos\" shows it.\n"
                         "\n"
                         "Prints \"Filename: \" and the path, then every EXIF tag, every maker tag, the\n"
                         "thumbnail directory, the comment, the IPTC records and two summaries.\n"
                         "A file that cannot be read fails the run (exit 1); the files after it are\n"
                         "still read.";

}  // namespace

const CliCommand ReportCommand{"report", "report FILE...", RunReport, kHelp};
