// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cctype>
#include <string>
#include <string_view>

// A GoogleTest parameter name made from a case's description: letters and
// digits stay, every other character becomes '_' (the only characters
// GoogleTest accepts in a name). Used as
//   INSTANTIATE_TEST_SUITE_P(..., [](const auto& info) { return CaseName(info.param.Description); });
inline std::string CaseName(std::string_view description)
{
    std::string name(description);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}
