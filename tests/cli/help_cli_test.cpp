// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../common/temp_folder.h"
#include "../common/test_paths.h"
#include "cli_run.h"
#include "sortiva_version.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The help text and the error usage must each name every one of these subcommands.
const std::vector<std::string> kCommands = {"info", "report", "thumbnail", "preview", "copy"};

// The version string comes from the build's SORTIVA_VERSION. For --help and -h alike, each command
// must appear at the start of a line indented by two spaces.
TEST(CliHelp, VersionAndHelpPrintToStandardOutputAndSucceed)
{
    const TempFolder folder("sortiva-help");
    const CliResult version = RunCli({"--version"}, folder.Path());
    EXPECT_EQ(version.Exit, 0);
    EXPECT_EQ(version.Out, std::string("sortiva-cli ") + SORTIVA_VERSION + "\n");
    EXPECT_THAT(version.Err, IsEmpty());

    for (const char* option : {"--help", "-h"}) {
        const CliResult help = RunCli({option}, folder.Path());
        EXPECT_EQ(help.Exit, 0) << option;
        EXPECT_THAT(help.Err, IsEmpty()) << option;
        for (const std::string& command : kCommands)
            EXPECT_THAT(help.Out, HasSubstr("\n  " + command + " ")) << option;
    }
}

// Asked for help, each command prints its own usage to standard output and exits 0. copy's
// valid-looking target and file must be left alone, and the final check would catch a run that
// created the target.
TEST(CliHelp, EachCommandDescribesItselfWithoutDoingItsJob)
{
    const TempFolder folder("sortiva-help");
    const std::string target = (folder.Path() / "target").string();
    const std::vector<std::vector<std::string>> runs = {
        {"info", "--help"},
        {"report", "--help"},
        {"thumbnail", "--help"},
        {"preview", "--help"},
        {"copy", "--help", "--target", target, "1:" + CorpusDir() + "/Canon_40D.jpg"},
    };
    for (const std::vector<std::string>& args : runs) {
        const CliResult r = RunCli(args, folder.Path());
        EXPECT_EQ(r.Exit, 0) << args[0];
        EXPECT_THAT(r.Out, StartsWith("usage: sortiva-cli " + args[0] + " ")) << args[0];
        EXPECT_THAT(r.Err, IsEmpty()) << args[0];
    }
    EXPECT_FALSE(std::filesystem::exists(target)) << "copy --help copied";
}

TEST(CliHelp, NoCommandOrAnUnknownOneGivesTheUsageAndExitTwo)
{
    const TempFolder folder("sortiva-help");
    // Three inputs: no arguments, an unknown command, and a top-level option alone. Each gives
    // exit 2 with the full usage on standard error and nothing on standard output.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"sort"}, {"--verbose"}}) {
        const CliResult r = RunCli(args, folder.Path());
        EXPECT_EQ(r.Exit, 2);
        EXPECT_THAT(r.Out, IsEmpty());
        for (const std::string& command : kCommands)
            EXPECT_THAT(r.Err, HasSubstr("sortiva-cli " + command + " "));
    }
}

}  // namespace
