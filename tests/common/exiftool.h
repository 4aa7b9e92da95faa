// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdio.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

// exiftool run on files the test made, as an independent reader and
// writer: its standard output (standard error is left to the test's log).
inline std::string Exiftool(const std::vector<std::string>& args)
{
    std::string command = "exiftool";
    for (const std::string& arg : args) {
        command += " '";
        for (char c : arg)
            command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> chunk{};
        std::size_t n = 0;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
            output.append(chunk.data(), n);
        ::pclose(pipe);
    }
    return output;
}

// "Rating=R Label=L" as exiftool reads the XMP of the file at path, each
// part only when the file has it.
inline std::string XmpRatingAndLabel(const std::string& path)
{
    const std::string rating = Exiftool({"-s3", "-XMP-xmp:Rating", path});
    const std::string label = Exiftool({"-s3", "-XMP-xmp:Label", path});
    std::string text;
    if (!rating.empty())
        text += "Rating=" + rating.substr(0, rating.find('\n'));
    if (!label.empty())
        text += std::string(text.empty() ? "" : " ") + "Label=" + label.substr(0, label.find('\n'));
    return text;
}

// exiftool's XML dump of a sidecar's XMP, one sorted line each, without the
// properties a mark may change, the toolkit that wrote the file and the
// file's own name.
inline std::vector<std::string> XmpLinesBesidesMark(const std::string& path)
{
    std::istringstream dump(Exiftool({"-X", "-XMP:all", path}));
    std::vector<std::string> lines;
    for (std::string line; std::getline(dump, line);)
        if (line.find("XMP-xmp:Rating>") == std::string::npos && line.find("XMP-xmp:Label>") == std::string::npos &&
            line.find("XMPToolkit") == std::string::npos && line.find("rdf:about=") == std::string::npos)
            lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}
