// sortiva-cli info FILE...: the info text of each file, a blank line between.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "camera_summary.h"
#include "command.h"

namespace {

// Each reading allocates and frees the same few segment-sized blocks; keeping
// freed memory in the heap for the next file spares giving it back to the
// system and faulting it in again, which costs more than the reading itself.
void KeepFreedMemory()
{
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

// The info text's CR LF line ends become LF.
void PrintText(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
}

int RunInfo(const std::vector<std::string>& files)
{
    if (files.empty())
        return CliUsage();
    KeepFreedMemory();
    int status = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0)
            std::fputs("\n", stdout);
        const CameraSummary summary = ReadCameraSummary(files[i]);
        // A missing or unreadable file shows the empty info text, as in the
        // windows, and makes the run fail.
        if (summary.Make.empty() && summary.Model.empty() && ::access(files[i].c_str(), R_OK) != 0) {
            std::fprintf(stderr, "sortiva-cli: cannot read %s\n", files[i].c_str());
            status = 1;
        }
        PrintText(FormatCameraSummary(summary));
    }
    return status;
}

const bool registered = RegisterCliCommand({"info", "info FILE...", RunInfo});

} // namespace
