// SPDX-License-Identifier: GPL-3.0-or-later
// Where the camera focused: AF records of each maker built into JPEG bytes
// here, the rectangles they give on the stored picture, and the corpus files
// against exiftool (af_expected.tsv, written by make_af_expected.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../common/test_paths.h"
#include "exif/imgdata.h"
#include "exif_fixture.h"
#include "makernotes/af_area.h"

namespace {

using fixture::Entry;
using fixture::Tiff;

constexpr uint16_t kTagMake = 0x010F, kTagModel = 0x0110, kTagExifOffset = 0x8769, kTagMakerNote = 0x927C;
constexpr uint16_t kTagPixelX = 0xA002, kTagPixelY = 0xA003;

// A start-of-frame segment for a picture of width x height.
std::string Sof(uint32_t width, uint32_t height)
{
    std::string p = "\x08";
    p += static_cast<char>(height >> 8);
    p += static_cast<char>(height & 0xFF);
    p += static_cast<char>(width >> 8);
    p += static_cast<char>(width & 0xFF);
    p += std::string("\x01\x01\x11\0", 4);
    return fixture::Segment(0xC0, p);
}

struct TCamera {
    std::string Make, Model;
    uint32_t PixelWidth = 0, PixelHeight = 0;
};

// An EXIF block with the camera's make, model and pixel size and a maker
// note whose offsets count from the TIFF header: noteEntries make its
// directory, placed in the structure with its values after it.
std::string ExifWithNoteDirectory(Tiff& t, const TCamera& camera, const std::vector<Entry>& noteEntries)
{
    const uint32_t ifd0 =
        t.Directory({t.Ascii(kTagMake, camera.Make), t.Ascii(kTagModel, camera.Model), t.Long(kTagExifOffset, 0)});
    const uint32_t noteStart = t.Directory(noteEntries);
    const uint32_t noteSize = t.Size() - noteStart;
    const uint32_t exif = t.Directory({t.Long(kTagPixelX, camera.PixelWidth), t.Long(kTagPixelY, camera.PixelHeight),
                                       Entry{kTagMakerNote, fixture::kUndefined, noteSize, t.U32(noteStart)}});
    t.Patch32(Tiff::ValueField(ifd0, 2), exif);
    return fixture::App1Exif(t.Bytes());
}

// The same with a note given as bytes, whose offsets count from itself.
std::string ExifWithNoteBytes(bool bigEndian, const TCamera& camera, const std::string& note)
{
    Tiff t(bigEndian);
    const uint32_t ifd0 =
        t.Directory({t.Ascii(kTagMake, camera.Make), t.Ascii(kTagModel, camera.Model), t.Long(kTagExifOffset, 0)});
    const uint32_t exif =
        t.Directory({t.Long(kTagPixelX, camera.PixelWidth), t.Long(kTagPixelY, camera.PixelHeight),
                     t.Raw(kTagMakerNote, fixture::kUndefined, static_cast<uint32_t>(note.size()), note)});
    t.Patch32(Tiff::ValueField(ifd0, 2), exif);
    return fixture::App1Exif(t.Bytes());
}

TAfAreas AreasOf(const std::string& jpeg)
{
    TimgData reading;
    reading.ReadData("test.jpg", jpeg);
    return AfAreasOfPicture(reading);
}

struct TRect {
    int32_t X, Y, W, H;
    std::optional<bool> InFocus;
};

void ExpectAreas(const TAfAreas& got, const std::vector<TRect>& want)
{
    ASSERT_EQ(got.Areas.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("area " + std::to_string(i));
        EXPECT_EQ(got.Areas[i].X, want[i].X);
        EXPECT_EQ(got.Areas[i].Y, want[i].Y);
        EXPECT_EQ(got.Areas[i].Width, want[i].W);
        EXPECT_EQ(got.Areas[i].Height, want[i].H);
        EXPECT_EQ(got.Areas[i].InFocus, want[i].InFocus);
    }
}

}  // namespace

