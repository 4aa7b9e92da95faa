// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharpness_cache.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "../common/temp_folder.h"
#include "sharpness.h"

namespace {

// Sets the file's modification time (seconds and nanoseconds).
void SetModified(const std::string& path, int64_t seconds, long nanoseconds)
{
    // UTIME_OMIT leaves the access time alone; only the modification time is set.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(SharpnessCache, AScoreIsFoundAfterReopeningAndLostWhenTheFileChanges)
{
    TempFolder folder("sharpness-cache");
    // Neither cache folder exists yet; Save creates them.
    const std::string cacheFile = (folder.Path() / "cache" / "sortiva" / "sharpness").string();
    // Names with the bytes a file system may give: a line end, Latin-1, a
    // blank and a colon.
    const std::string names[] = {"plain.jpg", "line\nend.jpg", "caf\xE9.jpg", "a b: 12:c.jpg"};
    for (const std::string& name : names) {
        folder.Write(name, "picture " + name);
        // Every file gets the same time, so identities differ only by path and size.
        SetModified((folder.Path() / name).string(), 1'700'000'000, 123'456'789);
    }
    {
        SharpnessCache cache(cacheFile);
        EXPECT_EQ(cache.Size(), 0u);
        // 1/3 times powers of 7.1 has no short decimal form, so an exact match after reloading
        // proves the text keeps every bit.
        double score = 1.0 / 3.0;
        for (const std::string& name : names) {
            const auto identity = FileIdentityOf((folder.Path() / name).string());
            ASSERT_TRUE(identity);
            cache.Put(*identity, score);
            score *= 7.1;
        }
        // Put marks the cache changed and Save clears the mark.
        EXPECT_TRUE(cache.Changed());
        cache.Save();
        EXPECT_FALSE(cache.Changed());
    }
    // The folders were made private, the file too.
    struct stat info {};
    ASSERT_EQ(::stat(cacheFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((folder.Path() / "cache" / "sortiva").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    SharpnessCache reopened(cacheFile);
    EXPECT_EQ(reopened.Size(), 4u);
    double score = 1.0 / 3.0;
    for (const std::string& name : names) {
        const auto identity = FileIdentityOf((folder.Path() / name).string());
        // Every bit of the score comes back.
        EXPECT_EQ(reopened.Find(*identity), score) << name;
        score *= 7.1;
    }
    // One nanosecond later, another second, another size: another file.
    const std::string plain = (folder.Path() / "plain.jpg").string();
    // The identity takes in nanoseconds, seconds and size: each change below misses, and putting
    // the time back finds the score again.
    SetModified(plain, 1'700'000'000, 123'456'790);
    EXPECT_FALSE(reopened.Find(*FileIdentityOf(plain)));
    SetModified(plain, 1'700'000'001, 123'456'789);
    EXPECT_FALSE(reopened.Find(*FileIdentityOf(plain)));
    SetModified(plain, 1'700'000'000, 123'456'789);
    EXPECT_TRUE(reopened.Find(*FileIdentityOf(plain)));
    // The longer text changes the size while the time is set back as before.
    folder.Write("plain.jpg", "picture plain.jpg, longer");
    SetModified(plain, 1'700'000'000, 123'456'789);
    EXPECT_FALSE(reopened.Find(*FileIdentityOf(plain)));
    // The same identity under another path is another file.
    FileIdentity moved = *FileIdentityOf((folder.Path() / "caf\xE9.jpg").string());
    // Only the path differs from a stored identity, and it is still not found.
    moved.Path = (folder.Path() / "cafe.jpg").string();
    EXPECT_FALSE(reopened.Find(moved));
    // A file not there, a folder: no identity.
    EXPECT_FALSE(FileIdentityOf((folder.Path() / "none.jpg").string()));
    EXPECT_FALSE(FileIdentityOf(folder.Path().string()));
}

TEST(SharpnessCache, TwoProgramsSavingKeepEachOthersScores)
{
    TempFolder folder("sharpness-cache");
    const std::string cacheFile = (folder.Path() / "sharpness").string();
    const FileIdentity a{"/pictures/a.jpg", 10, 20, 30};
    const FileIdentity b{"/pictures/b.jpg", 11, 21, 31};
    // Both caches load the file before either saves, so the second Save must merge with what the
    // first wrote, not overwrite it.
    SharpnessCache first(cacheFile);
    SharpnessCache second(cacheFile);
    first.Put(a, 1.5);
    second.Put(b, 2.5);
    second.Put(a, 9.0);
    first.Save();
    second.Save();
    SharpnessCache both(cacheFile);
    // The second Save's own score for a, 9.0, replaces 1.5 from the first.
    EXPECT_EQ(both.Find(a), 9.0);  // the later save's own score wins
    EXPECT_EQ(both.Find(b), 2.5);
}

TEST(SharpnessCache, ADamagedOrForeignFileGivesWhatIsWholeOfIt)
{
    TempFolder folder("sharpness-cache");
    const std::string header = "sortiva sharpness 1 measure " + std::to_string(kSharpnessMeasureVersion) + "\n";
    // A line holds three identity numbers, the score, then the path's length, a colon and the
    // path; "7:/a/b.jp" has exactly 7 characters.
    const std::string good = "5 6 7 1.25 7:/a/b.jp\n";
    struct Case {
        const char* Name;
        std::string Text;
        std::size_t Entries;
    };
    // A wrong header, whether another measure version or other text, yields nothing. A bad line is
    // dropped: a length running past the text, missing line end, letters in a number or an empty
    // path. Lines before it stay.
    const Case cases[] = {
        {"whole", header + good + "1 2 3 4 2:xy\n", 2},
        {"cut inside a path", header + good + "1 2 3 4 20:xy\n", 1},
        {"no line end", header + good + "1 2 3 4 2:xyz", 1},
        {"letters for a number", header + good + "1 2 x 4 2:xy\n" + good, 1},
        {"empty path", header + "1 2 3 4 0:\n", 0},
        {"another measure", "sortiva sharpness 1 measure 0\n" + good, 0},
        {"not a cache", "hello\n", 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        const std::string file = folder.Write(c.Name, c.Text);
        EXPECT_EQ(SharpnessCache(file).Size(), c.Entries) << c.Name;
    }
    EXPECT_EQ(SharpnessCache(folder.Write("f", header + good)).Find({"/a/b.jp", 5, 6, 7}), 1.25);
    // A cache in memory only saves nothing.
    SharpnessCache memory("");
    memory.Put({"/x.jpg", 1, 2, 3}, 4);
    EXPECT_NO_THROW(memory.Save());
    EXPECT_EQ(memory.Find({"/x.jpg", 1, 2, 3}), 4.0);
}

TEST(SharpnessCache, ASaveThatCannotBeWrittenSaysWhy)
{
    TempFolder folder("sharpness-cache");
    folder.Write("file", "not a folder");
    // The parent "file" is a regular file, so the folder cannot be made and Save throws
    // std::system_error.
    SharpnessCache cache((folder.Path() / "file" / "sharpness").string());
    cache.Put({"/x.jpg", 1, 2, 3}, 4);
    EXPECT_THROW(cache.Save(), std::system_error);
}

class Environment {
public:
    // The variable's value, if any, is saved, and the destructor puts it back or unsets it, so
    // later tests see the environment unchanged.
    explicit Environment(const char* name) : name_(name)
    {
        if (const char* v = std::getenv(name))
            saved_ = v;
    }
    ~Environment()
    {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(SharpnessCache, DefaultFileFollowsXdgCacheHome)
{
    Environment xdg("XDG_CACHE_HOME");
    Environment home("HOME");
    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_CACHE_HOME", "/var/cache/someone", 1);
    // An absolute XDG_CACHE_HOME is used as the cache root.
    EXPECT_EQ(DefaultSharpnessCacheFile(), "/var/cache/someone/sortiva/sharpness");
    ::setenv("XDG_CACHE_HOME", "relative", 1);
    // A relative XDG_CACHE_HOME is ignored, as is an unset one, in favor of HOME/.cache.
    EXPECT_EQ(DefaultSharpnessCacheFile(), "/home/someone/.cache/sortiva/sharpness");
    ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(DefaultSharpnessCacheFile(), "/home/someone/.cache/sortiva/sharpness");
    ::unsetenv("HOME");
    // With neither set, the name is empty; given to SharpnessCache, that gives a cache in memory
    // only, as shown above.
    EXPECT_EQ(DefaultSharpnessCacheFile(), "");
}

}  // namespace
