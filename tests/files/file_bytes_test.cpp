// SPDX-License-Identifier: GPL-3.0-or-later
// The whole of a file read one way: regular files only, told before a byte
// is read, and at most a limit.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/non_regular_files.h"
#include "../common/temp_folder.h"
#include "file_bytes.h"

namespace {

std::string ErrorOf(const std::string& path, uint64_t maxBytes = UINT64_MAX)
{
    try {
        ReadFileBytes(path, maxBytes);
    } catch (const FileReadError& e) {
        return e.what();
    }
    return "read";
}

// A device, a named pipe with bytes waiting and a socket are refused with
// what they are; the pipe's bytes are all still in it, so nothing was read.
TEST(ReadFileBytes, RefusesDevicesPipesAndSocketsBeforeReading)
{
    const TempFolder folder("sortiva-file-bytes");
    const NonRegularFiles special(folder.Path().string());
    for (const NonRegularFiles::Case& c : special.Cases()) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(ErrorOf(c.Path), "Cannot open file \"" + c.Path + "\". " + c.Reason);
        std::string bytes;
        const WholeFileRead read = ReadWholeFile(c.Path, bytes, UINT64_MAX);
        EXPECT_EQ(read.What, WholeFileRead::Refusal::NotRegular);
        EXPECT_EQ(bytes, "");
    }
    EXPECT_TRUE(special.PipeStillHolds());

    // The same from a descriptor the caller opened.
    const FileDescriptor zero = OpenForReading("/dev/zero");
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(zero.Get(), bytes, UINT64_MAX).Type, unsigned{S_IFCHR});
    EXPECT_EQ(bytes, "");
}

TEST(ReadFileBytes, ReadsRegularFilesUpToTheLimitAndSaysWhyNot)
{
    const TempFolder folder("sortiva-file-bytes");
    const std::string content(100000, 'x');
    const std::string path = folder.Write("a.bin", content);
    const std::vector<uint8_t> bytes = ReadFileBytes(path, content.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
    EXPECT_EQ(ReadFileBytes(folder.Write("empty.bin", "")).size(), 0u);

    const std::string missing = folder.Path().string() + "/gone.bin";
    const std::string here = folder.Path().string();
    EXPECT_EQ(ErrorOf(path, content.size() - 1), "The file \"" + path + "\" is too large to be shown");
    EXPECT_EQ(ErrorOf(missing), "Cannot open file \"" + missing + "\". No such file or directory");
    EXPECT_EQ(ErrorOf(here), "Cannot open file \"" + here + "\". Is a directory");

    // Appended to what the container holds, the limit counting the file's
    // bytes only.
    std::string text = "before:";
    EXPECT_TRUE(ReadWholeFile(path, text, content.size()));
    EXPECT_EQ(text, "before:" + content);
}

// The refusal is a text the windows translate: the path and the system's
// reason verbatim, what the file is marked.
TEST(WholeFileProblem, MarksThePatternAndTheReason)
{
    WholeFileRead read;
    read.What = WholeFileRead::Refusal::NotRegular;
    read.Type = S_IFIFO;
    const UserText text = WholeFileProblem("/p", read);
    ASSERT_TRUE(text.Marked());
    EXPECT_STREQ(text.Pattern().Pattern, "Cannot open file \"%1\". %2");
    ASSERT_EQ(text.Values().size(), 2u);
    EXPECT_FALSE(text.Values()[0].Marked());
    EXPECT_TRUE(text.Values()[1].Marked());
    read.What = WholeFileRead::Refusal::CannotOpen;
    read.Error = EACCES;
    EXPECT_EQ(WholeFileProblem("/p", read).English(), "Cannot open file \"/p\". Permission denied");
    EXPECT_TRUE(WholeFileProblem("/p", WholeFileRead{}).Empty());
}

}  // namespace
