// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_names.h"

#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The absolute form of a name without "." parts or empty ones ("a//b").
// ".." stays: dropping it with the part before would be wrong after a link.
std::string AbsoluteName(const std::string& name)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(name), ec);
    if (ec)
        absolute = fs::path(name);
    fs::path cleaned;
    for (const fs::path& part : absolute) {
        if (part.empty() || part == ".")
            continue;
        cleaned /= part;
    }
    return cleaned.string();
}

bool HasJpegExtension(const fs::path& path)
{
    // The extensions are ASCII letters without I, so the locale's case
    // rules cannot bend the comparison.
    const std::string extension = path.extension().string();
    return strcasecmp(extension.c_str(), ".jpg") == 0 || strcasecmp(extension.c_str(), ".jpeg") == 0;
}

// The JPEG files directly inside folder, sorted by name; ec set when the
// folder cannot be read.
std::vector<std::string> JpegFilesIn(const std::string& folder, std::error_code& ec)
{
    std::vector<std::string> files;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        // is_regular_file follows links, as opening the file will.
        if (HasJpegExtension(it->path()) && it->is_regular_file(typeError))
            files.push_back((fs::path(folder) / it->path().filename()).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

PictureNames ExpandPictureNames(const std::vector<std::string>& names)
{
    PictureNames result;
    for (const std::string& name : names) {
        const std::string path = AbsoluteName(name);
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (fs::is_regular_file(status)) {
            result.Files.push_back(path);
        } else if (fs::is_directory(status)) {
            std::vector<std::string> files = JpegFilesIn(path, ec);
            if (ec)
                result.Rejected.push_back(
                    {name, UserText(SORTIVA_TEXT("PictureNames", "cannot read the folder: %1"), {ec.message()})});
            else if (files.empty())
                result.Rejected.push_back(
                    {name, UserText(SORTIVA_TEXT("PictureNames", "no JPEG files directly inside this folder"))});
            else
                result.Files.insert(result.Files.end(), files.begin(), files.end());
        } else if (status.type() == fs::file_type::not_found) {
            result.Rejected.push_back({name, UserText(SORTIVA_TEXT("PictureNames", "no such file or folder"))});
        } else if (ec) {
            result.Rejected.push_back({name, ec.message()});
        } else {
            result.Rejected.push_back({name, UserText(SORTIVA_TEXT("PictureNames", "neither a file nor a folder"))});
        }
    }
    return result;
}

std::string RejectedNamesText(const std::vector<RejectedName>& rejected, std::size_t maxLines,
                              const std::function<std::string(std::size_t)>& moreLine)
{
    std::string text;
    for (std::size_t i = 0; i < rejected.size(); ++i) {
        if (i > 0)
            text += '\n';
        if (i + 1 == maxLines && rejected.size() > maxLines) {
            const std::size_t more = rejected.size() - i;
            text += moreLine ? moreLine(more) : "... and " + std::to_string(more) + " more";
            break;
        }
        text += rejected[i].Name + ": " + rejected[i].Reason.English();
    }
    return text;
}
