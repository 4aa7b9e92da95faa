// SPDX-License-Identifier: GPL-3.0-or-later
// The copy journal's lines, as a target folder may hold them: read as a
// line, and taken apart into fields that go through the writer and back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "copy_journal.h"

namespace {

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Whatever the bytes, a line read names a file in its own folder.
    if (const std::optional<CopyJournal::Line> line = CopyJournal::ParseLine(text))
        if (!IsPlainName(line->Destination))
            std::abort();

    // The bytes as four fields (split at 0x01): what the writer writes, the
    // reader gives back, unless the destination is no plain name.
    std::vector<std::string> fields(1);
    for (const char c : text) {
        if (c == '\x01' && fields.size() < 4)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    fields.resize(4);
    const CopyJournal::Line made{fields[0], fields[1], fields[2], {1, 2, 3, 4, 5}, fields[3], {6, 7, 8, 9, 10}};
    std::string written = CopyJournal::FormatLine(made);
    written.pop_back();
    const std::optional<CopyJournal::Line> back = CopyJournal::ParseLine(written);
    if (back.has_value() != IsPlainName(made.Destination))
        std::abort();
    if (back && (back->Recipe != made.Recipe || back->Number != made.Number || back->Source != made.Source ||
                 back->Destination != made.Destination || !(back->SourceStamp == made.SourceStamp) ||
                 !(back->DestinationStamp == made.DestinationStamp)))
        std::abort();
    return 0;
}
