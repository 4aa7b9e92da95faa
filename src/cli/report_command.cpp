// sortiva-cli report FILE...: for each file the additions that "More Exif
// Infos" appends, one per line.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "command.h"
#include "report.h"

namespace {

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
    int status = 0;
    for (const std::string& file : files) {
        if (::access(file.c_str(), R_OK) != 0) {
            std::fprintf(stderr, "sortiva-cli: cannot read %s\n", file.c_str());
            status = 1;
        }
        try {
            ReportPicture(file, PrintAddition);
        } catch (const std::exception& e) {
            // As in the report window: the error ends the request, the
            // pictures after it are not reported.
            std::fflush(stdout);
            std::fprintf(stderr, "sortiva-cli: %s: %s\n", file.c_str(), e.what());
            return 1;
        }
    }
    return status;
}

const bool registered = RegisterCliCommand({"report", "report FILE...", RunReport});

} // namespace
