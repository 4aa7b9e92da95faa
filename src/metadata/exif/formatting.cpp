// SPDX-License-Identifier: GPL-3.0-or-later
#include "exif/formatting.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "exif/ascii.h"
#include "exif/endind.h"

namespace {

constexpr int kMaxShownItems = 8;
constexpr std::size_t kMaxPrintableLength = 50;
constexpr const char* kFloatItemText = "-9999.99";

// Widths and precisions above this are refused: no pattern of the tables
// comes near it, and it bounds the text a pattern can produce.
constexpr int kMaxPatternField = 1024;

bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The part of text before the first separator, and the continuation after
// it: at most 64 characters starting with the character right after the
// separator's comma. Without a separator the part is empty and the
// continuation starts at the beginning of the text.
struct Split {
    std::string Before;
    std::string Rest;
};

Split SplitAtListSeparator(const std::string& text)
{
    constexpr std::size_t kContinuationLength = 64;
    const std::size_t at = text.find(ListSeparator);
    if (at == std::string::npos)
        return {std::string(), text.substr(0, kContinuationLength)};
    return {text.substr(0, at), text.substr(at + 1, kContinuationLength)};
}

// Three rationals "a/b, c/d, e/f" as three numbers, as the GPS values hold them.
struct Triple {
    double First = 0, Second = 0, Third = 0;
};

Triple SplitThreeRationals(const std::string& text)
{
    const Split a = SplitAtListSeparator(text);
    const Split b = SplitAtListSeparator(a.Rest);
    return {RationalTextToNumber(a.Before), RationalTextToNumber(b.Before), RationalTextToNumber(b.Rest)};
}

// snprintf of one value into a string of the size it needs; numbers use
// the decimal separator of LC_NUMERIC.
template <typename T>
std::string Printed(const std::string& conversion, T value)
{
    const int n = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (n < 0)
        throw DecodeFailure("Format '" + conversion + "': conversion failed");
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), conversion.c_str(), value);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

