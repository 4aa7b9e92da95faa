// SPDX-License-Identifier: GPL-3.0-or-later
#include "json_output.h"

#include <clocale>
#include <cstdio>

#include "command.h"
#include "file_loop.h"
#include "utf8.h"

namespace {

// No flush here; a failed write shows up when ForEachFile or main flushes standard output.
void Write(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

nlohmann::ordered_json JsonText(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        // A nonzero length copies that many bytes unchanged.
        if (const std::size_t length = Utf8Length(bytes.substr(i)); length > 0) {
            text.append(bytes.substr(i, length));
            i += length;
        } else {
            // U+0080 to U+00FF in UTF-8: two bytes.
            const auto byte = static_cast<unsigned char>(bytes[i]);
            // For 0xE9: 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | 0x29 = 0xA9, giving C3 A9.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
            ++i;
        }
    }
    return text;
}

JsonArrayWriter::JsonArrayWriter()
{
    Write("[");
}

JsonArrayWriter::~JsonArrayWriter()
{
    // With no element added this closes "[" at once as "[]".
    Write(first_ ? "]\n" : "\n]\n");
}

void JsonArrayWriter::Add(const nlohmann::ordered_json& element)
{
    Write(first_ ? "\n" : ",\n");
    first_ = false;
    // Indent -1 puts each element on one line, and ensure_ascii escapes every non-ASCII character.
    Write(element.dump(-1, ' ', true));
}

int PrintFilesAsJson(const CliCommand& command, const std::vector<std::string>& files,
                     const std::function<nlohmann::ordered_json(const std::string& file, bool& readable)>& objectOf)
{
    if (files.empty())
        return CommandUsage(command, "no FILE given");
    // Numbers in JSON have a decimal point whatever the locale.
    std::setlocale(LC_NUMERIC, "C");
    // Made before the loop, so its destructor writes the closing bracket on every return, an early
    // one included.
    JsonArrayWriter array;
    return ForEachFile(files, "", [&](const std::string& file) {
        bool readable = false;
        // An unreadable file still gets its object in the array.
        array.Add(objectOf(file, readable));
        return readable ? FileRead::Done : FileRead::Unreadable;
    });
}
