// SPDX-License-Identifier: GPL-3.0-or-later
// The one way files are read: the owning descriptor and the whole file up to
// a limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "../common/temp_folder.h"
#include "file_read.h"

namespace {

// fcntl with F_GETFD fails with -1 for a number the process has no open descriptor under, so this
// tells whether raw is still open without reading from or changing the file.
bool IsOpenDescriptor(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

// Moving hands the number over and empties the source. The number stays open until the moved-to
// object leaves scope. Release gives the number back without closing it, so the test has to close
// it itself.
TEST(FileDescriptor, ClosesWhatItHoldsOnceAndOnlyThat)
{
    int raw = -1;
    {
        FileDescriptor fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        raw = fd.Get();
        ASSERT_TRUE(fd.IsOpen());
        FileDescriptor moved(std::move(fd));
        EXPECT_FALSE(fd.IsOpen());
        EXPECT_EQ(moved.Get(), raw);
        EXPECT_TRUE(IsOpenDescriptor(raw));
    }
    // Both objects are gone here and raw no longer names an open descriptor, so the moved-to
    // object's destructor closed it.
    EXPECT_FALSE(IsOpenDescriptor(raw));

    FileDescriptor kept(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int released = kept.Release();
    EXPECT_FALSE(kept.IsOpen());
    EXPECT_TRUE(IsOpenDescriptor(released));
    ::close(released);
}

TEST(OpenForReading, FailsWithTheSystemsReason)
{
    const FileDescriptor fd = OpenForReading("/nonexistent/file");
    EXPECT_FALSE(fd.IsOpen());
    // errno is read straight after the failed call, so OpenForReading must not overwrite the errno
    // of the failed open before returning.
    EXPECT_EQ(errno, ENOENT);
}

// A file larger than one read chunk, read whole, cut at a limit, appended to
// what a container holds; a folder fails with its reason.
TEST(ReadToEnd, ReadsTheWholeFileUpToALimit)
{
    const TempFolder folder("sortiva-file-read");
    std::string content(200000, '\0');
    // Byte i is i*13 mod 256, so every byte value appears, zero included; for example i=20 gives
    // 260 mod 256 = 4. A read that stopped at a zero byte or changed bytes would fail the
    // comparison.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 13 % 256);
    const std::string path = folder.Write("big.bin", content);

    std::string text = "before:";
    // ReadToEnd returns 0 on success or an errno value on failure, and appends after what the
    // container already holds.
    EXPECT_EQ(ReadToEnd(OpenForReading(path).Get(), text), 0);
    EXPECT_EQ(text, "before:" + content);

    std::vector<uint8_t> bytes;
    // The third argument caps the bytes read. Reaching the cap of 70000 still returns 0, so
    // stopping at the limit does not count as a failure.
    EXPECT_EQ(ReadToEnd(OpenForReading(path).Get(), bytes, 70000), 0);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content.substr(0, 70000));

    std::string empty;
    EXPECT_EQ(ReadToEnd(OpenForReading(folder.Write("empty.bin", "")).Get(), empty), 0);
    EXPECT_EQ(empty, "");

    std::string fromFolder;
    // Opening a folder for reading succeeds, but reading it fails. EISDIR comes back as the return
    // value, and nothing is appended.
    EXPECT_EQ(ReadToEnd(OpenForReading(folder.Path().string()).Get(), fromFolder), EISDIR);
    EXPECT_EQ(fromFolder, "");
}

TEST(ReadSomeAt, ReadsAtTheOffsetAndRefusesOffsetsPastTheLargestFileOffset)
{
    const TempFolder folder("sortiva-file-read");
    const FileDescriptor fd = OpenForReading(folder.Write("a.txt", "0123456789"));
    char buffer[4] = {};
    // Offset 6 in a 10-byte file leaves exactly 4 bytes. At offset 10 the result is 0 (end of
    // file). An offset beyond the largest file offset gives -1, with the reason in errno.
    EXPECT_EQ(ReadSomeAt(fd.Get(), buffer, 4, 6), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(ReadSomeAt(fd.Get(), buffer, 4, 10), 0);
    EXPECT_EQ(ReadSomeAt(fd.Get(), buffer, 4, UINT64_MAX), -1);
    EXPECT_EQ(errno, EOVERFLOW);
}

TEST(ReadExactlyAt, ReadsTheWholeRangeOrSaysWhy)
{
    const TempFolder folder("sortiva-file-read");
    const FileDescriptor fd = OpenForReading(folder.Write("a.txt", "0123456789"));
    char buffer[10] = {};
    EXPECT_EQ(ReadExactlyAt(fd.Get(), buffer, 10, 0), 0);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(ReadExactlyAt(fd.Get(), buffer, 3, 7), 0);
    EXPECT_EQ(std::string(buffer, 3), "789");
    // Offset 7 plus 4 bytes would need byte 10, but only 3 remain, so the short range is reported
    // as EIO. A zero-length read succeeds even past the end. A bad descriptor's error is returned
    // rather than left in errno.
    EXPECT_EQ(ReadExactlyAt(fd.Get(), buffer, 4, 7), EIO);  // the file ends first
    EXPECT_EQ(ReadExactlyAt(fd.Get(), buffer, 0, 20), 0);
    EXPECT_EQ(ReadExactlyAt(-1, buffer, 1, 0), EBADF);
}

}  // namespace
