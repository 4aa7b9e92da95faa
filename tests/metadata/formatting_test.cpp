// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>

#include "exif/endind.h"
#include "exif/formatting.h"

namespace {

// Each int becomes one char, so values 128 to 255 are written as those byte values whatever the
// signedness of char.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

std::string Repeat(const std::string& item, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += item;
    return s;
}

// Sets LC_NUMERIC for the lifetime of the object and restores the former
// setting afterwards.
class NumericLocale {
public:
    // The current setting is copied into saved_ before switching, because the string setlocale
    // returns can be overwritten by the next setlocale call. A null answer falls back to "C". ok_
    // records whether the requested locale was accepted.
    explicit NumericLocale(const char* name)
    {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = current ? current : "C";
        ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    // The destructor also runs when an ASSERT inside a check returns early, so a failed case does
    // not leave the comma locale in place for later tests.
    ~NumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    // Copies are deleted so that a setting is restored only once, by the guard that saved it.
    NumericLocale(const NumericLocale&) = delete;
    NumericLocale& operator=(const NumericLocale&) = delete;

    bool Ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};

// The two decimal separators every text is checked with. The comma locale
// must exist (./test generates it): a missing one fails the test.
struct LocaleCase {
    const char* Name;
    char Point;
};
// The "C" locale uses a point as decimal separator, and the German UTF-8 locale uses a comma.
constexpr LocaleCase kLocales[] = {{"C", '.'}, {"de_DE.UTF-8", ','}};

// Runs check once per locale; check receives whether the comma is in use.
template <typename Check>
void InEachLocale(Check check)
{
    for (const LocaleCase& locale : kLocales) {
        SCOPED_TRACE(locale.Name);
        NumericLocale guard(locale.Name);
        // ASSERT_TRUE returns from InEachLocale when a locale is missing, so the locales after it
        // are not run.
        ASSERT_TRUE(guard.Ok()) << "locale " << locale.Name << " is missing";
        // Checks that the switch took effect, so a comma expectation is never compared against the
        // wrong separator.
        ASSERT_EQ(std::localeconv()->decimal_point[0], locale.Point);
        check(locale.Point == ',');
    }
}

// Expected text in the "." locale and, where it differs, in the "," locale.
struct Expected {
    const char* Point;
    const char* Comma = nullptr;
    // A null Comma means the text is the same in both locales, as it is for texts without a
    // decimal number.
    const char* For(bool comma) const { return comma && Comma ? Comma : Point; }
};

// Kind selects the tag table LookupTagEntry searches (image or GPS). Format is the TIFF type
// number. Raw holds the value bytes in the order BigEndian states.
struct EntryCase {
    const char* What;
    uint16_t Tag;
    int Kind;
    uint16_t Format;
    std::string Raw;
    bool BigEndian;
    Expected Text;
};

// kLe166 is the little-endian SHORT 6. kBe322810 is the big-endian RATIONAL 28/10, that is 2.8.
const std::string kLe166 = Bytes({6, 0});
const std::string kBe322810 = Bytes({0, 0, 0, 28, 0, 0, 0, 10});

// Both halves go through uint32_t, so a negative part is written in two's complement: -1 becomes
// FF FF FF FF. The result is always big-endian.
std::string Rational(int32_t n, int32_t d)
{
    const auto u = static_cast<uint32_t>(n), v = static_cast<uint32_t>(d);
    return Bytes({int(u >> 24), int(u >> 16 & 0xFF), int(u >> 8 & 0xFF), int(u & 0xFF), int(v >> 24),
                  int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)});
}

// memcpy copies the float's bit pattern without aliasing the object. For example, 2.5f has the
// bits 0x40200000 and gives the bytes 40 20 00 00.
std::string FloatBigEndian(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return Bytes({int(bits >> 24), int(bits >> 16 & 0xFF), int(bits >> 8 & 0xFF), int(bits & 0xFF)});
}

// Each ASCII character is followed by a zero byte, which gives the UTF-16 little-endian form that
// the XP text cases feed in.
std::string Utf16Le(const std::string& ascii)
{
    std::string s;
    for (char c : ascii) {
        s += c;
        s += '\0';
    }
    return s;
}

// With its terminator this is 61 bytes. The expected text starts 10 characters in, so it is the 50
// characters the cut leaves.
const std::string kSixty(60, 'x');

// clang-format off
const EntryCase kEntryCases[] = {
    {"code list", 0x0103, kDirImage, 3, Bytes({0, 6}), true, {"Jpeg"}},
    {"code missing from the list", 0x0103, kDirImage, 3, Bytes({0, 7}), true, {""}},
    {"code list per item", 0x0103, kDirImage, 3, Bytes({0, 6, 0, 7, 0, 1}), true, {"Jpeg, , TIFF"}},
    {"code list, little-endian", 0x0106, kDirImage, 3, Bytes({2, 0}), false, {"RGB"}},
    {"degree sign", 0x0112, kDirImage, 3, kLe166, false, {"CounterClockwise 90\xB0"}},
    {"at most 8 items", 0x0102, kDirImage, 3,
     Bytes({1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0}), false,
     {"1, 2, 3, 4, 5, 6, 7, 8"}},
    {"bytes after the last whole item", 0x0102, kDirImage, 3, Bytes({0, 9, 1}), true, {"9"}},
    {"no bytes", 0x0102, kDirImage, 3, "", true, {""}},
    {"long ASCII cut to 50", 0x010E, kDirImage, 2, kSixty + '\0', true, {kSixty.c_str() + 10}},
    {"ASCII inner zeros become dots", 0x010F, kDirImage, 2, std::string("Canon\0\0\0", 8), true,
     {"Canon.."}},
    {"empty ASCII", 0x010F, kDirImage, 2, "", true, {""}},
    {"UNDEFINED quoted without terminator", 0x9000, kDirImage, 7, "0220", true, {"\"0220\""}},
    {"UNDEFINED up to the first zero", 0x9000, kDirImage, 7, std::string("02\0" "20", 5), true,
     {"\"02\""}},
    {"UNDEFINED ignores the code list", 0xA300, kDirImage, 7, Bytes({3}), true, {"\".\""}},
    {"UserComment", 0x9286, kDirImage, 7, std::string("ASCII\0\0\0Hello\0", 14), false, {"Hello"}},
    {"UserComment trimmed", 0x9286, kDirImage, 7, std::string("ASCII\0\0\0 \tHi \n\0", 15), false,
     {"Hi"}},
    {"UserComment of 9 bytes", 0x9286, kDirImage, 7, std::string("ASCII\0\0\0X", 9), false, {""}},
    {"UserComment of 3 bytes", 0x9286, kDirImage, 7, "ASC", false, {""}},
    {"rational shown as a fraction", 0x9203, kDirImage, 10, Rational(5, 0), true, {"5/0"}},
    {"signed rational", 0x9204, kDirImage, 10, Rational(-1, 3), true, {"-1/3"}},
    {"denominator 0 through a number pattern", 0x011A, kDirImage, 5, Rational(5, 0), true,
     {" 0.00", " 0,00"}},
    {"LONG of 2^31", 0x0111, kDirImage, 4, Bytes({0x80, 0, 0, 0}), true, {"-2147483648"}},
    {"LONG all ones", 0x0111, kDirImage, 4, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), false, {"-1"}},
    {"SSHORT is not sign-extended", 0x0102, kDirImage, 8, Bytes({0xFF, 0xFF}), true, {"65535"}},
    {"SBYTE is not sign-extended", 0x0102, kDirImage, 6, Bytes({0xFF}), true, {"255"}},
    {"%s pattern", 0x829A, kDirImage, 5, Rational(1, 60), true, {"1/60 sec"}},
    {"%s pattern, not reduced", 0x829A, kDirImage, 5, Rational(10, 1), true, {"10/1 sec"}},
    {"FNumber", 0x829D, kDirImage, 5, kBe322810, true, {"F2.8", "F2,8"}},
    {"XResolution", 0x011A, kDirImage, 5, Rational(72, 1), true, {"72.00", "72,00"}},
    {"FocalLength padded", 0x920A, kDirImage, 5, Rational(58, 10), true, {" 5.80 mm", " 5,80 mm"}},
    {"35 mm focal length", 0xA405, kDirImage, 3, Bytes({35, 0}), false, {"35.00 mm", "35,00 mm"}},
    {"APEX aperture not converted", 0x9202, kDirImage, 5, Rational(297, 100), true,
     {"F3.0", "F3,0"}},
    {"shutter speed", 0x9201, kDirImage, 10, Rational(6, 1), true,
     {"0.0156 sec (1/64)", "0,0156 sec (1/64)"}},
    {"long shutter speed", 0x9201, kDirImage, 10, Rational(-1, 1), true,
     {"2.0000 sec", "2,0000 sec"}},
    {"flash", 0x9209, kDirImage, 3, Bytes({0, 0x19}), true, {"On, auto mode"}},
    {"flash given as text", 0x9209, kDirImage, 2, std::string("16\0", 3), true, {"Off, surpressed"}},
    {"components YCbCr", 0x9101, kDirImage, 7, Bytes({1, 2, 3, 0}), true, {"YCbCr"}},
    {"components RGB", 0x9101, kDirImage, 7, Bytes({4, 5, 6, 0}), false, {"RGB"}},
    {"XP text", 0x9C9B, kDirImage, 1, Utf16Le("Test"), false, {"Test"}},
    {"XP text of ten characters", 0x9C9F, kDirImage, 1, Utf16Le("Ten chars!"), false,
     {"Ten chars!"}},
    {"GPS coordinate", 0x0002, kDirGps, 5,
     Rational(48, 1) + Rational(7, 1) + Rational(3900, 100), true,
     {"48 Degrees 7 Minutes 39 Seconds"}},
    {"GPS coordinate with decimal minutes", 0x0004, kDirGps, 5,
     Rational(48, 1) + Rational(735, 100) + Rational(0, 1), true,
     {"48 Degrees 7 Minutes 21 Seconds"}},
    {"GPS time", 0x0007, kDirGps, 5, Rational(14, 1) + Rational(5, 1) + Rational(3040, 100), true,
     {"14:5:30"}},
    {"GPSVersionID reads as no row: no formatter", 0x0000, kDirGps, 1, Bytes({2, 2, 0, 0}), true,
     {"2, 2, 0, 0"}},
    {"GPS code list", 0x0005, kDirGps, 1, Bytes({0}), true, {"Sealevel"}},
    {"formatter row in the wrong kind", 0x0002, kDirImage, 5, Rational(48, 1), true, {"48/1"}},
    {"unknown tag", 0x1234, kDirImage, 3, Bytes({0, 5}), true, {"5"}},
    {"control characters of numbers' text", 0x1234, kDirImage, 1, Repeat(Bytes({9}), 20), true,
     {"9, 9, 9, 9, 9, 9, 9, 9"}},
    {"FLOAT item", 0x1234, kDirImage, 11, FloatBigEndian(2.8f), true, {"-9999.99"}},
    {"DOUBLE items through %s", 0x829A, kDirImage, 12, std::string(16, '\0'), true,
     {"-9999.99, -9999.99 sec"}},
    {"FLOAT through a number pattern", 0x829D, kDirImage, 11, FloatBigEndian(2.8f), true,
     {"F2.8", "F2,8"}},
    {"type without size", 0x1234, kDirImage, 0, "abcd", true, {"0"}},
    {"type without size keeps its pattern out", 0x011A, kDirImage, 13, Rational(72, 1), true, {"0"}},
};
// clang-format on

