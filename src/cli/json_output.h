// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

struct CliCommand;

// The JSON output of info --json and report --json: one array, an object per
// file, written as the files are read.

// A text for a JSON string. File names and metadata texts are bytes: what is
// well-formed UTF-8 stays as it is, every other byte is read as Latin-1 (the
// byte 0xE9 becomes U+00E9), so that every file gives valid JSON.
nlohmann::ordered_json JsonText(std::string_view bytes);

// Writes the array's elements to standard output: "[" before the first, a
// comma and a line end between two, and "]" at the end (also when the run
// ended early, so what was written stays valid JSON). The output is ASCII:
// characters beyond it are written as \uXXXX, control characters too, so no
// text reaches the terminal as a control.
class JsonArrayWriter {
public:
    JsonArrayWriter();
    ~JsonArrayWriter();
    JsonArrayWriter(const JsonArrayWriter&) = delete;
    JsonArrayWriter& operator=(const JsonArrayWriter&) = delete;

    void Add(const nlohmann::ordered_json& element);

private:
    bool first_ = true;
};

// What a command's --json does with its files: "no FILE given" without one,
// a decimal point in every number whatever the locale, and one array of
// the objects objectOf makes, which says whether the file could be read.
// Returns the exit status, as ForEachFile.
int PrintFilesAsJson(const CliCommand& command, const std::vector<std::string>& files,
                     const std::function<nlohmann::ordered_json(const std::string& file, bool& readable)>& objectOf);
