// SPDX-License-Identifier: GPL-3.0-or-later
// The maker-note reader on notes built byte by byte: the choice of the maker
// layout, the directory walk with its three offset rules, and its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "../common/case_name.h"
#include "exif/imageinfo.h"
#include "exif/imgdata.h"
#include "makernotes/msinfo.h"

namespace {

// Bytes in one byte order.
class TBytes {
public:
    explicit TBytes(bool big) : big_(big) {}
    TBytes& U16(uint32_t v)
    {
        const char b[2] = {static_cast<char>(v >> 8), static_cast<char>(v)};
        return Put(b, 2);
    }
    TBytes& U32(uint32_t v)
    {
        const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
        return Put(b, 4);
    }
    TBytes& Raw(const std::string& s)
    {
        bytes_ += s;
        return *this;
    }
    const std::string& Str() const { return bytes_; }

private:
    TBytes& Put(const char* b, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes_ += b[big_ ? i : n - 1 - i];
        return *this;
    }
    bool big_;
    std::string bytes_;
};

// One entry of a maker directory. A value of at most 4 bytes goes into the
// entry (padded); a longer one into the data area after the directory, its
// offset written by the layout's rule.
struct TEntry {
    uint16_t Tag;
    uint16_t Format;
    uint32_t Items;
    std::string Value;  // the value's bytes in the note's byte order
};

// A maker note: `prefix` padded to the directory start, the directory, a zero
// link, then the longer values. noteAt is the note's offset from the TIFF
// header, which the TIFF-header rule needs.
std::string Note(bool big, const std::string& prefix, int32_t dirStart, TOffsetBase rule, int32_t noteAt,
                 const std::vector<TEntry>& entries)
{
    std::string head = prefix;
    head.resize(static_cast<std::size_t>(dirStart), '\0');
    TBytes dir(big);
    dir.U16(static_cast<uint32_t>(entries.size()));
    std::string data;
    const auto dataStart = static_cast<uint32_t>(dirStart + 2 + 12 * entries.size() + 4);
    for (const TEntry& e : entries) {
        dir.U16(e.Tag).U16(e.Format).U32(e.Items);
        if (e.Value.size() <= 4) {
            std::string inline4 = e.Value;
            inline4.resize(4, '\0');
            dir.Raw(inline4);
            continue;
        }
        const uint32_t b = dataStart + static_cast<uint32_t>(data.size());
        switch (rule) {
        case TOffsetBase::TiffHeader: dir.U32(static_cast<uint32_t>(noteAt) + b); break;
        case TOffsetBase::NoteByte10: dir.U32(b - 10); break;
        case TOffsetBase::NoteByte0: dir.U32(b); break;
        }
        data += e.Value;
    }
    dir.U32(0);
    return head + dir.Str() + data;
}

std::string Short(bool big, uint32_t v)
{
    return TBytes(big).U16(v).Str();
}

std::string Long(bool big, uint32_t v)
{
    return TBytes(big).U32(v).Str();
}

// The maker note of a picture, put into EXIF data the way the directory
// decoder leaves it before it creates the maker-note reader.
struct TPicture {
    std::string Make = "Canon";
    std::string Model;
    std::string ExifVersion = "0220";
    bool FromTiff = false;
    bool Big = true;
    int32_t DecodeMode = DecodeAll;
};

constexpr int32_t kNoteAt = 40;  // offset of every test note from the TIFF header

struct TResult {
    bool Recognised = false;
    std::vector<std::string> Lines;  // "Description = Value" of the Group 1 tags
    std::string ErrorText;
    bool BufferRestored = false;
    bool ByteOrderRestored = false;
};

// Runs the maker-note reader on note, which sits at TIFF offset kNoteAt of a
// TIFF block followed by `after` (bytes a value offset may point into).
TResult ReadNote(const TPicture& p, const std::string& note, const std::string& after = "")
{
    std::string tiff = p.Big ? std::string("MM\0\x2A\0\0\0\x08", 8) : std::string("II\x2A\0\x08\0\0\0", 8);
    tiff.resize(kNoteAt, '\0');
    tiff += note + after;
    // JPEG: the APP1 length bytes and "Exif\0\0" come first, so the TIFF
    // header is at position 9; a TIFF file's data starts after its header.
    const std::string exif = p.FromTiff ? tiff.substr(8)
                                        : std::string("\xFF\xFF"
                                                      "Exif\0\0",
                                                      8) +
                                              tiff;
    const int32_t position = kNoteAt + ExifDataBase(p.FromTiff);

    TimgData parent;
    parent.ErrorText = "before";
    TImageInfo info(&parent, p.DecodeMode);
    info.Buffer = exif;
    info.BigEndian = p.Big;
    info.FromTiff = p.FromTiff;
    info.CameraMake = p.Make;
    info.CameraModel = p.Model;
    info.ExifVersion = p.ExifVersion;
    info.MakerNoteBytes = note;
    info.MakerNotePosition = position;

    TResult r;
    TmsInfo reader(p.FromTiff, &info);
    EXPECT_EQ(reader.NoteOffset, kNoteAt);
    r.Recognised = reader.ReadMakerNote(&info);
    for (int i = 0; i < info.TagCount; ++i) {
        const TTagEntry& t = info.TagList[static_cast<std::size_t>(i)];
        EXPECT_EQ(t.Group, 1u);
        r.Lines.push_back(t.Description + " = " + t.Value);
    }
    r.ErrorText = parent.ErrorText;
    r.BufferRestored = info.Buffer == exif;
    r.ByteOrderRestored = info.BigEndian == p.Big;
    return r;
}

using Lines = std::vector<std::string>;

// ---- Which layout a picture gets -----------------------------------------

// A note for Nikon2Table with the directory at byte 18 and offsets from byte
// 10, as the newer Nikon cameras write it (with their own TIFF header).
std::string NikonNewerNote(bool big, const std::string& prefix)
{
    return Note(big, prefix, 18, TOffsetBase::NoteByte10, kNoteAt,
                {{0x0004, 2, 8, "FINE   " + std::string(1, '\0')}, {0x0005, 2, 5, std::string("AUTO\0", 5)}});
}
const Lines kNikonNewerLines = {"Quality = \"FINE   \"", "White Balance = \"AUTO\""};

// Nikon1Table: "Nikon" and a version, the directory at byte 8, offsets from
// the TIFF header of the EXIF block.
std::string NikonSignatureNote(bool big)
{
    return Note(
        big, std::string("Nikon\0\x01\0", 8), 8, TOffsetBase::TiffHeader, kNoteAt,
        {{0x0003, 3, 1, Short(big, 5)}, {0x0007, 3, 1, Short(big, 0)}, {0x000A, 5, 1, Long(big, 3) + Long(big, 2)}});
}
const Lines kNikonSignatureLines = {"Quality = SXGA Normal", "WhiteBalance = Auto", "DigitalZoom = 3/2"};

// Nikon2Table with the directory at byte 0, offsets from the TIFF header.
std::string NikonPlainNote(bool big)
{
    return Note(big, "", 0, TOffsetBase::TiffHeader, kNoteAt,
                {{0x0004, 2, 6, std::string("BASIC\0", 6)}, {0x0002, 3, 2, Short(big, 0) + Short(big, 100)}});
}
const Lines kNikonPlainLines = {"Quality = \"BASIC\"", "ISO Speed = 0, 100"};

struct TNikonCase {
    const char* Description;
    TPicture Picture;
    std::string Note;
    Lines Expected;
};

class NikonLayouts : public ::testing::TestWithParam<TNikonCase> {};

TEST_P(NikonLayouts, PicksTheRowByVersionModelAndSignature)
{
    const TNikonCase& c = GetParam();
    const TResult r = ReadNote(c.Picture, c.Note);
    EXPECT_TRUE(r.Recognised);
    EXPECT_EQ(r.Lines, c.Expected);
    EXPECT_EQ(r.ErrorText, "before");
}

TPicture Nikon(std::string make, std::string version, std::string model = "E990", bool fromTiff = false)
{
    TPicture p;
    p.Make = std::move(make);
    p.ExifVersion = std::move(version);
    p.Model = std::move(model);
    p.FromTiff = fromTiff;
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    MakerNote, NikonLayouts,
    ::testing::Values(TNikonCase{"version 0220 with the Nikon signature", Nikon("NIKON", "0220"),
                                 NikonNewerNote(true, std::string("Nikon\0\x02\x10\0\0MM\0\x2A\0\0\0\x08", 18)),
                                 kNikonNewerLines},
                      TNikonCase{"version 0220 without the signature", Nikon("NIKON CORPORATION", "0220"),
                                 NikonNewerNote(true, "xxxx"), kNikonNewerLines},
                      TNikonCase{"longer version text 02100", Nikon("Nikon Corporation", "02100"),
                                 NikonNewerNote(true, ""), kNikonNewerLines},
                      TNikonCase{"version 0210 with the signature", Nikon("NIKON", "0210"), NikonSignatureNote(true),
                                 kNikonSignatureLines},
                      TNikonCase{"version 0210 without the signature", Nikon("nikon", "0210"), NikonPlainNote(true),
                                 kNikonPlainLines},
                      TNikonCase{"TIFF path, no version, model NIKON D1", Nikon("NIKON", "", "NIKON D1", true),
                                 NikonNewerNote(true, ""), kNikonNewerLines},
                      TNikonCase{"TIFF path, no version, model D100 without a blank", Nikon("NIKON", "", "D100", true),
                                 NikonNewerNote(true, ""), kNikonNewerLines},
                      TNikonCase{"JPEG path, no version, model NIKON D1", Nikon("NIKON", "", "NIKON D1", false),
                                 NikonSignatureNote(true), kNikonSignatureLines},
                      TNikonCase{"TIFF path, no version, model NIKON E5000", Nikon("NIKON", "", "NIKON E5000", true),
                                 NikonPlainNote(true), kNikonPlainLines},
                      TNikonCase{"TIFF path, version 0200, model NIKON D1", Nikon("NIKON", "0200", "NIKON D1", true),
                                 NikonPlainNote(true), kNikonPlainLines},
                      TNikonCase{"little-endian block",
                                 [] {
                                     TPicture p = Nikon("NIKON", "0220");
                                     p.Big = false;
                                     return p;
                                 }(),
                                 NikonNewerNote(false, ""), kNikonNewerLines}),
    [](const auto& info) { return CaseName(info.param.Description); });

TEST(MakerNote, MakesThatNoLayoutHasAreNotDecoded)
{
    // A note that every layout with the directory at byte 0 would decode.
    const std::string note = Note(true, "", 0, TOffsetBase::TiffHeader, kNoteAt, {{0x0006, 2, 4, "ABC"}});
    for (const char* make : {" Canon", "Cano", "", "KONICA MINOLTA", "EASTMAN KODAK COMPANY", "PENTAX"}) {
        TPicture p;
        p.Make = make;
        const TResult r = ReadNote(p, note);
        EXPECT_FALSE(r.Recognised) << make;
        EXPECT_TRUE(r.Lines.empty()) << make;
        EXPECT_EQ(r.ErrorText, "before") << make;
    }
    TPicture canon;
    canon.Make = "CANON INC.";
    EXPECT_EQ(ReadNote(canon, note).Lines, (Lines{"ImageType = \"ABC\""}));
}

struct TMakerCase {
    const char* Make;
    std::string Note;
    Lines Expected;
};

TEST(MakerNote, EachMakerHasItsDirectoryStartAndTable)
{
    const bool big = true;
    const std::vector<TMakerCase> cases = {
        {"OLYMPUS OPTICAL CO.,LTD",
         Note(big, std::string("OLYMP\0\x01\0", 8), 8, TOffsetBase::TiffHeader, kNoteAt,
              {{0x0200, 4, 3, Long(big, 0) + Long(big, 0) + Long(big, 0)},
               {0x0201, 3, 1, Short(big, 2)},
               {0x0202, 3, 1, Short(big, 0)}}),
         {"SpecialMode = 0, 0, 0", "JpegQual = HQ", "Macro = "}},
        {"CASIO COMPUTER CO.,LTD",
         Note(big, "", 0, TOffsetBase::TiffHeader, kNoteAt,
              {{0x0001, 3, 1, Short(big, 1)}, {0x0002, 3, 1, Short(big, 3)}, {0x000A, 4, 1, Long(big, 65536)}}),
         {"RecordingMode = Single Shutter", "Quality = Fine", "DigitalZoom = Off"}},
        {"SEIKO EPSON CORP.",
         Note(big, std::string("SEIKO\0\x01\0", 8), 8, TOffsetBase::TiffHeader, kNoteAt,
              {{0x0201, 3, 1, Short(big, 2)}, {0x0300, 3, 1, Short(big, 7)}, {0x0F00, 7, 2, "zz"}}),
         {"JpegQuality = 2", "?? = 7"}},
        {"SANYO Electric Co.,Ltd.",
         Note(big, std::string("SANYO\0\x01\0", 8), 8, TOffsetBase::TiffHeader, kNoteAt,
              {{0x0200, 4, 1, Long(big, 1)}, {0x0F00, 7, 6, std::string("du\0mp!", 6)}}),
         {"Special Mode = 1", std::string("DataDump = \"du\0mp!\"", 19)}},
        {"Minolta Co., Ltd.",
         Note(big, "", 0, TOffsetBase::TiffHeader, kNoteAt, {{0x0000, 7, 4, "MLT0"}, {0x0E00, 7, 3, "PIM"}}),
         {"PIMdata = \"PIM\""}},
    };
    for (const TMakerCase& c : cases) {
        TPicture p;
        p.Make = c.Make;
        const TResult r = ReadNote(p, c.Note);
        EXPECT_TRUE(r.Recognised) << c.Make;
        EXPECT_EQ(r.Lines, c.Expected) << c.Make;
    }
}

// ---- Fujifilm: little-endian, offsets from the note's own first byte ------

std::string FujifilmNote(const std::vector<TEntry>& entries)
{
    // "FUJIFILM" and the offset word of the directory, which is not read.
    return Note(false, std::string("FUJIFILM\xEE\xEE\xEE\xEE", 12), 12, TOffsetBase::NoteByte0, kNoteAt, entries);
}

TEST(MakerNote, FujifilmIsReadLittleEndianInsideABigEndianBlock)
{
    TPicture p;
    p.Make = "FUJIFILM";
    p.Big = true;
    const TResult r = ReadNote(p, FujifilmNote({{0x0000, 7, 4, "0130"},
                                                {0x1000, 2, 8, std::string("NORMAL \0", 8)},
                                                {0x1001, 3, 1, Short(false, 3)},
                                                {0x1002, 3, 1, Short(false, 256)},
                                                {0x1032, 3, 1, Short(false, 1)}}));
    EXPECT_TRUE(r.Recognised);
    // "Version" has id 0, which the tag store drops; 0x1032 is a Skip row.
    EXPECT_EQ(r.Lines, (Lines{"Quality = \"NORMAL \"", "Sharpness = Normal", "WhiteBalance = Daylight"}));
    EXPECT_TRUE(r.ByteOrderRestored);
    EXPECT_TRUE(r.BufferRestored);
}

TEST(MakerNote, ACountBeyondTheNoteKeepsTheEntriesThatFitAndReportsTheFailure)
{
    TPicture p;
    p.Make = "FUJIFILM";
    p.Big = true;
    std::string note = FujifilmNote({{0x1001, 3, 1, Short(false, 4)}, {0x1010, 3, 1, Short(false, 1)}});
    note[12] = 5;  // five entries promised, two present (and the zero link)
    const TResult r = ReadNote(p, note);
    EXPECT_TRUE(r.Recognised);
    EXPECT_EQ(r.Lines, (Lines{"Sharpness = Hard", "FlashMode = On"}));
    // The third entry starts at note byte 38 over the zero link: its tag and
    // type fit, its count (position 43, byte 42) does not.
    EXPECT_EQ(r.ErrorText, "Error Detected = Read outside the data at position 43");
    EXPECT_TRUE(r.BufferRestored);
    EXPECT_TRUE(r.ByteOrderRestored);
}

TEST(MakerNote, ANoteTooShortForItsCountFailsWithNothingStored)
{
    TPicture p;
    const TResult r = ReadNote(p, std::string("\x00", 1));
    EXPECT_TRUE(r.Recognised);
    EXPECT_TRUE(r.Lines.empty());
    EXPECT_EQ(r.ErrorText.rfind("Error Detected = ", 0), 0u);
    EXPECT_TRUE(r.BufferRestored);
}

// ---- The walk over the entries (Canon layout: byte 0, TIFF offsets) ------

TEST(MakerNote, EntriesAreNamedFormattedAndFilteredByTheirRows)
{
    TPicture p;
    const bool big = p.Big;
    const TResult r = ReadNote(p, Note(big, "", 0, TOffsetBase::TiffHeader, kNoteAt,
                                       {
                                           {0x0006, 2, 8, std::string("MODE1\0\0\0", 8)},  // ASCII up to the first zero
                                           {0x0002, 3, 4, std::string(8, '\x01')},         // a Skip row
                                           {0x1234, 3, 1, Short(big, 9)},                  // no row
                                           {0x0007, 7, 5, std::string("1.0\0x", 5)},       // UNDEFINED: all bytes
                                           {0x0008, 3, 2, Short(big, 7) + Short(big, 8)},  // 4 bytes: in the entry
                                           {0x0009, 2, 5, std::string("Owner", 5)},        // 5 bytes: from the offset
                                           {0x000C, 4, 0, ""},                             // no items, still stored
                                           {0x000C, 13, 1, "abcd"},                        // a type without a size
                                           {0x0008, 10, 1, Long(big, 0xFFFFFFFF) + Long(big, 3)},  // SRATIONAL
                                           {0x0008, 3, 10, std::string(20, '\0')},  // at most 8 items shown
                                       }));
    EXPECT_EQ(r.Lines, (Lines{"ImageType = \"MODE1\"", std::string("FirmwareVersion = \"1.0\0x\"", 25),
                              "ImageNumber = 7, 8", "OwnerName = \"Owner\"", "CameraSerialNumber = ",
                              "CameraSerialNumber = 0", "ImageNumber = -1/3", "ImageNumber = 0, 0, 0, 0, 0, 0, 0, 0"}));
    EXPECT_EQ(r.ErrorText, "before");
}

TTextItems FailingFormatter(const std::string&)
{
    throw DecodeFailure("not an array of settings");
}

TTextItems OneSetting(const std::string& text)
{
    return {{"Setting", "from " + text}};
}

TEST(MakerNote, AFormatterThatFailsLosesOnlyItsOwnSettings)
{
    static constexpr TTagRow kRows[] = {
        {0x0001, "Failing", "Failing", {}, nullptr, "", FailingFormatter},
        {0x0002, "Working", "Working", {}, nullptr, "", OneSetting},
    };
    const TMakerTable table{kRows, 2};
    const std::string note = Note(true, "", 0, TOffsetBase::TiffHeader, kNoteAt,
                                  {{0x0001, 3, 1, Short(true, 5)}, {0x0002, 3, 1, Short(true, 6)}});
    TimgData parent;
    parent.ErrorText = "before";
    TImageInfo info(&parent, DecodeAll);
    info.Buffer = note;
    info.BigEndian = true;
    info.DecodeMakerDirectory(note, table, TMakerLayout{0, TOffsetBase::TiffHeader, false});
    Lines lines;
    for (const TTagEntry& t : info.TagList)
        lines.push_back(t.Description + " = " + t.Value);
    EXPECT_EQ(lines, (Lines{"Failing = 5", "Setting = from 6", "Working = 6"}));
    EXPECT_EQ(parent.ErrorText, "before");
}

TEST(MakerNote, AnEmptyDirectoryAddsNothing)
{
    TPicture p;
    const TResult r = ReadNote(p, Note(true, "", 0, TOffsetBase::TiffHeader, kNoteAt, {}));
    EXPECT_TRUE(r.Recognised);
    EXPECT_TRUE(r.Lines.empty());
    EXPECT_EQ(r.ErrorText, "before");
}

TEST(MakerNote, AValueOutsideTheNoteIsReadFromTheExifData)
{
    TPicture p;
    // The note ends after its directory; the value lies 8 bytes past its end.
    TBytes dir(true);
    const uint32_t noteSize = 2 + 12 + 4;
    dir.U16(1).U16(0x0009).U16(2).U32(6).U32(kNoteAt + noteSize + 8).U32(0);
    const std::string after = std::string(8, '-') + std::string("Beyond", 6);
    EXPECT_EQ(ReadNote(p, dir.Str(), after).Lines, (Lines{"OwnerName = \"Beyond\""}));
}

TEST(MakerNote, AValuePastTheEndOfTheExifDataIsCut)
{
    TPicture p;
    TBytes dir(true);
    dir.U16(2).U16(0x0009).U16(2).U32(10).U32(kNoteAt + 2 + 24 + 4 + 3);
    dir.U16(0x0007).U16(2).U32(10).U32(0x7FFFFFF0).U32(0).Raw("abc");
    EXPECT_EQ(ReadNote(p, dir.Str(), "End").Lines, (Lines{"OwnerName = \"End\"", "FirmwareVersion = \"\""}));
}

TEST(MakerNote, CanonValuesAreFoundAtTheSameTiffOffsetsInATiffFile)
{
    for (const bool fromTiff : {false, true}) {
        TPicture p;
        p.FromTiff = fromTiff;
        p.ExifVersion = "";
        const TResult r = ReadNote(p, Note(true, "", 0, TOffsetBase::TiffHeader, kNoteAt,
                                           {{0x0009, 2, 12, std::string("Phil Harvey\0", 12)}}));
        EXPECT_EQ(r.Lines, (Lines{"OwnerName = \"Phil Harvey\""})) << fromTiff;
    }
}

TEST(MakerNote, NothingIsStoredWhenTheModeStoresNoTags)
{
    TPicture p;
    p.DecodeMode = DecodeText;
    const TResult r =
        ReadNote(p, Note(true, "", 0, TOffsetBase::TiffHeader, kNoteAt,
                         {{0x0001, 3, 4, Short(true, 8) + Short(true, 2) + Short(true, 0) + Short(true, 1)}}));
    EXPECT_TRUE(r.Recognised);
    EXPECT_TRUE(r.Lines.empty());
}

TEST(MakerNote, CanonExposureInfoGivesItsItemsBeforeItsOwnTag)
{
    TPicture p;
    std::string v;
    for (const int item : {68, 2, 0, 1, 2, 0, 0, 1})
        v += Short(true, static_cast<uint32_t>(item));
    const TResult r = ReadNote(p, Note(true, "", 0, TOffsetBase::TiffHeader, kNoteAt, {{0x0001, 3, 8, v}}));
    EXPECT_EQ(r.Lines,
              (Lines{"Macro mode = Normal", "Self Timer =  2", "Compression Rate = Fine", "Flash Mode = On",
                     "Drive Mode = Single", "Focus Mode = AI Servo", "ExposureInfo1 = 68, 2, 0, 1, 2, 0, 0, 1"}));
}

TEST(MakerNote, CanonFormattersSeeEveryItemWhileTheStoredTextShowsEight)
{
    TPicture p;
    std::string v;
    for (int i = 0; i < 16; ++i)
        v += Short(true, 0);
    v += Short(true, 18);  // item 16: CCD ISO 200
    const TResult r = ReadNote(p, Note(true, "", 0, TOffsetBase::TiffHeader, kNoteAt, {{0x0001, 3, 17, v}}));
    ASSERT_FALSE(r.Lines.empty());
    EXPECT_NE(std::find(r.Lines.begin(), r.Lines.end(), "CCD ISO = 200"), r.Lines.end());
    EXPECT_EQ(r.Lines.back(), "ExposureInfo1 = 0, 0, 0, 0, 0, 0, 0, 0");
}

// ---- Through the whole reader: a JPEG file built from bytes --------------

// A JPEG with one APP1 segment: IFD0 (Make, ExifOffset), the EXIF directory
// (MakerNote, then ExifImageWidth), the maker note after it.
std::string JpegWithMakerNote(bool big, const std::string& make, const std::string& note)
{
    TBytes t(big);
    t.Raw(big ? "MM" : "II").U16(42).U32(8);
    const uint32_t ifd0 = 8, makeAt = ifd0 + 2 + 2 * 12 + 4, exifAt = makeAt + 32;
    const uint32_t exifSize = 2 + 2 * 12 + 4, noteAt = exifAt + exifSize;
    std::string makeBytes = make + std::string(1, '\0');
    t.U16(2);
    t.U16(0x010F).U16(2).U32(static_cast<uint32_t>(makeBytes.size())).U32(makeAt);
    t.U16(0x8769).U16(4).U32(1).U32(exifAt);
    t.U32(0);
    makeBytes.resize(32, '\0');
    t.Raw(makeBytes);
    t.U16(2);
    t.U16(0x927C).U16(7).U32(static_cast<uint32_t>(note.size())).U32(noteAt);
    t.U16(0xA002).U16(3).U32(1).U16(1024).U16(0);
    t.U32(0);
    t.Raw(note);
    const std::string payload = std::string("Exif\0\0", 6) + t.Str();
    const auto length = static_cast<uint32_t>(payload.size() + 2);
    return std::string("\xFF\xD8\xFF\xE1", 4) + TBytes(true).U16(length).Str() + payload + std::string("\xFF\xD9", 2);
}

TEST(MakerNote, TheEntriesAfterAFujifilmNoteAreReadInTheBlocksOrderAgain)
{
    // The note's offsets count from its own byte 0, so its place in the file
    // does not matter.
    const std::string note =
        FujifilmNote({{0x1001, 3, 1, Short(false, 5)}, {0x1000, 2, 8, std::string("FINE   \0", 8)}});
    TimgData data;
    ASSERT_TRUE(data.ReadData("fuji.jpg", JpegWithMakerNote(true, "FUJIFILM", note))) << data.ErrorText;
    TImageInfo& info = *data.ExifInfo;
    EXPECT_TRUE(info.MakerNoteDecoded);
    EXPECT_TRUE(info.BigEndian);
    EXPECT_EQ(info.Width, 1024);
    EXPECT_EQ(info.TagValue("ExifImageWidth"), "1024");
    TTagEntry tag;
    Lines maker;
    while (info.NextTag(1, tag))
        maker.push_back(tag.Description + " = " + tag.Value);
    EXPECT_EQ(maker, (Lines{"Sharpness = Hard", "Quality = \"FINE   \""}));
    // The maker tags precede the MakerNote entry itself.
    EXPECT_LT(info.TagIndex("Sharpness"), info.TagIndex("MakerNote"));
}

TEST(MakerNote, AFailedMakerWalkLeavesTheRestOfTheFileReadable)
{
    const std::string note = Note(true, "", 0, TOffsetBase::TiffHeader, 0, {{0x0009, 2, 4, std::string("Tom\0", 4)}});
    std::string broken = note.substr(0, 14);
    broken[1] = 9;  // nine entries promised, one present
    TimgData data;
    ASSERT_TRUE(data.ReadData("canon.jpg", JpegWithMakerNote(true, "Canon", broken)));
    TImageInfo& info = *data.ExifInfo;
    EXPECT_TRUE(info.MakerNoteDecoded);
    EXPECT_EQ(info.TagValue("OwnerName"), "\"Tom\"");
    EXPECT_EQ(info.Width, 1024);  // the entry after the note was still read
}

}  // namespace
