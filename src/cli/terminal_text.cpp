// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal_text.h"

#include <langinfo.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "utf8.h"

namespace {

bool LocaleIsUtf8()
{
    // Read once: main() sets the locale before anything is printed.
    static const bool kUtf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    return kUtf8;
}

void AppendEscaped(std::string& out, unsigned char byte)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    // High nibble first: byte 0x9B becomes "\x9b".
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

}  // namespace

std::string TerminalSafe(std::string_view text)
{
    const bool utf8 = LocaleIsUtf8();
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // This is checked before any UTF-8 decoding, so C0 bytes, DEL and a C1 byte that stands as
        // a lead byte are escaped in every locale.
        if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) {
            AppendEscaped(out, byte);
            ++i;
        } else if (byte < 0x80 || !utf8) {
            out += text[i];
            ++i;
        } else if (const std::size_t length = Utf8Length(text.substr(i)); length == 0) {
            // Not UTF-8 (a Latin-1 text): the byte alone is no control.
            out += text[i];
            ++i;
        } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: a C1 control written in UTF-8.
            AppendEscaped(out, byte);
            AppendEscaped(out, static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

void PrintCliError(std::string_view message)
{
    // The whole line is built first and written with one fwrite.
    const std::string line = "sortiva-cli: " + TerminalSafe(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

bool FlushStandardOutput()
{
    // Shared across calls: only the first failure is reported, and later ones just return false.
    static bool reported = false;
    // errno is cleared so that a zero after a failure means no reason is known, and the message
    // then gives none.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    if (!reported) {
        reported = true;
        const int error = errno;
        PrintCliError(error != 0 ? std::string("cannot write to standard output: ") + std::strerror(error)
                                 : std::string("cannot write to standard output"));
    }
    return false;
}
