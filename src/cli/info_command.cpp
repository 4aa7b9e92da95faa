// sortiva-cli info FILE...: the info text of each file, a blank line between.
#include <string>
#include <vector>

#include "camera_summary.h"
#include "command.h"
#include "file_loop.h"

namespace {

// A missing or unreadable file shows the empty info text, as in the windows,
// and fails the run.
FileRead PrintInfo(const std::string& file)
{
    const CameraSummary summary = ReadCameraSummary(file);
    PrintLines(FormatCameraSummary(summary));
    return summary.Readable ? FileRead::Done : FileRead::Unreadable;
}

int RunInfo(const std::vector<std::string>& files)
{
    return ForEachFile(files, "\n", PrintInfo);
}

constexpr char kHelp[] = "The camera data of each file, a blank line between.\n"
                         "\n"
                         "Prints the text that the picture list shows as its tooltip: make, model,\n"
                         "date, exposure, aperture, focal length, flash, size, compression and more.\n"
                         "A file that cannot be read prints the empty text and fails the run (exit 1).";

}  // namespace

const CliCommand InfoCommand{"info", "info FILE...", RunInfo, kHelp};
