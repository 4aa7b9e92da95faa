#pragma once

#include <string>
#include <string_view>

// What sortiva-cli prints of file names and metadata texts: every control
// byte (0x00 to 0x1F and 0x7F) written as \xNN with two lower-case hex
// digits, so that no file name or EXIF text can send escape sequences to the
// terminal. Other bytes, backslashes included, pass as they are.
std::string TerminalSafe(std::string_view text);

// "sortiva-cli: MESSAGE" and a LF on standard error, MESSAGE terminal-safe.
void PrintCliError(std::string_view message);