namespace {

// A 16-bit array entry (SHORT) of the given items.
Entry Shorts(const Tiff& t, uint16_t tag, const std::vector<int>& items)
{
    std::string bytes;
    for (int v : items)
        bytes += t.U16(static_cast<uint32_t>(v) & 0xFFFF);
    return {tag, fixture::kShort, static_cast<uint32_t>(items.size()), bytes};
}

// Canon's AFInfo2 for a 3 x 3 grid of 200 x 300 areas, 1000 apart across
// and 800 apart up and down, in an AF image of 6000 x 4000.
std::vector<int> CanonAfInfo2(int mode, int inFocus, int selected)
{
    std::vector<int> v = {92, mode, 9, 9, 6000, 4000, 6000, 4000};
    for (int i = 0; i < 9; ++i)
        v.push_back(200);
    for (int i = 0; i < 9; ++i)
        v.push_back(300);
    for (int x : {-1000, 0, 1000, -1000, 0, 1000, -1000, 0, 1000})
        v.push_back(x);
    for (int y : {800, 800, 800, 0, 0, 0, -800, -800, -800})
        v.push_back(y);
    v.push_back(inFocus);
    v.push_back(selected);
    return v;
}

std::string CanonJpeg(bool bigEndian, const std::string& model, uint16_t tag, const std::vector<int>& record,
                      uint32_t width, uint32_t height)
{
    Tiff t(bigEndian);
    const std::string exif = ExifWithNoteDirectory(t, {"Canon", model, width, height},
                                                   {Shorts(t, 0x0001, {1, 2, 3}), Shorts(t, tag, record)});
    return fixture::Jpeg({exif, Sof(width, height)});
}

TEST(CanonAfAreas, EosAfInfo2GivesTheFocusedAndSelectedAreasWithYGrowingUpwards)
{
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        // Point 2 (top right) in focus, point 4 (centre) selected; the
        // picture is half the AF image's size.
        const TAfAreas af =
            AreasOf(CanonJpeg(big, "Canon EOS 5D Mark II", 0x0026, CanonAfInfo2(2, 1 << 2, 1 << 4), 3000, 2000));
        EXPECT_EQ(af.Maker, "Canon");
        EXPECT_EQ(af.Record, "AFInfo2");
        EXPECT_EQ(af.AreaMode, "Single-point AF");
        EXPECT_FALSE(af.Approximate);
        EXPECT_EQ(af.FrameWidth, 3000);
        EXPECT_EQ(af.FrameHeight, 2000);
        ExpectAreas(af, {{1950, 525, 100, 150, true}, {1450, 925, 100, 150, false}});
    }
}

TEST(CanonAfAreas, ManualFocusUsesNoArea)
{
    const TAfAreas af = AreasOf(CanonJpeg(false, "Canon EOS 7D", 0x003C, CanonAfInfo2(0, 0, 0), 3000, 2000));
    EXPECT_EQ(af.Maker, "Canon");
    EXPECT_EQ(af.Record, "AFInfo3");
    EXPECT_EQ(af.AreaMode, "Off (Manual Focus)");
    EXPECT_TRUE(af.Empty());
}

// AFInfo of a compact: one area size for all, y growing downwards, and an
// AF image less tall than the picture (each axis scales on its own).
TEST(CanonAfAreas, CompactAfInfoScalesEachAxisOnItsOwn)
{
    std::vector<int> record = {9, 9, 2272, 1704, 2272, 212, 409, 38};
    for (int x : {-410, 0, 410, -410, 0, 410, -410, 0, 410})
        record.push_back(x);
    for (int y : {-41, -41, -41, 0, 0, 0, 41, 41, 41})
        record.push_back(y);
    record.push_back(1);  // point 0, top left, in focus
    const TAfAreas af = AreasOf(CanonJpeg(true, "Canon PowerShot S95", 0x0012, record, 2272, 1704));
    EXPECT_EQ(af.Record, "AFInfo");
    // Frame: left 1136 - 410 - 204 = 522, top 106 - 41 - 19 = 46, 409 x 38;
    // down by 1704 / 212: 46 -> 370, 84 -> 675.
    ExpectAreas(af, {{522, 370, 409, 305, true}});

    // A camera with one AF frame and nothing marked used that frame.
    std::vector<int> single = {1, 1, 2272, 1704, 2272, 1704, 400, 300, 0, 0, 0};
    ExpectAreas(AreasOf(CanonJpeg(false, "Canon PowerShot A1", 0x0012, single, 2272, 1704)),
                {{936, 702, 400, 300, false}});
}

