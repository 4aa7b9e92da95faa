// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_loop.h"

#include <malloc.h>

#include <cstdio>
#include <exception>

#include "command.h"
#include "file_bytes.h"
#include "terminal_text.h"

namespace {

// Each reading allocates and frees the same few segment-sized blocks; keeping
// freed memory in the heap for the next file spares giving it back to the
// system and faulting it in again, which costs more than the reading itself.
void KeepFreedMemory()
{
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

}  // namespace

std::string NotRegularNote(const std::string& file)
{
    WholeFileRead refusal;
    OpenRegularFile(file, refusal);
    if (refusal.What != WholeFileRead::Refusal::NotRegular)
        return {};
    return ": " + NotRegularReason(refusal.Type).English();
}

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
            FlushStandardOutput();
            PrintCliError(files[i] + ": " + e.what());
            return 1;
        }
        // Each file's text reaches the output before the next is read (and
        // before a message about it on standard error); output that cannot
        // be written ends the run.
        if (!FlushStandardOutput())
            return 1;
        if (outcome == FileRead::Unreadable) {
            PrintCliError("cannot read " + files[i] + NotRegularNote(files[i]));
            status = 1;
        }
    }
    return status;
}

void PrintLines(const std::string& text)
{
    // CR LF is the line end of the texts; every other control byte, a LF
    // on its own included, belongs to a value and is escaped.
    std::string out;
    out.reserve(text.size() + 1);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out += TerminalSafe(std::string_view(text).substr(start, end - start)) + '\n';
    out += TerminalSafe(std::string_view(text).substr(start)) + '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
}
