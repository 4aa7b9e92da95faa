// SPDX-License-Identifier: GPL-3.0-or-later
// The tag store of TImageInfo: adding, lookups, cursors and summaries.
#include <gtest/gtest.h>

#include "exif/filedate.h"
#include "exif/imgdata.h"
#include "exif_fixture.h"

using namespace fixture;

namespace {

// Builds an entry whose description equals its name. The group defaults to 0, the main group;
// every other field keeps its default.
TTagEntry Tag(uint16_t id, const std::string& name, const std::string& value, uint32_t group = 0)
{
    TTagEntry e;
    e.Tag = id;
    e.Name = name;
    e.Description = name;
    e.Value = value;
    e.Group = group;
    return e;
}

// The entries are made by t's own builders before this call, so the same Tiff must be passed in to
// receive them as its first directory. Its bytes then go into a JPEG as an APP1 Exif segment.
std::string Picture(const std::vector<Entry>& first, Tiff& t)
{
    t.Directory(first);
    return Jpeg({App1Exif(t.Bytes())});
}

}  // namespace

TEST(TagStore, DropsEntriesWithoutATagId)
{
    // Built with no picture behind it, which is enough to exercise the store alone.
    TImageInfo info(nullptr, DecodeAll);
    // The drop depends on the id alone, not the name; the return on an empty store is -1.
    EXPECT_EQ(info.AddTag(Tag(0, "Unknown", "x")), -1);
    EXPECT_EQ(info.TagCount, 0);
    EXPECT_EQ(info.AddThumbTag(Tag(0, "GPSVersionID", "2.2")), -1);
    EXPECT_EQ(info.AddTag(Tag(1, "A", "a")), 0);
    // A dropped entry after one stored one returns 0, the same value the first add returned, so
    // the return alone does not show that it was dropped.
    EXPECT_EQ(info.AddTag(Tag(0, "B", "b")), 0);
}

TEST(TagStore, GrowsInStepsOfTwentyFive)
{
    TImageInfo info(nullptr, DecodeAll);
    info.AddTag(Tag(1, "T", "v"));
    // The first add allocates 25 slots.
    EXPECT_EQ(info.TagCapacity, 25);
    for (int i = 1; i < 24; ++i)
        info.AddTag(Tag(1, "T", "v"));
    EXPECT_EQ(info.TagCapacity, 25);  // 24 stored, two slots were free
    // The 25th entry, which would fill the last of the 25 slots, grows the store to 50.
    info.AddTag(Tag(1, "T", "v"));
    EXPECT_EQ(info.TagCapacity, 50);
    // The thumbnail store keeps its own indices, starting again at 0, and its own capacity.
    for (int i = 25; i < 30; ++i)
        EXPECT_EQ(info.AddThumbTag(Tag(1, "T", "v")), i - 25);
    for (int i = 25; i < 30; ++i)
        info.AddTag(Tag(1, "T", "v"));
    // Adds to the thumbnail store leave the main store's count and capacity untouched.
    EXPECT_EQ(info.TagCount, 30);
    EXPECT_EQ(info.TagCapacity, 50);
    EXPECT_EQ(info.ThumbTagCapacity, 25);
}

TEST(TagStore, LooksNamesUpWithoutRegardToCaseAndFindsTheFirst)
{
    Tiff t;
    TimgData d;
    // 0x920E and 0xA20E are both named FocalPlaneXResolution, with values 3000/1 and 4000/1.
    ASSERT_TRUE(d.ReadData(
        "a.jpg", Picture({t.Rational(0x829A, 1, 60), t.Rational(0x920E, 3000, 1), t.Rational(0xA20E, 4000, 1)}, t)));
    const TImageInfo& x = *d.ExifInfo;
    // TagValue returns the formatted value, here "%s sec" applied to the rational.
    EXPECT_EQ(x.TagValue("exposuretime"), "1/60 sec");
    EXPECT_EQ(x.TagValue("EXPOSURETIME"), "1/60 sec");
    // The first stored entry of a duplicated name wins, so 0x920E's 3000/1 is found. That row has
    // no format string, so the value is the plain rational text.
    EXPECT_EQ(x.TagValue("FocalPlaneXResolution"), "3000/1");
    EXPECT_EQ(x.TagInteger("focalplanexresolution"), 3000);
    // TagNumber evaluates the rational 1/60.
    EXPECT_NEAR(x.TagNumber("ExposureTime"), 1.0 / 60, 1e-12);
    // Lookups go by name, not by the spaced description.
    EXPECT_EQ(x.TagIndex("Exposure Time"), -1);
    // A missing name gives an empty value, an empty entry and the number 0.
    EXPECT_EQ(x.TagValue("Missing"), "");
    EXPECT_EQ(x.GetTag("Missing").Name, "");
    EXPECT_EQ(x.TagNumber("Missing"), 0);
}

