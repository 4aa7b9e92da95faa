// SPDX-License-Identifier: GPL-3.0-or-later
#include "makernotes/listhelpers.h"

std::string TextBefore(const std::string& text, const std::string& separator)
{
    // An empty separator counts as not found; std::string::find would report it at 0, which would
    // make the result empty.
    const auto at = separator.empty() ? std::string::npos : text.find(separator);
    return at == std::string::npos ? text : text.substr(0, at);
}

std::string TextAfter(const std::string& text, const std::string& separator)
{
    const auto at = separator.empty() ? std::string::npos : text.find(separator);
    // For "68, 2, 0" and ", " this gives "2, 0".
    return at == std::string::npos ? std::string() : text.substr(at + separator.size());
}

std::string ListItem(const std::string& text, const std::string& separator, int n)
{
    if (separator.empty())
        return n <= 1 ? text : std::string();
    // Walk the separators instead of copying the rest n-1 times: the same
    // result as TextAfter applied n-1 times, then TextBefore.
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const auto at = text.find(separator, start);
        if (at == std::string::npos)
            return {};
        // For "68, 2, 0", ", " and n 2: the separator at 2 puts start at 4, and the next one at 5
        // ends the item, giving "2".
        start = at + separator.size();
    }
    const auto end = text.find(separator, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int CountSeparators(const std::string& text, const std::string& separator)
{
    if (separator.empty())
        return 0;
    int count = 0;
    // Each search resumes after the whole match, so "aaa" holds "aa" once.
    for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator, at + separator.size()))
        ++count;
    return count;
}
