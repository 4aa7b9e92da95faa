// SPDX-License-Identifier: GPL-3.0-or-later
// Maker notes of real camera files against exiftool (makernote_expected.tsv,
// written by make_makernote_expected.py).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../common/test_paths.h"
#include "exif/formatting.h"
#include "exif/imageinfo.h"
#include "exif/imgdata.h"
#include "makernotes/msinfo.h"

namespace {

const std::string kCorpus = CorpusDir();

// Files whose notes this reader takes differently from exiftool, by design of
// the maker layouts: the directory sits at a fixed byte with the EXIF
// block's byte order and offsets as stored.
const std::map<std::string, std::string> kKnownDifferences = {
    {"87_OSError.jpg", "a big-endian Nikon note inside a little-endian EXIF block"},
    {"canon_hdr_NO.jpg", "software moved the note without its offsets; exiftool shifts them by -128"},
    {"corrupted.jpg", "a newer Olympus note: \"OLYMPUS\\0II\", directory at byte 12"},
    {"35-empty.jpg", "a newer Casio note: \"QVC\\0\", directory at byte 6"},
};

struct TExpected {
    std::string File, Tag, Value;
};

std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<TExpected> ReadExpected()
{
    std::ifstream in(TestsDir() + "/metadata/makernote_expected.tsv");
    std::vector<TExpected> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto a = line.find('\t'), b = line.find('\t', a + 1);
        rows.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), Unescape(line.substr(b + 1))});
    }
    return rows;
}

// The first maker tag of that name, or nullptr.
const TTagEntry* MakerTag(const TImageInfo& info, const std::string& name)
{
    for (int i = 0; i < info.TagCount; ++i) {
        const TTagEntry& t = info.TagList[static_cast<std::size_t>(i)];
        if (t.Group == 1 && t.Name == name)
            return &t;
    }
    return nullptr;
}

// The value of the last "Compression Rate" item, as the info text takes it.
std::string CompressionRate(TImageInfo& info)
{
    std::string rate;
    TTagEntry t;
    info.ResetTagCursor();
    while (info.NextTag(1, t))
        if (t.Description == "Compression Rate")
            rate = t.Value;
    return rate;
}

std::string Spaced(std::string text)
{
    for (auto at = text.find(", "); at != std::string::npos; at = text.find(", ", at))
        text.replace(at, 2, " ");
    return text;
}

TEST(MakerNoteCorpus, TextsAndNumbersAgreeWithExiftool)
{
    const std::vector<TExpected> expected = ReadExpected();
    ASSERT_GE(expected.size(), 30u) << "makernote_expected.tsv missing or cut";
    int compared = 0;
    for (const TExpected& e : expected) {
        if (kKnownDifferences.count(e.File))
            continue;
        SCOPED_TRACE(e.File + " " + e.Tag);
        TimgData data;
        ASSERT_TRUE(data.ReadFile(kCorpus + "/" + e.File));
        TImageInfo& info = *data.ExifInfo;
        ASSERT_TRUE(info.MakerNoteDecoded);
        ++compared;

        if (e.Tag == "Compression Rate") {
            constexpr TCodeLabel kCompressionRate[] = {
                {0, "SuperFine"}, {1, "Fine"}, {2, "Normal"}, {3, "Basic"}, {5, "SuperFine"}};
            EXPECT_EQ(CompressionRate(info), DecodeCodeList(kCompressionRate, e.Value));
            continue;
        }
        const TTagEntry* tag = MakerTag(info, e.Tag);
        ASSERT_NE(tag, nullptr);
        if (tag->Format == 2) {
            EXPECT_EQ(tag->Value, '"' + e.Value + '"');
        } else if (!tag->CodeList.empty()) {
            // A coded number: the code list's text, and the stored number
            // itself (Fujifilm notes are little-endian in any block).
            EXPECT_EQ(tag->Value, DecodeCodeList(tag->CodeList, e.Value));
            const bool big = info.CameraMake.rfind("FUJIFILM", 0) == 0 ? false : info.BigEndian;
            EXPECT_EQ(std::to_string(BytesToInteger(tag->RawValue, big)), e.Value);
        } else {
            EXPECT_EQ(Spaced(tag->Value), e.Value);
        }
    }
    EXPECT_GE(compared, 30);
}

