// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Helpers that pick items out of a value text such as "68, 2, 0, 1". Item
// numbers count from 1; items keep their blanks. An empty separator never
// occurs in a text.

// The part of text before the first separator; all of text when there is none.
std::string TextBefore(const std::string& text, const std::string& separator);

// The part of text after the first separator; empty when there is none.
std::string TextAfter(const std::string& text, const std::string& separator);

// The n-th item of text split at separator; empty when text has fewer than n
// items, the first item for n below 1.
std::string ListItem(const std::string& text, const std::string& separator, int n);

// How often separator occurs in text, counted from the left without overlap.
int CountSeparators(const std::string& text, const std::string& separator);