TEST(ExifValueText, GivesTheDisplayTextOfEachKindOfEntry)
{
    // The whole table runs once per locale. Entries with no comma text must give the same string
    // under both separators.
    InEachLocale([](bool comma) {
        for (const EntryCase& c : kEntryCases) {
            // LookupTagEntry returns a row for the unknown 0x1234 as well, so every case here has
            // a row to format with.
            const TTagRow& row = LookupTagEntry(c.Tag, c.Kind);
            EXPECT_EQ(ExifValueText(row, c.Tag, c.Format, c.Raw, c.BigEndian), c.Text.For(comma)) << c.What;
        }
    });
}

TEST(ExifValueText, ShowsAValueItsFormatterCannotConvertAsAPlainRowWould)
{
    // Flash has a formatter, and the values below are ones it cannot convert. Each must come out
    // as the plain number or text list that a row without a formatter would give.
    const TTagRow& flash = LookupTagEntry(0x9209, kDirImage);
    // The big-endian SHORTs 00 01 and 00 00 give the items 1 and 0.
    EXPECT_EQ(ExifValueText(flash, 0x9209, 3, Bytes({0, 1, 0, 0}), true), "1, 0");
    EXPECT_EQ(ExifValueText(flash, 0x9209, 2, std::string("on\0", 3), true), "on");
    EXPECT_EQ(ExifValueText(flash, 0x9209, 3, "", true), "");
    // Nine items: a plain row shows eight.
    EXPECT_EQ(ExifValueText(flash, 0x9209, 1, Repeat(Bytes({1}), 9), true), "1, 1, 1, 1, 1, 1, 1, 1");
}