TEST(CanonAfAreas, ANoteMovedWithoutItsOffsetsIsReadWhereItsValuesLie)
{
    // The AF record is the note's only long value, right after its
    // directory; a program moved the note 128 bytes ahead and left the
    // offset as it was.
    Tiff t(false);
    const uint32_t ifd0 = t.Directory(
        {t.Ascii(kTagMake, "Canon"), t.Ascii(kTagModel, "Canon EOS 5D Mark II"), t.Long(kTagExifOffset, 0)});
    const uint32_t note = t.Directory({Shorts(t, 0x0026, CanonAfInfo2(2, 1 << 4, 0))});
    const uint32_t noteSize = t.Size() - note;
    t.Patch32(Tiff::ValueField(note, 0), note + 2 + 12 + 4 + 128);
    const uint32_t exif = t.Directory({t.Long(kTagPixelX, 6000), t.Long(kTagPixelY, 4000),
                                       Entry{kTagMakerNote, fixture::kUndefined, noteSize, t.U32(note)}});
    t.Patch32(Tiff::ValueField(ifd0, 2), exif);
    const TAfAreas af = AreasOf(fixture::Jpeg({fixture::App1Exif(t.Bytes()), Sof(6000, 4000)}));
    ExpectAreas(af, {{2900, 1850, 200, 300, true}});
}

TEST(CanonAfAreas, ARecordShorterThanItsPointsAsksForGivesNothing)
{
    std::vector<int> record = CanonAfInfo2(2, 1, 0);
    record[2] = 40;  // 40 points would need far more items
    EXPECT_TRUE(AreasOf(CanonJpeg(false, "Canon EOS 5D", 0x0026, record, 3000, 2000)).Maker.empty());
}

// Nikon's note: "Nikon", version 2.10, then a TIFF structure of its own.
std::string NikonNote(bool bigEndian, const std::vector<Entry>& entries)
{
    Tiff inner(bigEndian);
    inner.Directory(entries);
    return std::string("Nikon\0\x02\x10\0\0", 10) + inner.Bytes();
}

Entry Undefined(uint16_t tag, const std::string& bytes)
{
    return {tag, fixture::kUndefined, static_cast<uint32_t>(bytes.size()), bytes};
}

std::string NikonJpeg(bool bigEndian, const std::vector<Entry>& entries, uint32_t width, uint32_t height)
{
    return fixture::Jpeg({ExifWithNoteBytes(!bigEndian, {"NIKON CORPORATION", "NIKON D200", width, height},
                                            NikonNote(bigEndian, entries)),
                          Sof(width, height)});
}

std::string AfInfo2LiveView()
{
    std::string v = std::string("0100", 4) + '\x01' + '\x01' + std::string(10, '\0');
    for (int item : {640, 428, 160, 107, 64, 42}) {
        v += static_cast<char>(item >> 8);
        v += static_cast<char>(item & 0xFF);
    }
    return v;
}

TEST(NikonAfAreas, NamedPointsArePlacedApproximatelyWithWhatWasInFocus)
{
    // A 3000 x 2000 picture: a point's 400 x 600 box of the 10000 x 10000
    // frame is 120 x 120 pixels. The in-focus mask is big-endian in either
    // note order.
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian note" : "little-endian note");
        // Single area, Bottom chosen and in focus.
        TAfAreas af = AreasOf(NikonJpeg(big, {Undefined(0x0088, std::string("\0\x02\0\x04", 4))}, 3000, 2000));
        EXPECT_EQ(af.Maker, "Nikon");
        EXPECT_EQ(af.Record, "AFInfo");
        EXPECT_EQ(af.AreaMode, "Single Area");
        EXPECT_TRUE(af.Approximate);
        ExpectAreas(af, {{1440, 1280, 120, 120, true}});

        // Dynamic area: Center chosen, Mid-left and Mid-right in focus.
        af = AreasOf(NikonJpeg(big, {Undefined(0x0088, std::string("\x01\0\0\x18", 4))}, 3000, 2000));
        EXPECT_EQ(af.AreaMode, "Dynamic Area");
        ExpectAreas(af, {{1440, 940, 120, 120, false}, {990, 940, 120, 120, true}, {1890, 940, 120, 120, true}});
    }
}

