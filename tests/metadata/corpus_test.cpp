// SPDX-License-Identifier: GPL-3.0-or-later
// Every corpus file against exiftool: the values both readers find must
// agree. corpus_expected.tsv holds exiftool's readings (made by
// make_corpus_expected.py); the values exiftool finds and this reader
// does not are listed below with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "../common/test_paths.h"
#include "exif/imgdata.h"

namespace fs = std::filesystem;

namespace {

struct Key {
    std::string File;
    std::string Name;
    bool operator<(const Key& o) const { return std::tie(File, Name) < std::tie(o.File, o.Name); }
};

// exiftool's values per file and key, in the order it gave them.
std::map<Key, std::vector<std::string>> LoadExpected()
{
    std::map<Key, std::vector<std::string>> expected;
    std::ifstream in(TestsDir() + "/metadata/corpus_expected.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t a = line.find('\t'), b = line.find('\t', a + 1);
        std::string value;
        for (std::size_t i = b + 1; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 3 < line.size() + 0 && line[i + 1] == 'x') {
                value += static_cast<char>(std::strtol(line.substr(i + 2, 2).c_str(), nullptr, 16));
                i += 3;
            } else {
                value += line[i];
            }
        }
        expected[{line.substr(0, a), line.substr(a + 1, b - a - 1)}].push_back(value);
    }
    return expected;
}

// Values that exiftool finds and this reader, as it is meant to work, does not.
const std::map<Key, std::string> kUnseen = {
    {{"et-ExifTool.jpg", "Keywords"}, "the APP13 segment is the 25th; the walk keeps 20 segments"},
    {{"et-ExifTool.jpg", "Caption"}, "the APP13 segment is the 25th; the walk keeps 20 segments"},
    {{"et-ExifTool.jpg", "Comment"}, "the COM segment is the 28th; the walk keeps 20 segments"},
    {{"et-ExifTool.tif", "Keywords"}, "IPTC is read from a JPEG file's APP13 segment only"},
    {{"et-ExifTool.tif", "Caption"}, "IPTC is read from a JPEG file's APP13 segment only"},
    {{"et-Nikon.nef", "Caption"}, "IPTC is read from a JPEG file's APP13 segment only"},
};

// Files that hold no EXIF block, IPTC data or comment: their one APP1
// segment is an XMP packet, which the reader passes over.
const std::set<std::string> kWithoutMetadata = {"image01088.jpg", "image01551.jpg"};

std::string TrimRight(std::string s, const char* chars)
{
    s.erase(s.find_last_not_of(chars) + 1);
    return s;
}

double Number(const std::string& s)
{
    return std::strtod(s.c_str(), nullptr);
}

// "1/160 sec" or "10/1 sec" as a number.
double Fraction(const std::string& s)
{
    long n = 0, d = 0;
    if (std::sscanf(s.c_str(), "%ld/%ld", &n, &d) != 2 || d == 0)
        return NAN;
    return static_cast<double>(n) / static_cast<double>(d);
}

// The first item of a list ("100, 0" or exiftool's "100 0").
long FirstItem(const std::string& s)
{
    return std::strtol(s.c_str(), nullptr, 10);
}

