#include "file_loop.h"

#include <malloc.h>

#include <cstdio>
#include <exception>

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

} // namespace

int ForEachFile(const std::vector<std::string>& files, const char* between,
                const std::function<FileRead(const std::string& file)>& read)
{
    if (files.empty())
        return CliUsage();
    KeepFreedMemory();
    int status = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0)
            std::fputs(between, stdout);
        FileRead outcome = FileRead::Done;
        try {
            outcome = read(files[i]);
        } catch (const std::exception& e) {
            // As in the windows: the error ends the request, the files after
            // it are not read.
            std::fflush(stdout);
            std::fprintf(stderr, "sortiva-cli: %s: %s\n", files[i].c_str(), e.what());
            return 1;
        }
        if (outcome == FileRead::Unreadable) {
            std::fprintf(stderr, "sortiva-cli: cannot read %s\n", files[i].c_str());
            status = 1;
        }
    }
    return status;
}

void PrintLines(const std::string& text)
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