// The first five letters of the upper-cased make of the eight makers.
const std::set<std::string> kMakerKeys = {"NIKON", "OLYMP", "CASIO", "FUJIF", "CANON", "SEIKO", "SANYO", "MINOL"};

TEST(MakerNoteCorpus, EveryNoteOfTheEightMakersIsDecoded)
{
    int decoded = 0;
    for (const auto& item : std::filesystem::directory_iterator(kCorpus)) {
        const std::string name = item.path().filename().string();
        const std::string ext = item.path().extension().string();
        if (ext != ".jpg" && ext != ".nef" && ext != ".tif")
            continue;
        SCOPED_TRACE(name);
        TimgData data;
        data.ReadFile(item.path().string());
        if (!data.ContainsExif() || !data.ExifInfo)
            continue;
        TImageInfo& info = *data.ExifInfo;
        std::string key = info.CameraMake.substr(0, 5);
        for (char& c : key)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const bool hasNote = info.TagIndex("MakerNote") >= 0;
        EXPECT_EQ(info.MakerNoteDecoded, hasNote && kMakerKeys.count(key) == 1);
        if (!info.MakerNoteDecoded)
            continue;
        ++decoded;
        // Maker tags come before the MakerNote entry, all in Group 1.
        TTagEntry t;
        int makerTags = 0;
        info.ResetTagCursor();
        while (info.NextTag(1, t))
            ++makerTags;
        if (name != "corrupted.jpg") {
            EXPECT_GT(makerTags, 0);
        }
        const int32_t note = info.TagIndex("MakerNote");
        for (int i = note; i < info.TagCount; ++i)
            EXPECT_EQ(info.TagList[static_cast<std::size_t>(i)].Group, 0u);
    }
    // 22 files of the corpus carry a note of one of the eight makers.
    EXPECT_EQ(decoded, 22);
}

// Every real note cut short at many lengths: the walk keeps what fits, says
// what failed and leaves the EXIF data and its byte order as they were.
TEST(MakerNoteCorpus, CutNotesStopCleanly)
{
    int runs = 0;
    for (const auto& item : std::filesystem::directory_iterator(kCorpus)) {
        TimgData data;
        data.ReadFile(item.path().string());
        if (!data.ExifInfo || !data.ExifInfo->MakerNoteDecoded)
            continue;
        SCOPED_TRACE(item.path().filename().string());
        const TImageInfo& full = *data.ExifInfo;
        const std::size_t size = full.MakerNoteBytes.size();
        for (std::size_t cut = 0; cut < size; cut += cut < 80 ? 1 : 1 + size / 40) {
            TImageInfo info(&data, DecodeAll);
            info.Buffer = full.Buffer;
            info.BigEndian = full.BigEndian;
            info.FromTiff = full.FromTiff;
            info.CameraMake = full.CameraMake;
            info.CameraModel = full.CameraModel;
            info.ExifVersion = full.ExifVersion;
            info.MakerNoteBytes = full.MakerNoteBytes.substr(0, cut);
            info.MakerNotePosition = full.MakerNotePosition;
            data.ErrorText = "<none>";
            TmsInfo reader(info.FromTiff, &info);
            ASSERT_TRUE(reader.ReadMakerNote(&info));
            EXPECT_EQ(info.Buffer, full.Buffer);
            EXPECT_EQ(info.BigEndian, full.BigEndian);
            if (data.ErrorText != "<none>") {
                EXPECT_EQ(data.ErrorText.rfind("Error Detected = ", 0), 0u) << cut;
            }
            ++runs;
        }
    }
    EXPECT_GT(runs, 1000);
}

}  // namespace