int32_t DecimalOrThrow(std::string_view text)
{
    if (const auto v = DecimalInteger(text))
        return *v;
    throw DecodeFailure("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace

double RoundHalfAwayFromZero(double x)
{
    // Adding +0 turns -0 into +0, so that "%0.0f" never shows "-0".
    return std::round(x) + 0.0;
}

double RoundHalfToEven(double x)
{
    const double down = std::floor(x);
    const double fraction = x - down;  // exactly 0.5 when x lies halfway
    if (fraction > 0.5)
        return down + 1;
    if (fraction < 0.5)
        return down;
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

std::string TrimBlanks(std::string_view text)
{
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlankOrControl(text[first]))
        ++first;
    while (last > first && IsBlankOrControl(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

std::optional<int32_t> SignedDecimal(std::string_view text)
{
    // from_chars takes a minus sign but no plus sign.
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        if (text.empty() || text[0] < '0' || text[0] > '9')
            return std::nullopt;
    }
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<int32_t> DecimalInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlankOrControl(text[i]))
        ++i;
    return SignedDecimal(text.substr(i));
}

std::string FormatPattern(std::string_view pattern, std::initializer_list<TPatternArg> args)
{
    const auto fail = [&](const char* what) { return DecodeFailure("Format '" + std::string(pattern) + "': " + what); };
    std::string out;
    auto next = args.begin();
    std::size_t i = 0;
    const auto readField = [&] {
        int value = 0;
        for (; i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9'; ++i) {
            value = value * 10 + (pattern[i] - '0');
            if (value > kMaxPatternField)
                throw fail("width or precision too large");
        }
        return value;
    };

    while (i < pattern.size()) {
        const char c = pattern[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i < pattern.size() && pattern[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // "%" ["-"] [width] ["." precision] type
        const bool left = i < pattern.size() && pattern[i] == '-';
        if (left)
            ++i;
        const int width = readField();
        int precision = -1;
        if (i < pattern.size() && pattern[i] == '.') {
            ++i;
            precision = readField();
        }
        if (i == pattern.size())
            throw fail("incomplete conversion");
        const char type = AsciiLower(pattern[i++]);
        if (next == args.end())
            throw fail("missing argument");
        const TPatternArg& arg = *next++;

        if (type == 's') {
            if (arg.Kind != TPatternArg::Text)
                throw fail("%s needs a text");
            std::string_view item = arg.TextValue;
            if (precision >= 0)
                item = item.substr(0, static_cast<std::size_t>(precision));
            const std::size_t pad = item.size() < static_cast<std::size_t>(width) ? width - item.size() : 0;
            if (!left)
                out.append(pad, ' ');
            out += item;
            if (left)
                out.append(pad, ' ');
            continue;
        }
        if (type != 'd' && type != 'f')
            throw fail("unknown conversion");

        // The conversion handed to snprintf is rebuilt here from checked
        // parts, so it always matches the C type of the value passed.
        std::string conversion = "%";
        if (left)
            conversion += '-';
        if (width > 0)
            conversion += std::to_string(width);
        if (precision >= 0)
            conversion += '.' + std::to_string(precision);
        if (type == 'd') {
            if (arg.Kind != TPatternArg::Integer)
                throw fail("%d needs an integer");
            out += Printed(conversion + "lld", static_cast<long long>(arg.IntegerValue));
        } else {
            if (arg.Kind == TPatternArg::Text)
                throw fail("%f needs a number");
            const double v = arg.Kind == TPatternArg::Integer ? static_cast<double>(arg.IntegerValue) : arg.NumberValue;
            out += Printed(conversion + "f", v);
        }
    }
    return out;
}

int32_t BytesToInteger(std::string_view bytes, bool bigEndian)
{
    uint64_t v = 0;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const std::size_t at = bigEndian ? k : bytes.size() - 1 - k;
        v = v * 256 + static_cast<unsigned char>(bytes[at]);
    }
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

std::string FormatRational(int32_t numerator, int32_t denominator)
{
    return FormatPattern("%d/%d", {numerator, denominator});
}

double NumericValue(const std::string& raw, uint16_t format, bool bigEndian)
{
    const std::string_view bytes(raw);
    switch (format) {
    case kFieldByte:
    case kFieldShort:
    case kFieldLong:
    case kFieldSByte:
    case kFieldSShort:
    case kFieldSLong: return BytesToInteger(bytes, bigEndian);
    case kFieldRational:
    case kFieldSRational: {
        const int32_t numerator = BytesToInteger(bytes.substr(0, 4), bigEndian);
        const int32_t denominator =
            BytesToInteger(bytes.size() > 4 ? bytes.substr(4, 4) : std::string_view(), bigEndian);
        if (denominator == 0)
            return 0;
        return static_cast<double>(numerator) / denominator;
    }
    case kFieldFloat:
    case kFieldDouble: {
        // The IEEE value of the first item; nothing usable gives 0.
        const std::size_t size = format == kFieldFloat ? 4 : 8;
        if (bytes.size() < size)
            return 0;
        unsigned char item[8];
        for (std::size_t k = 0; k < size; ++k)
            item[k] = static_cast<unsigned char>(bytes[bigEndian ? size - 1 - k : k]);
        // item now holds the value least significant byte first.
        uint64_t bits = 0;
        for (std::size_t k = size; k-- > 0;)
            bits = bits << 8 | item[k];
        const double v = size == 4 ? std::bit_cast<float>(static_cast<uint32_t>(bits)) : std::bit_cast<double>(bits);
        return std::isfinite(v) ? v : 0;
    }
    default: return 0;
    }
}

std::string DecodeCodeList(TCodeList codeList, const std::string& value)
{
    const std::string text = TrimBlanks(value);
    const std::optional<int32_t> code = SignedDecimal(text);
    // Only the decimal text as std::to_string writes it names a code.
    if (!code || std::to_string(*code) != text)
        return {};
    for (const TCodeLabel& label : codeList)
        if (label.Code == *code)
            return std::string(label.Text);
    return {};
}

std::string MakePrintable(const std::string& text)
{
    std::string result = text.substr(0, kMaxPrintableLength);
    for (char& c : result)
        if (static_cast<unsigned char>(c) < 32)
            c = '.';
    return result;
}

double RationalTextToNumber(const std::string& text)
{
    const std::string trimmed = TrimBlanks(text);
    std::string wholeText = "0", fraction = trimmed;
    if (const std::size_t blank = trimmed.find(' '); blank != std::string::npos) {
        wholeText = trimmed.substr(0, blank);
        fraction = trimmed.substr(blank + 1);
    }
    const std::size_t slash = fraction.find('/');
    if (slash == std::string::npos)
        return 0;
    const auto whole = DecimalInteger(wholeText);
    const auto numerator = DecimalInteger(std::string_view(fraction).substr(0, slash));
    const auto denominator = DecimalInteger(std::string_view(fraction).substr(slash + 1));
    if (!whole || !numerator || !denominator || *denominator == 0)
        return 0;
    // 32-bit factors: the 64-bit product and sum cannot overflow.
    const int64_t total = int64_t{*whole} * *denominator + *numerator;
    return static_cast<double>(total) / *denominator;
}

std::string FormatNumbers(const std::string& raw, uint16_t format, TCodeList codeList, std::string_view formatString,
                          bool allItems, bool bigEndian)
{
    const int size = ItemSize(format);
    if (size == 0)
        return "0";
    const std::string_view bytes(raw);
    std::size_t count = bytes.size() / static_cast<std::size_t>(size);
    if (!allItems && count > kMaxShownItems)
        count = kMaxShownItems;

    std::string result;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string_view item = bytes.substr(k * size, size);
        if (!result.empty())
            result += ListSeparator;
        switch (format) {
        case kFieldByte:
        case kFieldShort:
        case kFieldLong:
        case kFieldSByte:
        case kFieldSShort:
        case kFieldSLong: {
            const std::string number = std::to_string(BytesToInteger(item, bigEndian));
            result += codeList.empty() ? number : DecodeCodeList(codeList, number);
            break;
        }
        case kFieldRational:
        case kFieldSRational:
            result += FormatRational(BytesToInteger(item.substr(0, 4), bigEndian),
                                     BytesToInteger(item.substr(4, 4), bigEndian));
            break;
        case kFieldFloat:
        case kFieldDouble: result += kFloatItemText; break;
        default: result += '?'; break;
        }
    }

    if (formatString.empty())
        return result;
    if (Contains(formatString, "%s"))
        return FormatPattern(formatString, {result});
    return FormatPattern(formatString, {NumericValue(raw, format, bigEndian)});
}

std::string ExifValueText(const TTagRow& row, uint16_t tag, uint16_t format, const std::string& raw, bool bigEndian)
{
    const bool useFormatter = row.Tag != 0 && row.Formatter != nullptr;
    std::string text;
    if (format == kFieldAscii) {
        // Without the terminating zero; zeros inside become dots below.
        text = raw.empty() ? std::string() : raw.substr(0, raw.size() - 1);
    } else if (format == kFieldUndefined) {
        text = '"' + raw.substr(0, raw.find('\0')) + '"';
    } else {
        text = FormatNumbers(raw, format, row.CodeList, row.FormatString, useFormatter, bigEndian);
    }
    if (useFormatter) {
        // A value the formatter cannot convert (a Flash of two items) is
        // shown as a row without a formatter would show it: only this entry
        // is affected, and the walk goes on.
        try {
            text = row.Formatter(text);
        } catch (const DecodeFailure&) {
            TTagRow plain = row;
            plain.Formatter = nullptr;
            return ExifValueText(plain, tag, format, raw, bigEndian);
        }
    } else {
        text = MakePrintable(text);
    }

    if (tag == 0x9286) {
        // UserComment: an 8-byte character-code prefix, then the text; the
        // last byte is left out (a terminating zero where there is one).
        constexpr std::size_t kPrefixLength = 8;
        text = raw.size() > kPrefixLength + 1
                   ? TrimBlanks(std::string_view(raw).substr(kPrefixLength, raw.size() - kPrefixLength - 1))
                   : std::string();
    }
    return text;
}

std::string FormatComponents(const std::string& text)
{
    constexpr const char* kChannels[] = {"", "Y", "Cb", "Cr", "R", "G", "B"};
    std::string result;
    // Characters 2 to 5: the first four value bytes after the opening quote.
    for (std::size_t k = 1; k < 5 && k < text.size(); ++k) {
        const unsigned char code = static_cast<unsigned char>(text[k]);
        if (code >= 1 && code <= 6)
            result += kChannels[code];
    }
    return result;
}

std::string FormatShutterSpeed(const std::string& text)
{
    // The value is APEX: the exposure time is 2 to the minus value.
    const double x = RationalTextToNumber(text);
    const double t = 1 / std::pow(2.0, x);
    std::string result = FormatPattern("%4.4f sec", {t});
    if (t <= 0.5) {
        const double reciprocal = RoundHalfToEven(1 / t);
        // Beyond 64 bits (or infinite) there is no sensible fraction to
        // show; 9.2e18 stays below the largest int64_t, so the cast is exact.
        if (reciprocal < 9.2e18)
            result += FormatPattern(" (1/%d)", {static_cast<int64_t>(reciprocal)});
    }
    return result;
}

std::string FormatFlash(const std::string& text)
{
    const int32_t v = DecimalOrThrow(text);
    std::string result = (v & 1) ? "On" : "Off";
    switch (v & 6) {
    case 2: result += ", UNKNOWN"; break;
    case 4: result += ", no strobe return"; break;
    case 6: result += ", strobe return"; break;
    }
    switch (v & 24) {
    case 8: result += ", forced"; break;
    case 16: result += ", surpressed"; break;
    case 24: result += ", auto mode"; break;
    }
    if (v & 32)
        result += ", no flash function";
    if (v & 64)
        result += ", red-eye reduction";
    return result;
}

std::string FormatXpText(const std::string& text)
{
    // The text lists byte numbers of UTF-16LE code units: fields 1, 3, 5...
    // are the low bytes. The last field is never read, so an even count of
    // bytes never reads its final high byte.
    std::string result;
    std::size_t fieldStart = 0;
    int k = 0;
    for (std::size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', fieldStart)) {
        ++k;
        if (k % 2 == 1) {
            const int32_t code = DecimalOrThrow(std::string_view(text).substr(fieldStart, comma - fieldStart));
            if ((code & 0xFF) != 0)
                result += static_cast<char>(code & 0xFF);
        }
        fieldStart = comma + 1;
    }
    return result;
}

std::string FormatGpsCoordinate(const std::string& text)
{
    const Triple dms = SplitThreeRationals(text);
    double degrees = dms.First, minutes = dms.Second, seconds = dms.Third;
    if (seconds == 0) {
        // Minutes with a fraction ("735/100") carry the seconds.
        const double whole = std::trunc(minutes);
        seconds = (minutes - whole) * 100 * 0.6;
        minutes = whole;
    }
    return FormatPattern(
        "%0.0f Degrees %0.0f Minutes %0.0f Seconds",
        {RoundHalfAwayFromZero(degrees), RoundHalfAwayFromZero(minutes), RoundHalfAwayFromZero(seconds)});
}

std::string FormatGpsTime(const std::string& text)
{
    const Triple hms = SplitThreeRationals(text);
    return FormatPattern("%0.0f:%0.0f:%0.0f", {RoundHalfAwayFromZero(hms.First), RoundHalfAwayFromZero(hms.Second),
                                               RoundHalfAwayFromZero(hms.Third)});
}