TEST(TagStore, StoresMakerTextItemsInGroupOne)
{
    TImageInfo info(nullptr, DecodeAll);
    info.AddTag(Tag(0x829A, "ExposureTime", "1/60 sec"));
    // The text item goes to group 1 even though the first argument is its label. The last argument
    // is stored as the entry's format.
    info.AddTextTag("Compression Rate", "Fine", 2);
    TTagEntry e;
    // The group-1 walk skips the group-0 exposure entry.
    EXPECT_TRUE(info.NextTag(1, e));
    EXPECT_EQ(e.Description, "Compression Rate");
    EXPECT_EQ(e.Value, "Fine");
    EXPECT_EQ(e.RawValue, "Fine");
    // The byte count is the length of the text, 4 for "Fine".
    EXPECT_EQ(e.ByteCount, 4u);
    EXPECT_EQ(e.Format, 2);
    EXPECT_FALSE(info.NextTag(1, e));
    EXPECT_EQ(info.TagValue("compression rate"), "Fine");
    // A value that is not a number reads as 0.
    EXPECT_EQ(info.TagNumber("Compression Rate"), 0);

    // DecodeText mode drops text items entirely.
    TImageInfo textOnly(nullptr, DecodeText);
    textOnly.AddTextTag("Compression Rate", "Fine", 2);
    EXPECT_EQ(textOnly.TagCount, 0);
}

// Both groups share one cursor. NextTag skips entries of the other group, and only the reset
// functions rewind the cursor.
TEST(TagStore, CursorsWalkOneGroupAndStayAtTheEnd)
{
    TImageInfo info(nullptr, DecodeAll);
    info.AddTag(Tag(1, "A", "a"));
    info.AddTag(Tag(2, "M1", "m1", 1));
    info.AddTag(Tag(3, "B", "b"));
    info.AddTag(Tag(4, "M2", "m2", 1));
    TTagEntry e;
    std::string seen;
    while (info.NextTag(0, e))
        seen += e.Name;
    EXPECT_EQ(seen, "AB");
    EXPECT_EQ(e.Name, "");             // cleared at the end
    // The group-0 walk left the cursor at the end, so the group-1 entries are not found.
    EXPECT_FALSE(info.NextTag(1, e));  // no reset: the cursor stays at the end
    info.ResetTagCursor();
    ASSERT_TRUE(info.NextTag(1, e));
    EXPECT_EQ(e.Name, "M1");
    // After M1 at index 1, the shared cursor resumes at index 2, which holds B.
    ASSERT_TRUE(info.NextTag(0, e));  // continues from where the walk stopped
    EXPECT_EQ(e.Name, "B");

    info.AddThumbTag(Tag(5, "T1", "t1"));
    info.AddThumbTag(Tag(6, "T2", "t2"));
    // These entries are group 0, so a group-1 walk finds none and leaves the thumbnail cursor at
    // the end; the reset below is needed before T1 can be read.
    EXPECT_FALSE(info.NextThumbTag(1, e));
    info.ResetThumbTagCursor();
    ASSERT_TRUE(info.NextThumbTag(0, e));
    EXPECT_EQ(e.Name, "T1");
    ASSERT_TRUE(info.NextThumbTag(0, e));
    EXPECT_EQ(e.Name, "T2");
    EXPECT_FALSE(info.NextThumbTag(0, e));
}

