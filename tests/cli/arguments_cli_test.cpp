// SPDX-License-Identifier: GPL-3.0-or-later
// The argument forms sortiva-cli takes, as GNU tools take them, and where
// options end.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../common/case_name.h"
#include "../common/test_paths.h"
#include "cli_run.h"
#include "sortiva_version.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kCorpus = CorpusDir();

// One command line for sortiva-cli with the exit code and texts it must produce; a null Copied
// means the target folder must stay empty.
struct ArgumentCase {
    const char* Name;
    // {DIR} stands for an empty target folder, {FILE} for a corpus picture;
    // the run's folder holds a copy of the picture named "--help".
    std::vector<std::string> Args;
    int Exit;
    const char* Out;               // a text standard output holds ("" for empty output)
    const char* Err;               // a text standard error holds ("" for empty)
    const char* Copied = nullptr;  // what copy made under {DIR}
};

// GoogleTest prints a failing parameter through PrintTo; printing only the name keeps the report
// to the case's name instead of a dump of the struct's bytes.
void PrintTo(const ArgumentCase& c, std::ostream* os)
{
    *os << c.Name;
}

// The whole version line with its newline, so the -V and --version cases check the complete line
// as a substring of the output.
const std::string kVersion = std::string("sortiva-cli ") + SORTIVA_VERSION + "\n";

// clang-format off
const ArgumentCase kCases[] = {
    {"TargetWithEquals", {"copy", "--target={DIR}", "2:{FILE}"}, 0, "Copy finish", "", "2/Canon_40D.jpg"},
    {"TargetAsNextArgument", {"copy", "--target", "{DIR}", "3:{FILE}"}, 0, "Copy finish", "", "3/Canon_40D.jpg"},
    {"UniqueAbbreviation", {"copy", "--tar", "{DIR}", "--jobs=1", "4:{FILE}"}, 0, "Copy finish", "", "4/Canon_40D.jpg"},
    {"DoubleDashEndsOptions", {"copy", "--target", "{DIR}", "--", "5:{FILE}"}, 0, "Copy finish", "", "5/Canon_40D.jpg"},
    {"MissingOperand", {"thumbnail", "{FILE}"}, 2, "", "thumbnail: FILE and OUT are needed"},
    {"MissingValueAtTheEnd", {"copy", "--target"}, 2, "", "copy: option '--target' needs a value (DIR)\nusage: sortiva-cli copy "},
    {"MissingValueOfJobs", {"copy", "--target={DIR}", "--jobs"}, 2, "", "option '--jobs' needs a value (N)"},
    {"EmptyValue", {"copy", "--target={DIR}", "--jobs=", "1:{FILE}"}, 2, "", "--jobs needs a whole number"},
    {"ValueForAFlag", {"copy", "--target={DIR}", "--compress=yes", "1:{FILE}"}, 2, "", "option '--compress' takes no value"},
    {"AmbiguousAbbreviation", {"copy", "--h", "1"}, 2, "", "option '--h' is ambiguous (--help, --height)"},
    {"UnknownLongOption", {"info", "--verbose", "{FILE}"}, 2, "", "info: unknown option '--verbose'"},
    {"UnknownShortOption", {"info", "-x", "{FILE}"}, 2, "", "info: unknown option '-x'"},
    {"OptionsAfterAFileNameAreOperands", {"copy", "--target", "{DIR}", "1:{FILE}", "--compress"}, 2, "", "not NUMBER:FILE with a number from 1 to 6: --compress"},
    {"ShortHelp", {"info", "-h"}, 0, "usage: sortiva-cli info ", ""},
    {"ShortHelpOfTheTool", {"-h"}, 0, "commands:", ""},
    {"HelpBeforeOtherArguments", {"copy", "--help", "--target", "{DIR}", "1:{FILE}"}, 0, "usage: sortiva-cli copy ", ""},
    {"ShortVersion", {"report", "-V"}, 0, kVersion.c_str(), ""},
    {"LongVersionOfACommand", {"thumbnail", "--version"}, 0, kVersion.c_str(), ""},
    {"ShortVersionOfTheTool", {"-V"}, 0, kVersion.c_str(), ""},
    {"HelpAfterAFileNameIsAFile", {"report", "{FILE}", "--help"}, 0, "\nFilename: --help\n", ""},
    {"HelpAfterDoubleDashIsAFile", {"report", "--", "--help"}, 0, "Filename: --help\n", ""},
    {"HelpAsThumbnailOutput", {"thumbnail", "{FILE}", "--help"}, 0, "", ""},
    {"ListFileWithEquals", {"copy", "--target={DIR}", "--list=missing-list"}, 1, "", "missing-list"},
    {"ListFileAsOperand", {"copy", "--target={DIR}", "--list", "missing-list"}, 1, "", "missing-list"},
};
// clang-format on