TEST(NikonAfAreas, TheLiveViewAreaWinsOverTheNamedPoints)
{
    const TAfAreas af = AreasOf(NikonJpeg(
        true, {Undefined(0x0088, std::string("\0\0\0\x01", 4)), Undefined(0x00B7, AfInfo2LiveView())}, 1280, 856));
    EXPECT_EQ(af.Record, "AFInfo2");
    EXPECT_EQ(af.AreaMode, "Contrast-detect (normal area)");
    EXPECT_FALSE(af.Approximate);
    // Centre 160, 107 and 64 x 42 of a 640 x 428 image, doubled.
    ExpectAreas(af, {{256, 172, 128, 84, std::nullopt}});
}

TEST(NikonAfAreas, APhaseDetectLayoutOtherThanElevenPointsGivesTheModeOnly)
{
    std::string record = std::string("0100", 4) + '\0' + '\x06' + '\x01' + std::string(21, '\0');
    const TAfAreas af = AreasOf(
        NikonJpeg(false, {Undefined(0x0088, std::string("\0\0\0\x01", 4)), Undefined(0x00B7, record)}, 3000, 2000));
    EXPECT_EQ(af.Maker, "Nikon");
    EXPECT_EQ(af.AreaMode, "Dynamic Area (51 points)");
    EXPECT_TRUE(af.Empty());
}

TEST(NikonAfAreas, TheBareNoteOfCompactsIsReadToo)
{
    Tiff t(false);
    const std::string exif =
        ExifWithNoteDirectory(t, {"NIKON", "E775", 1600, 1200}, {Undefined(0x0088, std::string("\0\x03\0\x08", 4))});
    const TAfAreas af = AreasOf(fixture::Jpeg({exif, Sof(1600, 1200)}));
    // Mid-left, chosen and in focus: (3500 - 200, 5000 - 300) of 10000.
    ExpectAreas(af, {{528, 564, 64, 72, true}});
}

// Fujifilm's note: "FUJIFILM", the directory's offset (12), the directory,
// Intel order whatever the EXIF block's.
std::string FujifilmNote(int x, int y)
{
    Tiff t(false);
    std::string note = std::string("FUJIFILM", 8) + t.U32(12) + t.U16(1);
    note += t.U16(0x1023) + t.U16(fixture::kShort) + t.U32(2) + t.U16(static_cast<uint32_t>(x)) +
            t.U16(static_cast<uint32_t>(y));
    return note + t.U32(0);
}

TEST(FujifilmAfAreas, TheFocusPixelIsAPointOfThePictureTheExifSizeStates)
{
    const std::string note = FujifilmNote(1152, 864);
    const auto jpeg = [&](uint32_t exifW, uint32_t exifH, uint32_t w, uint32_t h) {
        return fixture::Jpeg({ExifWithNoteBytes(true, {"FUJIFILM", "FinePix E500", exifW, exifH}, note), Sof(w, h)});
    };
    TAfAreas af = AreasOf(jpeg(2304, 1728, 2304, 1728));
    EXPECT_EQ(af.Maker, "Fujifilm");
    EXPECT_EQ(af.Record, "FocusPixel");
    ExpectAreas(af, {{1152, 864, 0, 0, std::nullopt}});
    // Stored at half the size the EXIF block states.
    ExpectAreas(AreasOf(jpeg(2304, 1728, 1152, 864)), {{576, 432, 0, 0, std::nullopt}});
    // A picture made smaller with its EXIF size rewritten: the pixel lies
    // outside what the size says, so it is not placed.
    af = AreasOf(jpeg(59, 100, 59, 100));
    EXPECT_EQ(af.Maker, "Fujifilm");
    EXPECT_TRUE(af.Empty());
}

// Olympus's note: its name, a byte-order mark and version, the directory
// with the camera settings' offset, then that directory with AFAreas; all
// offsets count from the note's first byte.
std::string OlympusNote(const std::string& name, const std::vector<uint32_t>& areas)
{
    Tiff t(false);
    const auto size = static_cast<uint32_t>(name.size());
    const uint32_t settings = size + 4 + 2 + 12 + 4;
    const uint32_t values = settings + 2 + 12 + 4;
    std::string note = name + "II" + t.U16(3);
    note += t.U16(1) + t.U16(0x2020) + t.U16(13) + t.U32(1) + t.U32(settings) + t.U32(0);
    note += t.U16(1) + t.U16(0x0304) + t.U16(fixture::kLong) + t.U32(64) + t.U32(values) + t.U32(0);
    for (std::size_t i = 0; i < 64; ++i)
        note += t.U32(i < areas.size() ? areas[i] : 0);
    return note;
}

