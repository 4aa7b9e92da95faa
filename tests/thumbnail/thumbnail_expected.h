// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What exiftool, an independent reader, finds as the corpus thumbnails:
// thumbnail_expected.tsv beside this file, made by make_thumbnail_expected.py.
// Shared by the library and the sortiva-cli tests.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../common/test_paths.h"

// One file's thumbnail: its length and CRC-32, and the size exiftool reads
// from the thumbnail itself.
struct ExpectedThumbnail {
    std::size_t Length = 0;
    uint32_t Crc = 0;
    int Width = 0;
    int Height = 0;
};

// Files where exiftool and this program disagree, each for a reason given by
// the rules of the extractor. et-ExifTool.jpg: exiftool's ThumbnailImage is
// the JFIF extension thumbnail of an APP0 segment; the EXIF block's IFD1
// gives the length 0, and no EXIF block follows its XMP APP1 segment.
inline const std::vector<std::string> kOnlyExiftoolFindsAThumbnail = {"et-ExifTool.jpg"};

inline bool OnlyExiftoolFinds(const std::string& name)
{
    return std::find(kOnlyExiftoolFindsAThumbnail.begin(), kOnlyExiftoolFindsAThumbnail.end(), name) !=
           kOnlyExiftoolFindsAThumbnail.end();
}

inline std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The CRC-32 of zlib and PNG (reflected polynomial 0xEDB88320).
inline uint32_t Crc32(const std::vector<uint8_t>& bytes)
{
    static const std::array<uint32_t, 256> kTable = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (const uint8_t b : bytes)
        crc = kTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The table, by file name; files without a thumbnail are absent. Empty when
// the table cannot be read (the caller's failure to report).
inline std::map<std::string, ExpectedThumbnail> ExpectedThumbnails()
{
    std::map<std::string, ExpectedThumbnail> result;
    std::ifstream in(TestsDir() + "/thumbnail/thumbnail_expected.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        ExpectedThumbnail t;
        if (std::getline(fields, name, '\t') &&
            fields >> t.Length >> std::hex >> t.Crc >> std::dec >> t.Width >> t.Height)
            result[name] = t;
    }
    return result;
}

// Every file of the corpus but its README.
inline std::vector<std::string> CorpusFiles(const std::string& corpus)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.is_regular_file() && entry.path().extension() != ".md")
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
