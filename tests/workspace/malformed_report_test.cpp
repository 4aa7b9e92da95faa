// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../metadata/malformed_files.h"
#include "camera_summary.h"
#include "exif/endind.h"
#include "report_lines.h"

namespace {

// The info text and the full report of every hostile file, as the windows
// build them: the report may stop only with the reader's DecodeFailure (a
// thumbnail directory it cannot decode), after its first block.
TEST(MalformedReports, EveryFileGivesAnInfoTextAndAReport)
{
    for (const malformed::File& f : malformed::Files()) {
        SCOPED_TRACE(f.What);
        std::string info;
        ASSERT_NO_THROW(info = FormatCameraSummary(ReadCameraSummaryData(f.FileName, f.Bytes)));
        EXPECT_EQ(info.rfind("Camara Settings", 0), 0u);

        std::vector<std::string> additions;
        std::size_t size = 0;
        try {
            ReportData(f.FileName, f.Bytes, [&](const std::string& a) {
                additions.push_back(a);
                size += a.size();
            });
        } catch (const DecodeFailure&) {
        }
        ASSERT_GE(additions.size(), 3u);
        EXPECT_EQ(additions[1], "-- EXIF-Data -------------- ");
        EXPECT_EQ(additions[2].rfind("ErrStr = ", 0), 0u);
        EXPECT_LT(size, std::size_t{8} << 20);
    }
}

}  // namespace
