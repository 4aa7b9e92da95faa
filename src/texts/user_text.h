// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

// A text for the user made without Qt: an English pattern in which %1 to %9
// stand for values. sortiva-cli prints its English; the windows translate
// the pattern (QCoreApplication::translate with the same context and
// pattern) and put the values in, so a translation may reorder them.
//
// Patterns are marked where they are written, context and pattern in one
// call, so that lupdate finds them (it is told to read SORTIVA_TEXT as
// QT_TRANSLATE_NOOP):
//
//   throw ImagingError(UserText(SORTIVA_TEXT("JpegDecode", "Picture too large: %1 x %2 pixels"), {w, h}));
struct UserTextPattern {
    const char* Context;
    const char* Pattern;
};
#define SORTIVA_TEXT(context, pattern) (UserTextPattern{context, pattern})

class UserText {
public:
    UserText() = default;
    // A text shown as it stands in every language: a path, the system's
    // reason, libjpeg's message.
    UserText(std::string verbatim) : verbatim_(std::move(verbatim)) {}
    UserText(const char* verbatim) : verbatim_(verbatim) {}
    // A marked pattern; values are verbatim texts or marked ones themselves.
    UserText(UserTextPattern pattern, std::vector<UserText> values = {}) : pattern_(pattern), values_(std::move(values))
    {}
    // Texts one below the other, each translated on its own (a heading and
    // the line under it); the empty ones left out.
    static UserText Lines(const std::vector<UserText>& lines);

    // The pattern with every %N (N from 1 to 9) replaced by the English of
    // value N, in one pass: a value that holds "%2" stays as it is, and a %
    // followed by anything else or by the number of a missing value stays
    // too. A verbatim text as it stands; lines joined by "\n".
    std::string English() const;

    // Whether there is a pattern to translate; false for a verbatim text.
    bool Marked() const { return pattern_.Pattern != nullptr; }
    // Whether the text is lines (Values() holds them), made by Lines().
    bool IsLines() const { return lines_; }
    // No text at all: no pattern, nothing verbatim, no lines.
    bool Empty() const { return !Marked() && verbatim_.empty() && values_.empty(); }
    // The context and pattern as marked; both null for a verbatim text.
    const UserTextPattern& Pattern() const { return pattern_; }
    const std::string& Verbatim() const { return verbatim_; }
    const std::vector<UserText>& Values() const { return values_; }

private:
    UserTextPattern pattern_{nullptr, nullptr};
    std::string verbatim_;
    std::vector<UserText> values_;
    bool lines_ = false;
};

// An error whose message is a UserText: what() is its English, Text() what
// the windows translate. The errors of the rooms below the windows that a
// user reads derive from it.
class UserTextError : public std::runtime_error {
public:
    explicit UserTextError(const UserText& text) : std::runtime_error(text.English()), text_(text) {}
    explicit UserTextError(const std::string& message) : std::runtime_error(message), text_(message) {}
    explicit UserTextError(const char* message) : UserTextError(std::string(message)) {}
    const UserText& Text() const { return text_; }

private:
    UserText text_;
};

// The text of any error: a UserTextError's own, what() as it stands for
// the others.
UserText TextOf(const std::exception& error);
