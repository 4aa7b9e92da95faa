// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

// Where the tests find what lies outside them: the sample pictures, the data
// files of tests/, the programs they run. The build writes these paths into
// the file "test-paths" beside every test program (a line NAME=PATH each),
// and the tests read it once at run time. The compiled objects then hold no
// path of the tree they were built in, so a compiler cache serves another
// clone of the same sources; the programs still run by hand from the build
// folder.
namespace test_paths {

inline std::map<std::string, std::string> ReadTable()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path file = self.parent_path() / "test-paths";
    std::ifstream in(file);
    if (error || !in) {
        std::fprintf(stderr, "Cannot read %s, which the build writes beside the test program\n", file.c_str());
        std::exit(2);
    }
    std::map<std::string, std::string> table;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            table[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return table;
}

// The path named name in "test-paths"; a name it lacks ends the program
// with a message, as a test could not go on without it.
inline const std::string& Get(const std::string& name)
{
    static const std::map<std::string, std::string> kTable = ReadTable();
    const auto found = kTable.find(name);
    if (found == kTable.end()) {
        std::fprintf(stderr, "The file test-paths beside the test program names no %s\n", name.c_str());
        std::exit(2);
    }
    return found->second;
}

}  // namespace test_paths

// The sample pictures (tests/corpus unless configured otherwise).
inline const std::string& CorpusDir()
{
    return test_paths::Get("corpus");
}
// The tests' source folder, with the expected outputs beside the tests.
inline const std::string& TestsDir()
{
    return test_paths::Get("tests");
}
// The sortiva-cli program that was built.
inline const std::string& CliProgram()
{
    return test_paths::Get("cli");
}
// The sortiva program that was built (window tests only).
inline const std::string& AppProgram()
{
    return test_paths::Get("app");
}
// The folder of the windows' compiled translations (window tests only).
inline const std::string& TranslationsDir()
{
    return test_paths::Get("translations");
}
