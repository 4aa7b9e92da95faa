// SPDX-License-Identifier: GPL-3.0-or-later
#include "user_text.h"

#include <cstddef>
#include <string_view>

UserText UserText::Lines(const std::vector<UserText>& lines)
{
    UserText text;
    // Empty texts are dropped. A single remaining text is returned itself, not wrapped as lines.
    // None remaining gives lines with no values, whose English is "".
    for (const UserText& line : lines)
        if (!line.Empty())
            text.values_.push_back(line);
    if (text.values_.size() == 1)
        return text.values_.front();
    text.lines_ = true;
    return text;
}

std::string UserText::English() const
{
    if (lines_) {
        std::string out;
        for (const UserText& line : values_)
            out += (out.empty() ? "" : "\n") + line.English();
        return out;
    }
    if (!Marked())
        return verbatim_;
    const std::string_view pattern = pattern_.Pattern;
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Example: pattern "%1 x %2" with values "640" and "480" gives "640 x 480". "%0", "%%" and
        // "%3" with two values are copied as they stand.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index < values_.size()) {
                out += values_[index].English();
                // Skips the digit. The value's English is inserted but not scanned again for %N.
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

UserText TextOf(const std::exception& error)
{
    // A UserTextError keeps its marked text for translation. Any other exception becomes verbatim
    // what().
    if (const auto* text = dynamic_cast<const UserTextError*>(&error))
        return text->Text();
    return UserText(std::string(error.what()));
}
