#pragma once

// What exiftool, an independent reader, makes of the corpus thumbnails: the
// bytes of each file's ThumbnailImage and the size exiftool reads from them.
// Shared by the library and the sortiva-cli tests.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

struct ExiftoolThumbnail {
    std::vector<uint8_t> Bytes;
    int Width = 0;
    int Height = 0;
};

// Files where exiftool and this program disagree, each for a reason given by
// the rules of the extractor. et-ExifTool.jpg: exiftool's ThumbnailImage is
// the JFIF extension thumbnail of an APP0 segment; the EXIF block's IFD1
// gives the length 0, and no EXIF block follows its XMP APP1 segment.
inline const std::vector<std::string> OnlyExiftoolFindsAThumbnail = {"et-ExifTool.jpg"};

inline std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs exiftool twice over the whole corpus: once writing every thumbnail
// into a temporary folder, once reading those thumbnails' sizes. Files
// without a thumbnail are absent from the result. An empty result with
// exiftool missing is the caller's failure to report.
inline std::map<std::string, ExiftoolThumbnail> ExiftoolThumbnails(const std::string& corpus)
{
    std::map<std::string, ExiftoolThumbnail> result;
    std::string folder = (std::filesystem::temp_directory_path() / "sortiva-exiftool-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return result;
    const std::string extract = "exiftool -q -q -b -ThumbnailImage -w '" + folder + "/%f.%e' '" +
                                corpus + "' >/dev/null 2>&1";
    if (std::system(extract.c_str()) == 0) {
        const std::string sizes =
            "exiftool -q -q -T -FileName -ImageWidth -ImageHeight '" + folder + "' 2>/dev/null";
        if (FILE* pipe = ::popen(sizes.c_str(), "r")) {
            char name[4096];
            int width = 0;
            int height = 0;
            while (std::fscanf(pipe, "%4095[^\t]\t%d\t%d\n", name, &width, &height) == 3) {
                ExiftoolThumbnail& t = result[name];
                t.Bytes = ReadWholeFile(std::filesystem::path(folder) / name);
                t.Width = width;
                t.Height = height;
            }
            ::pclose(pipe);
        }
    }
    std::filesystem::remove_all(folder);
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
