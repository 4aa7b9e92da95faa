// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

// The per-file loop that the reading commands (info, report) share.

// What reading one file came to.
enum class FileRead { Done, Unreadable };

// Runs read for each file in order and returns the command's exit code.
// No files: the usage, 2. A file that read finds Unreadable (the reader could
// not read it: missing, a folder, a named pipe, a device, not to be opened)
// is named on standard error ("cannot read FILE", with NotRegularNote) and
// fails the run (1) while the files after it still go.
// An exception ends the run at that file: its message on standard error,
// the files after it not read, 1. So does standard output that cannot be
// written (a full disk): it is flushed after each file. between goes to
// standard output between two files.
int ForEachFile(const std::vector<std::string>& files, const char* between,
                const std::function<FileRead(const std::string& file)>& read);

// Why file is no picture to read when it names no regular file, as ": It is
// a device, not a regular file"; empty for anything else.
std::string NotRegularNote(const std::string& file);

// Prints text to standard output with every CR LF as LF, then a LF; other
// control bytes are written as TerminalSafe writes them.
void PrintLines(const std::string& text);