TEST(OlympusAfAreas, AreasAreIn255thsOfThePicture)
{
    for (const std::string& name : {std::string("OLYMPUS\0", 8), std::string("OM SYSTEM\0\0\0", 12)}) {
        SCOPED_TRACE(name.c_str());
        const std::string note = OlympusNote(name, {0x79798585, 0x36794285});
        const TAfAreas af = AreasOf(fixture::Jpeg(
            {ExifWithNoteBytes(false, {"OLYMPUS IMAGING CORP.", "E-M1", 2550, 2040}, note), Sof(2550, 2040)}));
        EXPECT_EQ(af.Maker, "Olympus");
        EXPECT_EQ(af.Record, "AFAreas");
        // (121,121)-(133,133) and (54,121)-(66,133), times 10 across and 8 down.
        ExpectAreas(af, {{1210, 968, 120, 96, std::nullopt}, {540, 968, 120, 96, std::nullopt}});
    }
}

TEST(AfAreas, ScalingClipsToThePictureAndDropsWhatLiesOutside)
{
    TAfAreas frame;
    frame.Maker = "Canon";
    frame.FrameWidth = 1000;
    frame.FrameHeight = 500;
    frame.Areas = {{-50, -50, 100, 100, true},
                   {950, 450, 100, 100, false},
                   {1000, 0, 10, 10, false},
                   {0, -200, 10, 100, std::nullopt},
                   {500, 250, 0, 0, std::nullopt}};
    const TAfAreas scaled = ScaleAfAreas(frame, 2000, 1000);
    EXPECT_EQ(scaled.FrameWidth, 2000);
    ExpectAreas(scaled, {{0, 0, 100, 100, true}, {1900, 900, 100, 100, false}, {1000, 500, 0, 0, std::nullopt}});
    EXPECT_TRUE(ScaleAfAreas(frame, 0, 1000).Empty());
    // A picture turned up and down after the camera wrote it.
    EXPECT_TRUE(ScaleAfAreas(frame, 1000, 2000).Empty());
    frame.FrameHeight = 1000;
    EXPECT_EQ(ScaleAfAreas(frame, 1000, 2000).Areas.size(), 3u);
}

TEST(AfAreas, NoMakerNoteOrAnUnknownMakerGivesNothing)
{
    EXPECT_TRUE(AreasOf(fixture::Jpeg({Sof(100, 100)})).Maker.empty());
    const std::string note = FujifilmNote(10, 10);
    EXPECT_TRUE(
        AreasOf(fixture::Jpeg({ExifWithNoteBytes(false, {"Acme", "One", 100, 100}, note.substr(8))})).Maker.empty());
    // Notes that end inside their own header.
    EXPECT_TRUE(AreasOf(fixture::Jpeg(
                            {ExifWithNoteBytes(false, {"NIKON", "D200", 100, 100}, std::string("Nikon\0\x02\x10", 8))}))
                    .Maker.empty());
    EXPECT_TRUE(AreasOf(fixture::Jpeg({ExifWithNoteBytes(false, {"OM Digital Solutions", "OM-1", 100, 100},
                                                         std::string("OM SYSTEM\0", 10))}))
                    .Maker.empty());
}

// Every cut of the EXIF block short: nothing is read outside it (the
// sanitizer build would say so), and no cut gives areas in a wrong place.
TEST(AfAreas, ACutBlockReadsNothingOutsideIt)
{
    Tiff t(false);
    const std::string exif = ExifWithNoteDirectory(t, {"Canon", "Canon EOS 5D Mark II", 3000, 2000},
                                                   {Shorts(t, 0x0026, CanonAfInfo2(2, 1 << 4, 0))});
    ASSERT_FALSE(AreasOf(fixture::Jpeg({exif, Sof(6000, 4000)})).Empty());
    const std::string tiff = t.Bytes();
    for (std::size_t n = 0; n < tiff.size(); ++n) {
        const TAfAreas af = AreasOf(fixture::Jpeg({fixture::App1Exif(tiff.substr(0, n)), Sof(6000, 4000)}));
        for (const TAfArea& a : af.Areas) {
            EXPECT_EQ(a.X, 2900) << n;
            EXPECT_EQ(a.Y, 1850) << n;
        }
    }
}

