// sortiva-cli report FILE...: for each file the additions that "More Exif
// Infos" appends, one per line.
#include <malloc.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "command.h"
#include "report.h"

namespace {

// Each reading allocates and frees the same few segment-sized blocks; keeping
// freed memory in the heap for the next file spares giving it back to the
// system and faulting it in again, which costs more than the reading itself.
void KeepFreedMemory()
{
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

// One addition; CR LF inside it becomes LF, so it prints as several lines.
void PrintAddition(const std::string& addition)
{
    std::string out;
    out.reserve(addition.size() + 1);
    for (std::size_t i = 0; i < addition.size(); ++i) {
        if (addition[i] == '\r' && i + 1 < addition.size() && addition[i + 1] == '\n')
            continue;
        out += addition[i];
    }
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
}

int RunReport(const std::vector<std::string>& files)
{
    if (files.empty())
        return CliUsage();
    KeepFreedMemory();
    int status = 0;
    for (const std::string& file : files) {
        bool unreadable = false;
        const auto add = [&unreadable](const std::string& addition) {
            // The reader's outcome for a missing file and for one it cannot open.
            if (addition == "ErrStr = " || addition == "ErrStr = Illegal Exif construction")
                unreadable = true;
            PrintAddition(addition);
        };
        try {
            ReportPicture(file, add);
        } catch (const std::exception& e) {
            // As in the report window: the error ends the request, the
            // pictures after it are not reported.
            std::fflush(stdout);
            std::fprintf(stderr, "sortiva-cli: %s: %s\n", file.c_str(), e.what());
            return 1;
        }
        if (unreadable) {
            std::fprintf(stderr, "sortiva-cli: cannot read %s\n", file.c_str());
            status = 1;
        }
    }
    return status;
}

const bool registered = RegisterCliCommand({"report", "report FILE...", RunReport});

} // namespace
