// SPDX-License-Identifier: GPL-3.0-or-later
// The files the windows read to show a picture, and the copy's journal: a name
// that leads to no regular file is refused with what it is, before a byte is
// read.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>

#include "../common/non_regular_files.h"
#include "../common/temp_folder.h"
#include "copy_journal.h"
#include "bytestream.h"
#include "file_bytes.h"
#include "picture_pipeline.h"

namespace {

TEST(PicturePipeline, RefusesDevicesPipesAndSocketsBeforeReading)
{
    const PicturePipeline pipeline;
    const TempFolder folder("sortiva-non-regular-files");
    const NonRegularFiles special(folder.Path().string(), ".jpg");
    for (const NonRegularFiles::Case& c : special.Cases()) {
        SCOPED_TRACE(c.Path);
        const std::string expected = "Cannot open file \"" + c.Path + "\". " + c.Reason;
        try {
            PictureRequest request;
            request.CoverWidth = 100;
            request.CoverHeight = 100;
            pipeline.Load(c.Path, request);
            ADD_FAILURE() << "shown";
        } catch (const FileReadError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
        try {
            pipeline.LoadEmbeddedThumbnail(c.Path);
            ADD_FAILURE() << "shown";
        } catch (const FileOpenError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
    EXPECT_TRUE(special.PipeStillHolds());
}

// A journal that is a named pipe is no journal: the run starts without one
// and takes nothing from the pipe.
TEST(CopyJournal, TakesNothingFromANamedPipeInItsPlace)
{
    const TempFolder folder("sortiva-non-regular-files");
    const NonRegularFiles special(folder.Path().string());
    ASSERT_EQ(::rename(special.Pipe.c_str(), (folder.Path() / CopyJournal::kFileName).c_str()), 0);
    const FileDescriptor target(::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const CopyJournal journal(target.Get());
    EXPECT_TRUE(special.PipeStillHolds());
}

}  // namespace