bool Near(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

// This reader's reading of one key, empty when it finds none.
std::vector<std::string> Ours(const TimgData& d, const std::string& key)
{
    std::vector<std::string> values;
    const auto add = [&](const std::string& v) {
        if (!v.empty())
            values.push_back(v);
    };
    if (key == "Comment") {
        if (d.CommentSection)
            values.push_back(d.CommentText());
        return values;
    }
    if (key == "Keywords" || key == "Caption") {
        if (!d.IptcSection || !d.IptcInfo)
            return values;
        const std::string prefix = key == "Keywords" ? "Keywords = " : "Image caption = ";
        for (const std::string& line : d.IptcInfo->DecodeToLines(d.IptcSection->Data)) {
            if (line.compare(0, prefix.size(), prefix) == 0)
                values.push_back(line.substr(prefix.size()));
        }
        return values;
    }
    if (!d.ExifInfo)
        return values;
    const TImageInfo& x = *d.ExifInfo;
    if (key == "Make")
        add(x.CameraMake);
    else if (key == "Model")
        add(x.CameraModel);
    else if (key == "Flash")
        add(x.TagIndex("Flash") >= 0 ? std::to_string(x.FlashValue) : "");
    else if (key == "Orientation")
        add(x.TagIndex("Orientation") >= 0 ? std::to_string(x.TagInteger("Orientation")) : "");
    else
        add(x.TagValue(key));
    return values;
}

// Whether our text v agrees with exiftool's e for the key; how is noted in
// each branch. unterminated: the ASCII value has no closing zero byte.
bool Agrees(const std::string& key, const std::string& v, std::string e, bool unterminated)
{
    if (key == "Make" || key == "Model" || key == "DateTimeOriginal") {
        // An ASCII text loses its last byte, the terminating zero even when
        // it is missing; then it is cut to 32, 40 or 50 characters. Zero
        // padding shows as dots, exiftool drops it.
        if (unterminated && !e.empty())
            e.pop_back();
        const std::size_t cut = key == "Make" ? 32 : key == "Model" ? 40 : 50;
        return TrimRight(v, ". ") == TrimRight(e.substr(0, cut), ". ");
    }
    if (key == "ExposureTime")
        return Near(Fraction(v), Number(e), 1e-9 + 1e-6 * Number(e));
    if (key == "FNumber")
        return v[0] == 'F' && Near(Number(v.substr(1)), Number(e), 0.05 + 1e-9);
    if (key == "FocalLength" || key == "XResolution")
        return Near(Number(v), Number(e), 0.005 + 1e-9);
    if (key == "ISOSpeedRatings" || key == "ExifImageWidth" || key == "ExifImageLength" || key == "Flash" ||
        key == "Orientation")
        return FirstItem(v) == FirstItem(e);
    if (key == "GPSLatitude" || key == "GPSLongitude") {
        // Ours: whole degrees, minutes and rounded seconds.
        long d = 0, m = 0, s = 0;
        double ed = 0, em = 0, es = 0;
        if (std::sscanf(v.c_str(), "%ld Degrees %ld Minutes %ld Seconds", &d, &m, &s) != 3 ||
            std::sscanf(e.c_str(), "%lf,%lf,%lf", &ed, &em, &es) != 3)
            return false;
        return d == std::lround(ed) && m == std::lround(em) && s == std::lround(es);
    }
    return v == e;  // comment, keywords, caption: bytes as stored
}

bool Unterminated(const TimgData& d, const std::string& key)
{
    if (!d.ExifInfo)
        return false;
    const std::string raw = d.ExifInfo->GetTag(key).RawValue;
    return !raw.empty() && raw.back() != '\0';
}

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(CorpusDir())) {
        if (entry.path().extension() != ".md")
            files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(Corpus, EveryFileIsReadToTheEnd)
{
    const std::vector<std::string> files = CorpusFiles();
    ASSERT_GE(files.size(), 40u);
    for (const std::string& f : files) {
        TimgData d;
        const bool found = !kWithoutMetadata.contains(f);
        EXPECT_EQ(d.ReadFile(CorpusDir() + "/" + f), found) << f << ": " << d.ErrorText;
        EXPECT_EQ(d.ErrorText, found ? "<none>" : "Not an EXIF file") << f;
        EXPECT_EQ(d.ContainsMetadata(), found) << f;
        if (d.ContainsThumbnail()) {
            // The thumbnail directory as the report decodes it.
            EXPECT_NO_THROW(d.ExifInfo->DecodeThumbnailDirectory()) << f;
        }
    }
}

TEST(Corpus, AgreesWithExiftoolWhereBothFindAValue)
{
    const auto expected = LoadExpected();
    ASSERT_GT(expected.size(), 300u);
    std::set<std::string> files, keys;
    int compared = 0;
    std::map<std::string, TimgData> readings;
    for (const auto& [key, values] : expected) {
        auto [it, fresh] = readings.try_emplace(key.File);
        if (fresh)
            it->second.ReadFile(CorpusDir() + "/" + key.File);
        const std::vector<std::string> ours = Ours(it->second, key.Name);
        const auto unseen = kUnseen.find(key);
        if (unseen != kUnseen.end()) {
            EXPECT_TRUE(ours.empty()) << key.File << " " << key.Name << " is found now; drop it from Unseen";
            continue;
        }
        ASSERT_EQ(ours.size(), values.size()) << key.File << " " << key.Name;
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_TRUE(Agrees(key.Name, ours[i], values[i], Unterminated(it->second, key.Name)))
                << key.File << " " << key.Name << ": ours \"" << ours[i] << "\", exiftool \"" << values[i] << "\"";
            ++compared;
        }
        files.insert(key.File);
        keys.insert(key.Name);
    }
    EXPECT_GE(files.size(), 35u);
    const std::set<std::string> allKeys = {"Make",           "Model",           "DateTimeOriginal", "ExposureTime",
                                           "FNumber",        "FocalLength",     "ISOSpeedRatings",  "Flash",
                                           "ExifImageWidth", "ExifImageLength", "XResolution",      "Orientation",
                                           "GPSLatitude",    "GPSLongitude",    "Comment",          "Keywords",
                                           "Caption"};
    EXPECT_EQ(keys, allKeys);
    EXPECT_GT(compared, 400);
}