TEST(Summaries, AreEmptyWithoutExifAndShowTheErrorAfterAFailedReading)
{
    TimgData plain;
    // A JPEG whose only segment is a comment, so it has no EXIF data.
    plain.ReadData("/photos/plain.jpg", Jpeg({Com("no exif")}));
    TImageInfo orphan(&plain, DecodeAll);
    EXPECT_EQ(orphan.ShortSummary(), "");
    EXPECT_EQ(orphan.LongSummary(), "");

    // The first directory's next-directory link lies past the data.
    Tiff t;
    t.Directory({t.Short(0x0100, {640})});
    TimgData failed;
    // Cutting the last two bytes makes the reading fail, yet ExifInfo still exists and carries the
    // error.
    EXPECT_FALSE(failed.ReadData("/photos/IMG_0002.JPG", Jpeg({App1Exif(t.Bytes().substr(0, t.Size() - 2))})));
    // The directory part of the path is dropped. The short form joins the name and the error with
    // a blank; the long form puts them on separate CRLF lines.
    EXPECT_EQ(failed.ExifInfo->ShortSummary(), "IMG_0002.JPG Exif Error: Not an EXIF file");
    EXPECT_EQ(failed.ExifInfo->LongSummary(), "File Name: IMG_0002.JPG\r\nExif Error: Not an EXIF file");
}

TEST(Summaries, ShowTheFileAndTheCameraValues)
{
    Tiff t;
    t.Directory({t.Ascii(0x010F, "Canon"), t.Ascii(0x0110, "PowerShot"), t.Ascii(0x9003, "2004:05:23 14:32:10"),
                 t.Short(0xA002, {2272}), t.Short(0xA003, {1704}), t.Short(0x9209, {0x19}), t.Rational(0x9201, 6, 1),
                 t.Rational(0x920A, 58, 10), t.Short(0xA405, {35}), t.Rational(0x829D, 28, 10),
                 t.Short(0x8827, {100})});
    std::string jpeg = Jpeg({App1Exif(t.Bytes())});
    // 1234*1024+100 bytes shows as "1234k", so the size is divided by 1024 and the remainder is
    // dropped.
    jpeg.resize(1234 * 1024 + 100, '\0');  // the size counts in whole kilobytes
    TimgData d;
    ASSERT_TRUE(d.ReadData("/photos/IMG_0001.JPG", jpeg));
    // Set after reading, so the file date line shows this value through ShortDateText.
    d.FileDateTime = 38130.6;
    const TImageInfo& x = *d.ExifInfo;
    // The short form takes only the date part of the photo date. The trailing " Flash" appears
    // because 0x19 has bit 0, the fired bit, set.
    EXPECT_EQ(x.ShortSummary(), "IMG_0001.JPG 1234k 2004:05:23 2272w 1704h  Flash");
    // With no ExposureTime stored, the APEX shutter speed 6 gives 2^-6 = 0.015625 s, shown as
    // "0.0156 sec (1/64)". "%5.2f mm" pads 5.8 to " 5.80 mm", hence the double blank after "Focal
    // Length:".
    EXPECT_EQ(x.LongSummary(), "File Name: IMG_0001.JPG\r\n"
                               "File Size: 1234k\r\n"
                               "File Date: " +
                                   ShortDateText(38130.6) +
                                   "\r\n"
                                   "Photo Date: 2004:05:23 14:32:10\r\n"
                                   "Make (Model): Canon (PowerShot)\r\n"
                                   "Dimensions: 2272 x 1704\r\n"
                                   "Exposure Time: 0.0156 sec (1/64)\r\n"
                                   "Focal Length:  5.80 mm\r\n"
                                   "Focal Length (35mm): 35.00 mm\r\n"
                                   "FNumber: F2.8\r\n"
                                   "ISO: 100\r\n"
                                   "Flash: Yes");
}

TEST(Summaries, LeaveOutEmptyValuesAndTheFlashWhenItDidNotFire)
{
    Tiff t;
    t.Directory({t.Rational(0x829A, 1, 250), t.Short(0x9209, {0x10})});
    TimgData d;
    ASSERT_TRUE(d.ReadData("b.jpg", Jpeg({App1Exif(t.Bytes())})));
    const TImageInfo& x = *d.ExifInfo;
    // A file under 1 KiB shows as 0k, and the missing date leaves a double blank. 0x10 has bit 0
    // clear, so no flash word follows the final blank.
    EXPECT_EQ(x.ShortSummary(), "b.jpg 0k  0w 0h ");
    const std::string s = x.LongSummary();
    // Dimensions still print as 0 x 0, while the empty camera and date lines are left out. The
    // exposure comes from ExposureTime through "%s sec".
    EXPECT_NE(s.find("\r\nDimensions: 0 x 0\r\nExposure Time: 1/250 sec\r\nFlash: No"), std::string::npos) << s;
    // "Flash: No" is the last line, with no CRLF after it.
    EXPECT_EQ(s.substr(s.size() - 9), "Flash: No");
}
