// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdio.h>

#include <array>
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
