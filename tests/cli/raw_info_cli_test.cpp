// SPDX-License-Identifier: GPL-3.0-or-later
// info and report of camera RAW files built on TIFF: the camera data of
// their directories, as for the same bytes in a .tif file.
#include <gtest/gtest.h>

#include <string>

#include "../common/raw_fixtures.h"
#include "cli_run.h"

namespace {

using namespace raw_fixture;

TEST(RawInfo, InfoAndReportReadATiffBasedRawFileAsTheTiffItIs)
{
    const TempFolder folder("sortiva-raw-info");
    Tiff raw;
    raw.Magic = 0x4F52;  // an ORF's "IIRO"
    raw.Directories = {{AsciiValue(0x010F, 0), AsciiValue(0x0110, 1), DirectoryAt(0x8769, 1)},
                       {AsciiValue(0x9003, 2)}};
    raw.Blobs = {std::string("OLYMPUS IMAGING CORP.\0", 22), std::string("E-M5\0", 5),
                 std::string("2026:12:14 20:17:00\0", 20)};
    const std::string bytes = Build(raw);
    const std::string orf = folder.Write("P1010001.ORF", bytes);
    const std::string tif = folder.Write("P1010001.tif", bytes);
    for (const char* command : {"info", "report"}) {
        SCOPED_TRACE(command);
        const CliResult fromRaw = RunCli({command, orf}, folder.Path());
        const CliResult fromTiff = RunCli({command, tif}, folder.Path());
        ASSERT_EQ(fromRaw.Exit, 0) << fromRaw.Err;
        EXPECT_NE(fromRaw.Out.find("E-M5"), std::string::npos) << fromRaw.Out;
        std::string expected = fromTiff.Out;
        for (std::size_t at; (at = expected.find("P1010001.tif")) != std::string::npos;)
            expected.replace(at, 12, "P1010001.ORF");
        EXPECT_EQ(fromRaw.Out, expected);
    }
}

}  // namespace
