// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "exif/tags.h"

inline const std::string ListSeparator = ", ";
inline const std::string CodeSeparator = ",";
inline const std::string NameValueSeparator = " = ";

// The display text of one entry of the EXIF block's own directories.
// bigEndian is the byte order of the block being decoded. When the row's
// formatter cannot read the text it is given (a Flash entry of two items, for
// example), the text is the one a row without that formatter gives.
std::string ExifValueText(const TTagRow& row, uint16_t tag, uint16_t format, const std::string& raw, bool bigEndian);

// The items of raw as text, separated by ListSeparator: at most 8 items unless
// allItems, code list and format string applied. Throws DecodeFailure when
// the format string does not fit the value (see FormatPattern).
std::string FormatNumbers(const std::string& raw, uint16_t format, TCodeList codeList, std::string_view formatString,
                          bool allItems, bool bigEndian);

// The value of raw as a number: integer types read as one number over all
// bytes, rationals as the first item's quotient (0 for a zero denominator),
// FLOAT and DOUBLE as the IEEE value of the first item in the given byte
// order (0 when short, infinite or NaN), anything else 0.
double NumericValue(const std::string& raw, uint16_t format, bool bigEndian);

// The bytes as one unsigned number in the given byte order, low 32 bits as signed.
int32_t BytesToInteger(std::string_view bytes, bool bigEndian);

// "%d/%d"
std::string FormatRational(int32_t numerator, int32_t denominator);

// The label that codeList gives for value, or "": value, trimmed of blanks
// and control characters, must be a code's decimal text as written ("6", "-1"
// or "65535"; not "06" or "+6").
std::string DecodeCodeList(TCodeList codeList, const std::string& value);

// The first 50 characters, codes 0..31 replaced by '.'.
std::string MakePrintable(const std::string& text);

// "1 1/2" -> 1.5, "28/10" -> 2.8; 0 for anything else.
double RationalTextToNumber(const std::string& text);

// One argument of FormatPattern: a text, an integer or a floating-point number.
struct TPatternArg {
    enum TKind { Text, Integer, Number };
    TKind Kind;
    std::string_view TextValue;
    int64_t IntegerValue = 0;
    double NumberValue = 0;

    TPatternArg(std::string_view text) : Kind(Text), TextValue(text) {}
    TPatternArg(const std::string& text) : Kind(Text), TextValue(text) {}
    TPatternArg(const char* text) : Kind(Text), TextValue(text) {}
    TPatternArg(int32_t value) : Kind(Integer), IntegerValue(value) {}
    TPatternArg(int64_t value) : Kind(Integer), IntegerValue(value) {}
    TPatternArg(double value) : Kind(Number), NumberValue(value) {}
};

// Applies a printf-like pattern, each conversion taking the next argument:
// "%s" a text, "%d" an integer, "%f" a number (integer or floating point),
// "%%" a percent sign. A conversion may carry "-" (pad on the right), a width
// (pad with blanks to at least that many characters) and "." with a precision
// (decimals for %f, minimum digits for %d, maximum characters for %s); %f
// without a precision has 6 decimals. Numbers use the decimal separator of
// the current LC_NUMERIC locale: "F%0.1f" of 2.8 is "F2.8" or "F2,8".
// Throws DecodeFailure for an unknown or incomplete conversion, a missing
// argument, an argument of the wrong kind or a width above 1024.
std::string FormatPattern(std::string_view pattern, std::initializer_list<TPatternArg> args);

// x rounded to a whole number, halves away from zero (2.5 -> 3, -2.5 -> -3);
// a result of zero is +0.
double RoundHalfAwayFromZero(double x);

// x rounded to a whole number, halves to the even neighbour (2.5 -> 2,
// 3.5 -> 4), independent of the floating-point rounding mode.
double RoundHalfToEven(double x);

// text without blanks and control characters (codes 0 to 32) at both ends.
std::string TrimBlanks(std::string_view text);

// text as a 32-bit decimal integer: an optional sign, then digits only.
// Empty when it is not one or out of range.
std::optional<int32_t> SignedDecimal(std::string_view text);

// The same after leading blanks and control characters.
std::optional<int32_t> DecimalInteger(std::string_view text);

// The tag formatters of the dictionary rows. FormatFlash and FormatXpText
// throw DecodeFailure on a text they cannot convert.
std::string FormatComponents(const std::string& text);
std::string FormatShutterSpeed(const std::string& text);
std::string FormatFlash(const std::string& text);
std::string FormatXpText(const std::string& text);
std::string FormatGpsCoordinate(const std::string& text);
std::string FormatGpsTime(const std::string& text);
