#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "exif/tags.h"

inline const std::string ListSeparator = ", ";
inline const std::string CodeSeparator = ",";
inline const std::string NameValueSeparator = " = ";

// The display text of one entry of the EXIF block's own directories.
// bigEndian is the byte order of the block being decoded.
std::string ExifValueText(const TTagEntry& row, uint16_t tag, uint16_t format,
                          const std::string& raw, bool bigEndian);

// The items of raw as text, separated by ListSeparator: at most 8 items unless
// allItems, code list and format string applied.
std::string FormatNumbers(const std::string& raw, uint16_t format, const std::string& codeList,
                          const std::string& formatString, bool allItems, bool bigEndian);

// The value of raw as a number (rationals divided, 0 where there is none).
double NumericValue(const std::string& raw, uint16_t format, bool bigEndian);

// The bytes as one unsigned number in the given byte order, low 32 bits as signed.
int32_t BytesToInteger(std::string_view bytes, bool bigEndian);

// "%d/%d"
std::string FormatRational(int32_t numerator, int32_t denominator);

// The text that codeList ("6:Jpeg,3:Uncompressed") gives for value, or "".
std::string DecodeCodeList(const std::string& codeList, const std::string& value);

// The first 50 characters, codes 0..31 replaced by '.'.
std::string MakePrintable(const std::string& text);

// "1 1/2" -> 1.5, "28/10" -> 2.8; 0 for anything else.
double RationalTextToNumber(const std::string& text);

// The tag formatters of the dictionary rows. FormatFlash and FormatXpText
// throw DecodeFailure on a text they cannot convert.
std::string FormatComponents(const std::string& text);
std::string FormatShutterSpeed(const std::string& text);
std::string FormatFlash(const std::string& text);
std::string FormatXpText(const std::string& text);
std::string FormatGpsCoordinate(const std::string& text);
std::string FormatGpsTime(const std::string& text);
