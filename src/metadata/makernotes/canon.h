// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "exif/tags.h"

// The Canon formatters. A Canon array value arrives as decimal items
// separated by ", "; each formatter returns the settings it finds, which the
// maker-note walk stores as text items (Group 1, format 2).
TTextItems ExposureInfo1Formatter(const std::string& text);    // tag 0x0001
TTextItems ExposureInfo2Formatter(const std::string& text);    // tag 0x0004
TTextItems CustomFunctionsFormatter(const std::string& text);  // tag 0x000F

// Item helpers of the formatters; items count from 0 and are split at ",".

// The code list's text for item `item` of text; "0" when picking or decoding fails.
std::string CodedItemText(const std::string& text, int item, TCodeList codeList);

// Appends the setting name = setting to items unless the setting, trimmed of
// blanks and control characters, is empty. The setting is CodedItemText for
// a coded item, the item as it stands for a plain one.
void CodedItemLine(TTextItems& items, const std::string& text, const std::string& name, int item, TCodeList codeList);
void PlainItemLine(TTextItems& items, const std::string& text, const std::string& name, int item);

// The same with the code list's text for the decimal text of setting.
void CustomFunctionLine(TTextItems& items, const std::string& name, int setting, TCodeList codeList);
