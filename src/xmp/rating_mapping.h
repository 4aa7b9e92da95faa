// SPDX-License-Identifier: GPL-3.0-or-later
// How the numbers 1 to 6 become what editing programs read from XMP:
// xmp:Rating (0 to 5 stars, -1 for rejected) and, when chosen, xmp:Label
// (a colour label).
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The five colour labels that darktable, Lightroom and digiKam share, as
// xmp:Label spells them.
enum class XmpLabel { None, Red, Yellow, Green, Blue, Purple };

// "Red" ... "Purple"; empty for None.
std::string_view LabelName(XmpLabel label);
// The label of a name in any letter case; nothing for any other text
// (None is never returned: an empty name is no label).
std::optional<XmpLabel> LabelFromName(std::string_view name);

// What a number writes: its rating and its label (None: no label written).
struct XmpMark {
    int Rating = 0;
    XmpLabel Label = XmpLabel::None;
    bool operator==(const XmpMark&) const = default;
};

// A text of the mapping's options that does not parse; what() says why in
// English, naming the option's text.
class RatingMappingError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The mapping from numbers to XMP, a value that the copy reads with its
// controls.
//
// By default number 1 is the best: numbers 1 to 5 become 5 down to 1 stars
// and 6 becomes -1, rejected (as school marks run from 1, the best, to 6).
// With SixIsBest the scale is the other way round: 6 to 2 become 5 down to 1
// stars and 1 becomes rejected. A label per number is optional.
class RatingMapping {
public:
    enum class Best { One, Six };

    RatingMapping() = default;

    Best BestNumber() const { return best_; }
    void SetBestNumber(Best best) { best_ = best; }
    // The label of number (1 to 6); None for other numbers.
    XmpLabel LabelOf(int number) const;
    // Sets the label of number (1 to 6); other numbers are ignored.
    void SetLabel(int number, XmpLabel label);

    // The rating of number: 5 to 1 or -1 as above; nothing for a number
    // outside 1 to 6 (such a number writes nothing).
    std::optional<int> RatingOf(int number) const;
    // The rating and label of number; nothing outside 1 to 6.
    std::optional<XmpMark> MarkOf(int number) const;
    // The same for a number as the list holds it ("1" to "6").
    std::optional<XmpMark> MarkOf(std::string_view number) const;

    // The way back, for a picture's own rating: the number whose rating is
    // rating (1 to 5 stars, or -1 rejected); nothing for 0 (unrated) and
    // anything else.
    std::optional<int> NumberOf(int rating) const;

    // The options' forms. ParseBest takes "1" or "6"; ParseLabel takes
    // "N=COLOUR" with N from 1 to 6 and one of the five colours in any
    // letter case, or "N=none" to drop N's label. Both throw
    // RatingMappingError for any other text.
    static Best ParseBest(std::string_view text);
    void ParseLabel(std::string_view text);

    // The whole mapping as one line for a settings file, "best=1" then
    // " N=COLOUR" for each number with a label ("best=1 1=Green 6=Red"), and
    // back. FromSettingText throws RatingMappingError for a line that is not
    // of that form.
    std::string SettingText() const;
    static RatingMapping FromSettingText(std::string_view text);

    bool operator==(const RatingMapping&) const = default;

private:
    Best best_ = Best::One;
    std::array<XmpLabel, 6> labels_{};
};