TEST(FormatNumbers, GivesEveryItemWhenAskedAndAppliesPatterns)
{
    constexpr TCodeLabel kJpeg[] = {{6, "Jpeg"}};
    const std::string ten = Repeat(Bytes({0, 0, 0, 7}), 10);
    // The fifth argument asks for every item. With true, all ten LONG 7s are listed; with false,
    // the list is cut to the first eight.
    EXPECT_EQ(FormatNumbers(ten, 4, {}, "", true, true), "7, 7, 7, 7, 7, 7, 7, 7, 7, 7");
    EXPECT_EQ(FormatNumbers(ten, 4, {}, "", false, true), "7, 7, 7, 7, 7, 7, 7, 7");
    // A number pattern reads the whole raw value as one integer.
    EXPECT_EQ(FormatNumbers(Bytes({0, 1, 0, 2}), 3, {}, "%5.2f", false, true), "65538.00");
    // A %s pattern gets the item list instead of one integer. The same bytes read as one integer
    // are 0x00010002 = 65538, as the line before shows.
    EXPECT_EQ(FormatNumbers(Bytes({0, 1, 0, 2}), 3, {}, "%s px", false, true), "1, 2 px");
    // The code list maps 6 to Jpeg before the pattern wraps the label.
    EXPECT_EQ(FormatNumbers(Bytes({0, 6}), 3, kJpeg, "[%s]", false, true), "[Jpeg]");
    // A rational ignores the code list; ASCII items inside are "?".
    EXPECT_EQ(FormatNumbers(Rational(6, 1), 5, kJpeg, "", false, true), "6/1");
    // ASCII (type 2) and UNDEFINED (type 7) both give one "?" per byte, here two.
    EXPECT_EQ(FormatNumbers("ab", 2, {}, "", false, true), "?, ?");
    EXPECT_EQ(FormatNumbers("ab", 7, {}, "", false, true), "?, ?");
    // A pattern that does not fit the value is a decoding failure.
    EXPECT_THROW(FormatNumbers(Bytes({0, 6}), 3, {}, "%d", false, true), DecodeFailure);
}

