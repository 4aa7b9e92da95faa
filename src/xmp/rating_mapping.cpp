// SPDX-License-Identifier: GPL-3.0-or-later
#include "rating_mapping.h"

#include <algorithm>

namespace {

// Indexed by XmpLabel's value, so LabelName and LabelFromName rely on this order matching the
// enum; index 0 is None's empty name.
constexpr std::array<std::string_view, 6> kLabelNames = {"", "Red", "Yellow", "Green", "Blue", "Purple"};

bool SameLetters(std::string_view a, std::string_view b)
{
    // Only ASCII letters are folded; other bytes must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// "1" to "6" as a number; 0 for anything else.
int NumberText(std::string_view text)
{
    // "3" gives 3; "0", "7", "12" and "" give 0, which no valid number uses, so callers treat 0 as
    // failure.
    return text.size() == 1 && text[0] >= '1' && text[0] <= '6' ? text[0] - '0' : 0;
}

}  // namespace

std::string_view LabelName(XmpLabel label)
{
    return kLabelNames[static_cast<std::size_t>(label)];
}

std::optional<XmpLabel> LabelFromName(std::string_view name)
{
    // Starting at 1 keeps the empty name from matching None.
    for (std::size_t i = 1; i < kLabelNames.size(); ++i)
        if (SameLetters(name, kLabelNames[i]))
            return static_cast<XmpLabel>(i);
    return std::nullopt;
}

XmpLabel RatingMapping::LabelOf(int number) const
{
    // Number n's label sits at index n - 1.
    return number >= 1 && number <= 6 ? labels_[static_cast<std::size_t>(number - 1)] : XmpLabel::None;
}

void RatingMapping::SetLabel(int number, XmpLabel label)
{
    if (number >= 1 && number <= 6)
        labels_[static_cast<std::size_t>(number - 1)] = label;
}

std::optional<int> RatingMapping::RatingOf(int number) const
{
    if (number < 1 || number > 6)
        return std::nullopt;
    // Counted from the best number: 0 steps away is 5 stars, 5 steps is
    // the rejected one.
    const int steps = best_ == Best::One ? number - 1 : 6 - number;
    // With Best::Six, number 4 is 2 steps away and gets 3 stars, and number 1 is 5 steps away and
    // gets -1; with Best::One number 6 is the rejected one.
    return steps == 5 ? -1 : 5 - steps;
}

std::optional<XmpMark> RatingMapping::MarkOf(int number) const
{
    const std::optional<int> rating = RatingOf(number);
    if (!rating)
        return std::nullopt;
    return XmpMark{*rating, LabelOf(number)};
}

std::optional<XmpMark> RatingMapping::MarkOf(std::string_view number) const
{
    return MarkOf(NumberText(number));
}

std::optional<int> RatingMapping::NumberOf(int rating) const
{
    // Unrated 0 and anything above 5 or below -1 map to no number.
    if (rating != -1 && (rating < 1 || rating > 5))
        return std::nullopt;
    const int steps = rating == -1 ? 5 : 5 - rating;
    // The inverse of RatingOf: 3 stars is 2 steps, number 3 with Best::One and 4 with Best::Six;
    // -1 is 5 steps, number 6 or 1.
    return best_ == Best::One ? 1 + steps : 6 - steps;
}

RatingMapping::Best RatingMapping::ParseBest(std::string_view text)
{
    if (text == "1")
        return Best::One;
    if (text == "6")
        return Best::Six;
    throw RatingMappingError("the best number is 1 or 6, not \"" + std::string(text) + "\"");
}

void RatingMapping::ParseLabel(std::string_view text)
{
    const std::size_t equals = text.find('=');
    // Without an '=' the number is taken as 0, as it is for "12=Red" and "=Red", and all of them
    // throw.
    const int number = equals == std::string_view::npos ? 0 : NumberText(text.substr(0, equals));
    if (number == 0)
        throw RatingMappingError("a label is NUMBER=COLOUR with a number from 1 to 6, not \"" + std::string(text) +
                                 "\"");
    // The colour is all text after the first '=', so "1=Red=x" is refused.
    const std::string_view colour = text.substr(equals + 1);
    if (SameLetters(colour, "none")) {
        SetLabel(number, XmpLabel::None);
        return;
    }
    const std::optional<XmpLabel> label = LabelFromName(colour);
    if (!label)
        throw RatingMappingError("the colour of a label is Red, Yellow, Green, Blue, Purple or none, not \"" +
                                 std::string(colour) + "\"");
    SetLabel(number, *label);
}

std::string RatingMapping::SettingText() const
{
    // Numbers without a label are left out, and FromSettingText starts from all-None labels, so
    // the line reads back to an equal mapping.
    std::string text = best_ == Best::One ? "best=1" : "best=6";
    for (int number = 1; number <= 6; ++number)
        if (const XmpLabel label = LabelOf(number); label != XmpLabel::None)
            text += " " + std::to_string(number) + "=" + std::string(LabelName(label));
    return text;
}

RatingMapping RatingMapping::FromSettingText(std::string_view text)
{
    RatingMapping mapping;
    bool first = true;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        // Words are split at single spaces: two spaces in a row give an empty word that ParseLabel
        // refuses, while one trailing space just ends the loop.
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        if (first) {
            // Only the first word may set best; a later "best=..." word goes to ParseLabel and is
            // refused.
            if (word.substr(0, 5) != "best=")
                throw RatingMappingError("a mapping starts with best=1 or best=6, not \"" + std::string(word) + "\"");
            mapping.best_ = ParseBest(word.substr(5));
            first = false;
        } else {
            // A later label for the same number replaces an earlier one.
            mapping.ParseLabel(word);
        }
    }
    // Empty text never enters the loop, so it is refused here.
    if (first)
        throw RatingMappingError("an empty mapping");
    return mapping;
}