TEST(AfAreas, TwoThreadsReadTwoFilesAtOnce)
{
    const std::string canon = CanonJpeg(false, "Canon EOS 5D", 0x0026, CanonAfInfo2(2, 1 << 4, 0), 6000, 4000);
    const std::string nikon = NikonJpeg(true, {Undefined(0x0088, std::string("\0\x02\0\x04", 4))}, 3000, 2000);
    const auto read = [](const std::string& jpeg, int32_t x, bool& same) {
        same = true;
        for (int i = 0; i < 200; ++i) {
            const TAfAreas af = AreasOf(jpeg);
            same = same && af.Areas.size() == 1 && af.Areas[0].X == x;
        }
    };
    bool sameCanon = false, sameNikon = false;
    std::thread a(read, std::cref(canon), 2900, std::ref(sameCanon));
    std::thread b(read, std::cref(nikon), 1440, std::ref(sameNikon));
    a.join();
    b.join();
    EXPECT_TRUE(sameCanon);
    EXPECT_TRUE(sameNikon);
}

// The corpus against exiftool: the same maker, frame, mode and areas in the
// maker's frame, and the stored picture's size; files without a line have
// no AF record the reader knows.
struct TExpectedAf {
    std::string File, Maker, FrameWidth, FrameHeight, AreaMode, PictureWidth, PictureHeight, Areas;
};

std::vector<TExpectedAf> ReadExpectedAf()
{
    std::ifstream in(TestsDir() + "/metadata/af_expected.tsv");
    std::vector<TExpectedAf> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, '\t'))
            f.push_back(field);
        f.resize(8);
        rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
    }
    return rows;
}

std::string AreasText(const TAfAreas& af)
{
    std::string text;
    for (const TAfArea& a : af.Areas) {
        if (!text.empty())
            text += ';';
        text += std::to_string(a.X) + ',' + std::to_string(a.Y) + ',' + std::to_string(a.Width) + ',' +
                std::to_string(a.Height) + ',' + (a.InFocus ? (*a.InFocus ? "1" : "0") : "-");
    }
    return text;
}

TEST(AfAreasCorpus, AgreesWithExiftool)
{
    const std::vector<TExpectedAf> expected = ReadExpectedAf();
    ASSERT_GE(expected.size(), 10u);
    std::vector<std::string> listed;
    for (const TExpectedAf& e : expected) {
        SCOPED_TRACE(e.File);
        listed.push_back(e.File);
        TimgData reading;
        ASSERT_TRUE(reading.ReadFile(CorpusDir() + "/" + e.File));
        ASSERT_TRUE(reading.ExifInfo);
        const TAfAreas af = ReadAfAreas(*reading.ExifInfo);
        EXPECT_EQ(af.Maker, e.Maker);
        EXPECT_EQ(std::to_string(af.FrameWidth), e.FrameWidth);
        EXPECT_EQ(std::to_string(af.FrameHeight), e.FrameHeight);
        EXPECT_EQ(af.AreaMode, e.AreaMode);
        EXPECT_EQ(AreasText(af), e.Areas);
        if (e.PictureWidth != "-") {
            const TPictureSize size = StoredPictureSize(reading);
            EXPECT_EQ(std::to_string(size.Width), e.PictureWidth);
            EXPECT_EQ(std::to_string(size.Height), e.PictureHeight);
        }
    }
    for (const auto& file : std::filesystem::directory_iterator(CorpusDir())) {
        const std::string name = file.path().filename().string();
        if (std::find(listed.begin(), listed.end(), name) != listed.end() || name == "README.md")
            continue;
        TimgData reading;
        reading.ReadFile(file.path().string());
        if (reading.ExifInfo) {
            EXPECT_TRUE(ReadAfAreas(*reading.ExifInfo).Maker.empty()) << name;
        }
    }
}

}  // namespace