TEST(NumericValue, ReadsIntegersRationalsAndFloats)
{
    struct Case {
        const char* What;
        std::string Raw;
        uint16_t Format;
        bool BigEndian;
        double Expected;
    };
    // NaN and infinity are expected to read as 0, like the non-numeric types.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Copies the host representation of the double, so these cases rely on a little-endian host.
    const auto doubleLe = [](double d) {
        std::string s(8, '\0');
        std::memcpy(s.data(), &d, 8);  // this machine is little-endian
        return s;
    };
    // Worked values: 00 01 00 02 read as one big-endian integer is 65538. The little-endian FLOAT
    // bytes 00 00 20 40 are 0x40200000 = 2.5. A 4-byte rational or a 2-byte FLOAT is too short for
    // its type and reads as 0. Only the first rational or double item counts.
    const Case cases[] = {
        {"SHORT", Bytes({0, 35}), 3, true, 35},
        {"SHORT little-endian", Bytes({35, 0}), 3, false, 35},
        {"two SHORTs as one number", Bytes({0, 1, 0, 2}), 3, true, 65538},
        {"LONG is signed", Bytes({0xFF, 0xFF, 0xFF, 0xFE}), 4, true, -2},
        {"SBYTE is not sign-extended", Bytes({0xFF}), 6, true, 255},
        {"RATIONAL", kBe322810, 5, true, 2.8},
        {"first rational only", Rational(1, 4) + Rational(9, 1), 5, true, 0.25},
        {"SRATIONAL", Rational(-3, 4), 10, true, -0.75},
        {"denominator 0", Rational(3, 0), 5, true, 0},
        {"short rational", Bytes({0, 0, 0, 3}), 5, true, 0},
        {"ASCII", "12", 2, true, 0},
        {"UNDEFINED", "12", 7, true, 0},
        {"type 0", "12", 0, true, 0},
        {"type 13", "12", 13, true, 0},
        {"FLOAT big-endian", FloatBigEndian(2.5f), 11, true, 2.5},
        {"FLOAT little-endian", Bytes({0, 0, 0x20, 0x40}), 11, false, 2.5},
        {"DOUBLE little-endian, first item", doubleLe(-1.25) + doubleLe(7), 12, false, -1.25},
        {"DOUBLE NaN", doubleLe(nan), 12, false, 0},
        {"DOUBLE infinite", doubleLe(inf), 12, false, 0},
        {"short FLOAT", Bytes({0x40, 0x20}), 11, true, 0},
    };
    // EXPECT_DOUBLE_EQ allows four units in the last place, so 28/10 computed in double matches
    // the literal 2.8.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NumericValue(c.Raw, c.Format, c.BigEndian), c.Expected) << c.What;
}

