// SPDX-License-Identifier: GPL-3.0-or-later
// Names that lead to no regular file, given to sortiva-cli: refused with what
// they are, nothing read from them.
#include <gtest/gtest.h>

#include <string>

#include "../common/non_regular_files.h"
#include "cli_run.h"

namespace {

// For each non-regular path that NonRegularFiles builds, info and report print "cannot read PATH:
// REASON" and exit 1. thumbnail reports the same reason in its own wording.
TEST(CliNonRegularFiles, InfoReportAndThumbnailRefuseDevicesPipesAndSockets)
{
    const TempFolder folder("sortiva-cli-special");
    const NonRegularFiles special(folder.Path().string(), ".jpg");
    for (const NonRegularFiles::Case& c : special.Cases()) {
        SCOPED_TRACE(c.Path);
        for (const char* command : {"info", "report"}) {
            const CliResult r = RunCli({command, c.Path}, folder.Path());
            EXPECT_EQ(r.Exit, 1) << command;
            EXPECT_NE(r.Err.find("cannot read " + c.Path + ": " + c.Reason + "\n"), std::string::npos)
                << command << ": " << r.Err;
        }
        const CliResult thumbnail = RunCli({"thumbnail", c.Path, (folder.Path() / "out.jpg").string()}, folder.Path());
        EXPECT_EQ(thumbnail.Exit, 1);
        EXPECT_NE(thumbnail.Err.find("Cannot open file \"" + c.Path + "\". " + c.Reason), std::string::npos)
            << thumbnail.Err;
    }
    // This is checked once after all runs, so it covers every command given the pipe.
    EXPECT_TRUE(special.PipeStillHolds());
}

}  // namespace
