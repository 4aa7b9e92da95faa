// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// What sortiva-cli prints of file names and metadata texts: every control
// byte written as \xNN with two lower-case hex digits, so that no file name or
// EXIF text can send escape sequences to the terminal. Control bytes are the
// C0 ones (0x00 to 0x1F), DEL (0x7F) and the C1 ones (0x80 to 0x9F, which an
// 8-bit terminal reads as controls: 0x9B starts a sequence as ESC [ does).
// In a UTF-8 locale the encodings of U+0080 to U+009F (C2 80 to C2 9F) are
// written as two escapes, and a byte 0x80 to 0x9F stays as it is only inside
// a well-formed UTF-8 character (as the second byte of "Ü", C3 9C); in any
// other locale every byte 0x80 to 0x9F is escaped. Other bytes, backslashes
// included, pass as they are.
std::string TerminalSafe(std::string_view text);

// "sortiva-cli: MESSAGE" and a LF on standard error, MESSAGE terminal-safe.
void PrintCliError(std::string_view message);

// Flushes standard output. When it could not take everything written to it
// (a full disk, a closed pipe while SIGPIPE is ignored) says so on standard
// error, once, and returns false.
bool FlushStandardOutput();