TEST(BytesToInteger, ReadsInByteOrderAndKeepsTheLow32Bits)
{
    // No bytes give 0.
    EXPECT_EQ(BytesToInteger("", true), 0);
    // The bytes 01 02 are 0x0102 = 258 big-endian and 0x0201 = 513 little-endian.
    EXPECT_EQ(BytesToInteger(Bytes({1, 2}), true), 258);
    EXPECT_EQ(BytesToInteger(Bytes({1, 2}), false), 513);
    // The top bit set gives the int32 minimum, so the result is a signed 32-bit value.
    EXPECT_EQ(BytesToInteger(Bytes({0x80, 0, 0, 0}), true), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(BytesToInteger(Bytes({0xFF, 0xFF, 0xFF, 0xFF}), false), -1);
    EXPECT_EQ(BytesToInteger(Bytes({9, 0, 0, 0, 5}), true), 5);  // the 9 is above bit 31
    // In little-endian order the 5 is the lowest byte, and the 9, the fifth byte, lies above bit
    // 31 and is dropped.
    EXPECT_EQ(BytesToInteger(Bytes({5, 0, 0, 0, 9}), false), 5);
    // Twelve 0xFF bytes keep 32 one bits, which is -1.
    EXPECT_EQ(BytesToInteger(std::string(12, '\xFF'), true), -1);
}

TEST(FormatRational, KeepsSignsAndDoesNotReduce)
{
    // 28/10 is not reduced to 14/5, and no division takes place, so a zero or -1 denominator
    // prints just as given.
    EXPECT_EQ(FormatRational(28, 10), "28/10");
    EXPECT_EQ(FormatRational(-1, 0), "-1/0");
    EXPECT_EQ(FormatRational(std::numeric_limits<int32_t>::min(), -1), "-2147483648/-1");
}

TEST(DecodeCodeList, MatchesTheCodeAsText)
{
    // The input is trimmed and must then equal a code's own decimal text. So "-2" and "65535"
    // match, while "06" and "+6" do not.
    constexpr TCodeLabel kList[] = {{6, "Jpeg"}, {3, "Uncompressed"}, {1, "TIFF"}, {-2, "Minus two"}, {65535, "Low"}};
    EXPECT_EQ(DecodeCodeList(kList, "6"), "Jpeg");
    EXPECT_EQ(DecodeCodeList(kList, "1"), "TIFF");  // the last entry
    // Blanks, tab, CR and LF around the digits are trimmed away, so " 3" with a line end still
    // names code 3.
    EXPECT_EQ(DecodeCodeList(kList, " 3\t\r\n"), "Uncompressed");
    EXPECT_EQ(DecodeCodeList(kList, "-2"), "Minus two");
    EXPECT_EQ(DecodeCodeList(kList, "65535"), "Low");
    // Only the code's own decimal text names it.
    for (const char* other : {"06", "+6", "6.0", "6 6", "-0", "7", "", "Jpeg", "99999999999"})
        EXPECT_EQ(DecodeCodeList(kList, other), "") << other;
    // An empty list names nothing.
    EXPECT_EQ(DecodeCodeList({}, "6"), "");
    // The first label of a code counts; labels keep their blanks.
    constexpr TCodeLabel kTwice[] = {{1, " On"}, {1, "Off"}, {2, ""}};
    // The first entry with a matching code wins, and its label keeps its leading blank.
    EXPECT_EQ(DecodeCodeList(kTwice, "1"), " On");
    // An empty label gives the same empty result as no match, so the result alone does not show
    // whether code 2 is listed.
    EXPECT_EQ(DecodeCodeList(kTwice, "2"), "");
}

TEST(MakePrintable, CutsTo50AndDotsControlCharacters)
{
    // Only codes below 32 become dots: NUL and 0x1F do, while the space, 0x7F and 0xFF are kept.
    EXPECT_EQ(MakePrintable(std::string("a\0b\x1F\x20\x7F\xFF", 7)), "a.b. \x7F\xFF");
    // 51 characters are cut to the first 50.
    EXPECT_EQ(MakePrintable(std::string(51, 'y')), std::string(50, 'y'));
    EXPECT_EQ(MakePrintable(""), "");
}

TEST(RationalTextToNumber, ReadsFractionsAndMixedNumbers)
{
    // Worked value: "2147483647 2147483647/2147483647" is (2147483647 x 2147483647 + 2147483647) /
    // 2147483647 = 2147483648, which lies beyond int32 and is still kept. A whole number alone, a
    // zero denominator, more than one fraction, a non-digit or a part beyond int32 all give 0.
    const std::pair<const char*, double> cases[] = {
        {"1 1/2", 1.5},
        {"28/10", 2.8},
        {"-1/3", -1.0 / 3},
        {" \t3/4\r\n", 0.75},
        {"-2 1/2", -1.5},  // whole part times denominator, plus numerator
        {"-2147483648/1", -2147483648.0},
        {"2147483647 2147483647/2147483647", 2147483648.0},
        {"5", 0},
        {"1/0", 0},
        {"12/1, 30/1", 0},
        {"1/2/3", 0},
        {"a/2", 0},
        {"2147483648/1", 0},
        {"1/", 0},
        {"", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(RationalTextToNumber(text), value) << text;
}

TEST(DecimalInteger, AcceptsLeadingBlanksASignAndDigitsOnly)
{
    // Leading blanks and one sign are accepted. The result is an optional holding the int32 value.
    EXPECT_EQ(DecimalInteger(" 42"), 42);
    EXPECT_EQ(DecimalInteger("-2147483648"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(DecimalInteger("+7"), 7);
    // Trailing or inner blanks, a hex prefix and values past the int32 range leave the optional
    // empty.
    for (const char* bad : {"", " ", "-", "42 ", "4 2", "0x10", "2147483648", "99999999999999999999"})
        EXPECT_FALSE(DecimalInteger(bad).has_value()) << bad;
}

TEST(Formatters, ShutterSpeedShowsSecondsAndTheFraction)
{
    // The text is an APEX value v, and the time is 2 to the power -v. So 6 gives 1/64 = 0.015625,
    // shown as 0.0156 with the fraction 1/64. Times of 1 second and above get no fraction, and
    // unreadable text counts as 0, that is 1 second. 1 1/2 gives 0.3536, and 1/t = 2.83 is shown
    // as 1/3. 2^-2000 is below the smallest double, so t is 0 and no fraction is shown.
    InEachLocale([](bool comma) {
        const std::pair<const char*, Expected> cases[] = {
            {"6/1", {"0.0156 sec (1/64)", "0,0156 sec (1/64)"}},
            {"0/1", {"1.0000 sec", "1,0000 sec"}},
            {"1/1", {"0.5000 sec (1/2)", "0,5000 sec (1/2)"}},
            {"-1/1", {"2.0000 sec", "2,0000 sec"}},
            {"1 1/2", {"0.3536 sec (1/3)", "0,3536 sec (1/3)"}},
            {"not a number", {"1.0000 sec", "1,0000 sec"}},
            {"40/1", {"0.0000 sec (1/1099511627776)", "0,0000 sec (1/1099511627776)"}},
            {"2000/1", {"0.0000 sec", "0,0000 sec"}},  // 1/t beyond any integer
        };
        for (const auto& [text, expected] : cases)
            EXPECT_EQ(FormatShutterSpeed(text), expected.For(comma)) << text;
    });
}

TEST(Formatters, FlashNamesItsBits)
{
    // The value's bits, as the cases show: 25 = 0x19 sets bits 0, 3 and 4 (on, auto). 95 = 0x5F
    // adds bits 1, 2 and 6 to those. 13 has bits 1-2 = 2 (no strobe return) and bits 3-4 = 1
    // (forced). 32 sets bit 5, and 2 gives bits 1-2 = 1, named UNKNOWN.
    const std::pair<const char*, const char*> cases[] = {
        {"25", "On, auto mode"},
        {"16", "Off, surpressed"},
        {"95", "On, strobe return, auto mode, red-eye reduction"},
        {"0", "Off"},
        {"2", "Off, UNKNOWN"},
        {"13", "On, no strobe return, forced"},
        {"32", "Off, no flash function"},
        {" 65", "On, red-eye reduction"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(FormatFlash(text), expected) << text;
    // Text that is not a single int32, whether a list, an empty string, a word or 9999999999,
    // throws DecodeFailure.
    for (const char* bad : {"1, 0", "", "On", "9999999999"})
        EXPECT_THROW(FormatFlash(bad), DecodeFailure) << bad;
}

TEST(Formatters, XpTextTakesTheLowBytesOfOddFields)
{
    // Fields pair up as UTF-16 code units. The first field of each pair is read and only its low 8
    // bits are kept, so 321 = 0x141 gives 0x41, 'A'.
    const std::pair<const char*, const char*> cases[] = {
        {"84, 0, 101, 0, 115, 0, 116, 0", "Test"},
        {"65, 0, 66", "A"},    // the last field is never read
        {"0, 1, 65, 0", "A"},  // zero low bytes are left out
        {"321, 0", "A"},       // low 8 bits of the code
        {"72, 0, 105", "H"},
        {"", ""},
        {"65", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(FormatXpText(text), expected) << text;
    // A non-number in a field that is read throws, and so does an empty field in that place.
    EXPECT_THROW(FormatXpText("a, 0, 66, 0"), DecodeFailure);
    EXPECT_THROW(FormatXpText("65, 0, , 0"), DecodeFailure);
    EXPECT_NO_THROW(FormatXpText("65, x, 66, 0"));  // even fields are not read
}

TEST(Formatters, ComponentsNameTheChannels)
{
    // The input is the quoted text of an UNDEFINED value. The bytes 1 to 6 name Y, Cb, Cr, R, G
    // and B.
    EXPECT_EQ(FormatComponents("\"\x01\x02\x03\""), "YCbCr");
    EXPECT_EQ(FormatComponents("\"\x04\x05\x06\""), "RGB");
    EXPECT_EQ(FormatComponents("\"\x01\x07\x01\x02\x03\""), "YYCb");  // bytes 1 to 4 only
    EXPECT_EQ(FormatComponents("\"\""), "");
    EXPECT_EQ(FormatComponents(""), "");
    // Text without the surrounding quotes names nothing.
    EXPECT_EQ(FormatComponents("1, 2, 3, 0"), "");
}

TEST(Formatters, GpsTextsRoundHalvesAwayFromZero)
{
    // The check ignores the locale flag, because the GPS texts hold only integers and both locales
    // must give the same strings.
    InEachLocale([](bool) {
        // Each part rounds half away from zero: 1/2 gives 1, 5/2 gives 3, 7/2 gives 4, -1/2 gives
        // -1, and -1/4 gives 0 with no minus sign.
        const std::pair<const char*, const char*> coordinates[] = {
            {"48/1, 7/1, 3900/100", "48 Degrees 7 Minutes 39 Seconds"},
            {"48/1, 735/100, 0/1", "48 Degrees 7 Minutes 21 Seconds"},
            {"1/2, 5/2, 7/2", "1 Degrees 3 Minutes 4 Seconds"},
            {"-1/2, 0/1, 1/1", "-1 Degrees 0 Minutes 1 Seconds"},
            {"-1/4, 0/1, 1/1", "0 Degrees 0 Minutes 1 Seconds"},
            {"48/1", "0 Degrees 0 Minutes 48 Seconds"},  // no separator: the text goes on
            {"10/1, 20/1", "10 Degrees 0 Minutes 20 Seconds"},
            {"", "0 Degrees 0 Minutes 0 Seconds"},
        };
        for (const auto& [text, expected] : coordinates)
            EXPECT_EQ(FormatGpsCoordinate(text), expected) << text;

        // Each part rounds on its own: 23/2, 59/2 and 121/2 give 12, 30 and 61, with no wrapping
        // past 59.
        const std::pair<const char*, const char*> times[] = {
            {"14/1, 5/1, 3040/100", "14:5:30"},
            {"23/2, 59/2, 121/2", "12:30:61"},
            {"14/1, 30/4, 0/1", "14:8:0"},  // no carrying of fractions into seconds
        };
        for (const auto& [text, expected] : times)
            EXPECT_EQ(FormatGpsTime(text), expected) << text;
    });
}

TEST(Formatters, GpsContinuationIsCutAt64Characters)
{
    // The seconds part lies beyond the 64 characters that follow the
    // minutes' separator, so only its beginning is read.
    const std::string text = "1/1, 2/1, " + std::string(70, ' ') + "5/1";
    EXPECT_EQ(FormatGpsCoordinate(text), "1 Degrees 2 Minutes 0 Seconds");
}

TEST(FormatPattern, FormatsTextsIntegersAndNumbers)
{
    // TPatternArg holds a text, an integer or a double, and each conversion must match the kind of
    // its argument.
    InEachLocale([](bool comma) {
        struct Case {
            const char* Pattern;
            TPatternArg Arg;
            Expected Text;
        };
        // %d takes 2^40 whole, so integer arguments are wider than 32 bits. %D is accepted like
        // %d, %% gives one percent sign, and a pattern without conversions is copied unchanged.
        const Case cases[] = {
            {"%s sec", "1/60", {"1/60 sec"}},
            {"F%0.1f", 2.8, {"F2.8", "F2,8"}},
            {"%5.2f mm", 5.8, {" 5.80 mm", " 5,80 mm"}},
            {"%5.2f", 123456.789, {"123456.79", "123456,79"}},
            {"%4.4f sec", 1.0 / 64, {"0.0156 sec", "0,0156 sec"}},
            {"%f", 1, {"1.000000", "1,000000"}},
            {"%0.0f", 2.5, {"2"}},  // printf rounds the tie to even
            {"%-6s|", "ab", {"ab    |"}},
            {"%5s", "ab", {"   ab"}},
            {"%.2s", "abcd", {"ab"}},
            {"%3d", 7, {"  7"}},
            {"%-3d|", 7, {"7  |"}},
            {"%.3d", 7, {"007"}},
            {"%d", int64_t{1} << 40, {"1099511627776"}},
            {"%D%%", -5, {"-5%"}},
            {"no conversion", 1, {"no conversion"}},
        };
        for (const Case& c : cases)
            EXPECT_EQ(FormatPattern(c.Pattern, {c.Arg}), c.Text.For(comma)) << c.Pattern;
        // Arguments are used in order, one per conversion.
        EXPECT_EQ(FormatPattern("%d/%d", {28, 10}), "28/10");
        // 0.25 is an exact tie, and %5.1f gives 0.2, padded to five characters.
        EXPECT_EQ(FormatPattern("%s=%5.1f", {"x", 0.25}), comma ? "x=  0,2" : "x=  0.2");
    });
}

TEST(FormatPattern, RefusesConversionsThatDoNotFitTheArguments)
{
    // These are refused: a conversion whose type does not match its argument, the unsupported %x,
    // an unfinished specification, a * width, and a width or precision of 2000.
    const std::pair<const char*, TPatternArg> cases[] = {
        {"%d", 2.5}, {"%s", 3},  {"%f", "text"}, {"%x", 3},     {"%", 3},
        {"%5", 3},   {"%5.", 3}, {"%*d", 3},     {"%2000d", 3}, {"%.2000f", 1.0},
    };
    for (const auto& [pattern, arg] : cases)
        EXPECT_THROW(FormatPattern(pattern, {arg}), DecodeFailure) << pattern;
    // Fewer arguments than conversions also throws.
    EXPECT_THROW(FormatPattern("%d %d", {1}), DecodeFailure);
    EXPECT_THROW(FormatPattern("%s", {}), DecodeFailure);
}

TEST(Rounding, HalvesGoAwayFromZeroOrToTheEvenNeighbour)
{
    struct Case {
        double X, AwayFromZero, ToEven;
    };
    const double big = 4503599627370497.0;  // 2^52 + 1: no fraction left
    // The two rules differ only on exact halves: 0.5 gives 1 or 0, 2.5 gives 3 or 2, and -2.5
    // gives -3 or -2.
    const Case cases[] = {
        {0.5, 1, 0},    {1.5, 2, 2},    {2.5, 3, 2},    {-0.5, -1, 0},
        {-2.5, -3, -2}, {2.4999, 2, 2}, {-3.7, -4, -4}, {big, big, big},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundHalfAwayFromZero(c.X), c.AwayFromZero) << c.X;
        EXPECT_EQ(RoundHalfToEven(c.X), c.ToEven) << c.X;
    }
    EXPECT_FALSE(std::signbit(RoundHalfAwayFromZero(-0.4)));  // no "-0" in texts
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity and NaN pass through unchanged.
    EXPECT_EQ(RoundHalfToEven(inf), inf);
    EXPECT_TRUE(std::isnan(RoundHalfToEven(std::nan(""))));
}

TEST(TrimBlanks, RemovesBlanksAndControlCharactersAtBothEnds)
{
    // NUL, tab, CR, LF and 0x1F are removed at both ends, and the blank between a and b stays.
    EXPECT_EQ(TrimBlanks(std::string("\0 \t a b \r\n\x1F", 10)), "a b");
    EXPECT_EQ(TrimBlanks("  "), "");
    EXPECT_EQ(TrimBlanks("\xA0x\xA0"), "\xA0x\xA0");  // codes above 32 stay
}

}  // namespace
