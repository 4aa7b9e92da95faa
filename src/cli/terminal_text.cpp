#include "terminal_text.h"

#include <cstdio>

std::string TerminalSafe(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += Hex[byte >> 4];
            out += Hex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

void PrintCliError(std::string_view message)
{
    const std::string line = "sortiva-cli: " + TerminalSafe(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}