class ArgumentForms : public testing::TestWithParam<ArgumentCase> {};

// Replaces the first {DIR} and then the first {FILE} in arg, each once; "--target={DIR}" with dir
// "/tmp/x/target" becomes "--target=/tmp/x/target", and "2:{FILE}" becomes "2:" followed by the
// corpus path.
std::string Filled(std::string arg, const std::string& dir, const std::string& file)
{
    for (const auto& [key, value] : {std::pair{std::string("{DIR}"), dir}, std::pair{std::string("{FILE}"), file}}) {
        if (const std::size_t at = arg.find(key); at != std::string::npos)
            arg.replace(at, key.size(), value);
    }
    return arg;
}

TEST_P(ArgumentForms, RunAsGnuToolsDo)
{
    const ArgumentCase& c = GetParam();
    const TempFolder folder("sortiva-arguments");
    const fs::path dir = folder.Path() / "target";
    fs::create_directory(dir);
    const std::string file = kCorpus + "/Canon_40D.jpg";
    // A picture named "--help" in the run's folder lets each case tell whether "--help" was read
    // as an option or as a file: report prints "Filename: --help" only for a file it was given.
    fs::copy_file(file, folder.Path() / "--help");

    std::vector<std::string> args;
    for (const std::string& arg : c.Args)
        args.push_back(Filled(arg, dir.string(), file));
    // The third argument is a shell prefix that changes into the folder, so relative operands such
    // as "--help" and "missing-list" name files there.
    const CliResult r = RunCli(args, folder.Path(), "cd '" + folder.Path().string() + "' && ");

    EXPECT_EQ(r.Exit, c.Exit) << r.Err;
    // An empty Out must match exactly, because every text holds "" and HasSubstr("") would accept
    // any output.
    if (*c.Out == '\0') {
        EXPECT_EQ(r.Out, "");
    } else {
        EXPECT_THAT(r.Out, HasSubstr(c.Out));
    }
    if (*c.Err == '\0') {
        // With no expected error text, standard error may still hold other messages, but none
        // naming sortiva-cli.
        EXPECT_EQ(r.Err.find("sortiva-cli"), std::string::npos) << r.Err;
    } else {
        EXPECT_THAT(r.Err, HasSubstr(c.Err));
    }
    // Each case ending with exit code 2 must also show the usage line, beside its own message.
    if (c.Exit == 2) {
        EXPECT_THAT(r.Err, HasSubstr("usage: sortiva-cli"));
    }
    if (c.Copied) {
        // The copy must equal the corpus picture byte for byte under its numbered subfolder;
        // "2:{FILE}" gives "2/Canon_40D.jpg".
        EXPECT_EQ(ReadAll(dir / c.Copied), ReadAll(file));
    } else {
        // Each case without Copied, including the failing ones, checks that nothing was written
        // into the target.
        EXPECT_TRUE(fs::is_empty(dir)) << "copied without being asked";
    }
    // Only thumbnail's OUT named "--help" writes to that file.
    const bool replaced = ReadAll(folder.Path() / "--help") != ReadAll(file);
    // Only HelpAsThumbnailOutput may change the "--help" file; every other case must leave it
    // equal to the picture.
    EXPECT_EQ(replaced, std::string(c.Name) == "HelpAsThumbnailOutput");
}

// Each case is named by CaseName of its Name instead of by its index, so a failure report names
// the argument form.
INSTANTIATE_TEST_SUITE_P(Cli, ArgumentForms, testing::ValuesIn(kCases),
                         [](const auto& info) { return CaseName(info.param.Name); });

}  // namespace
