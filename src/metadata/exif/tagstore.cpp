// SPDX-License-Identifier: GPL-3.0-or-later
// The tag store of TImageInfo: adding, lookup by name, iteration and the two
// summaries.
#include <climits>
#include <cmath>
#include <exception>
#include <utility>

#include "exif/ascii.h"
#include "exif/filedate.h"
#include "exif/formatting.h"
#include "exif/imageinfo.h"
#include "exif/imgdata.h"
#include "exif/numbers.h"

namespace {

// The lists grow by this many entries whenever at most one slot is free.
constexpr int32_t kGrowthStep = 25;

// Room for the tags of a typical picture at the first store.
constexpr std::size_t kInitialStorage = 64;

// capacity follows the growth rule; the vector beneath grows by doubling, so
// that storing n tags moves O(n) entries rather than O(n^2 / 25).
template <typename Entry>
void Store(std::vector<TTagEntry>& list, int32_t& count, int32_t& capacity, Entry&& entry)
{
    if (count >= capacity - 1)
        capacity += kGrowthStep;
    if (list.capacity() == 0)
        list.reserve(kInitialStorage);
    list.push_back(std::forward<Entry>(entry));
    ++count;
}

// AddTag and AddThumbTag: an entry without a tag id is not stored; either way
// the result is the index of the list's last entry (-1 while it is empty).
template <typename Entry>
int32_t StoreTag(std::vector<TTagEntry>& list, int32_t& count, int32_t& capacity, Entry&& entry)
{
    if (entry.Tag != 0)
        Store(list, count, capacity, std::forward<Entry>(entry));
    return count - 1;
}

// The file name without its folder.
std::string BareName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Next(const std::vector<TTagEntry>& list, int32_t count, int32_t& cursor, uint32_t group, TTagEntry& entry)
{
    entry = TTagEntry{};
    while (cursor < count && list[static_cast<std::size_t>(cursor)].Group != group)
        ++cursor;
    if (cursor >= count)
        return false;
    entry = list[static_cast<std::size_t>(cursor)];
    ++cursor;
    return true;
}

const std::string kNoError = "<none>";
const std::string kCrLf = "\r\n";

}  // namespace

int32_t RoundToInt32(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    if (x <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<int32_t>(std::nearbyint(x));
}

int32_t TImageInfo::AddTag(const TTagEntry& entry)
{
    return StoreTag(TagList, TagCount, TagCapacity, entry);
}

int32_t TImageInfo::AddTag(TTagEntry&& entry)
{
    return StoreTag(TagList, TagCount, TagCapacity, std::move(entry));
}

int32_t TImageInfo::AddThumbTag(const TTagEntry& entry)
{
    return StoreTag(ThumbTagList, ThumbTagCount, ThumbTagCapacity, entry);
}

int32_t TImageInfo::AddThumbTag(TTagEntry&& entry)
{
    return StoreTag(ThumbTagList, ThumbTagCount, ThumbTagCapacity, std::move(entry));
}

void TImageInfo::AddTextTag(const std::string& name, const std::string& value, uint16_t type)
{
    if (!DecodesTags(DecodeMode))
        return;
    try {
        TTagEntry item;
        item.Group = kGroupMakerNote;
        item.Format = type;
        item.Tag = kTextItemTag;
        item.Name = name;
        item.Description = name;
        item.Value = value;
        item.RawValue = value;
        item.ByteCount = static_cast<uint32_t>(value.size());
        Store(TagList, TagCount, TagCapacity, std::move(item));
    } catch (const std::exception&) {
        // A text item that cannot be stored is left out.
    }
}

int32_t TImageInfo::TagIndex(const std::string& name) const
{
    for (int32_t i = 0; i < TagCount; ++i) {
        if (EqualIgnoringAsciiCase(TagList[static_cast<std::size_t>(i)].Name, name))
            return i;
    }
    return -1;
}

std::string TImageInfo::TagValue(const std::string& name) const
{
    const int32_t i = TImageInfo::TagIndex(name);
    return i < 0 ? std::string() : TagList[static_cast<std::size_t>(i)].Value;
}

TTagEntry TImageInfo::GetTag(const std::string& name) const
{
    const int32_t i = TagIndex(name);
    return i < 0 ? EmptyTagEntry : TagList[static_cast<std::size_t>(i)];
}

double TImageInfo::TagNumber(const std::string& name) const
{
    const TTagEntry tag = GetTag(name);
    if (tag.Tag == 0)
        return 0;
    return NumericValue(tag.RawValue, tag.Format, BigEndian);
}

int32_t TImageInfo::TagInteger(const std::string& name) const
{
    return RoundToInt32(TagNumber(name));
}

void TImageInfo::ResetTagCursor()
{
    TagCursor = 0;
}

bool TImageInfo::NextTag(uint32_t group, TTagEntry& entry)
{
    return Next(TagList, TagCount, TagCursor, group, entry);
}

void TImageInfo::ResetThumbTagCursor()
{
    ThumbTagCursor = 0;
}

bool TImageInfo::NextThumbTag(uint32_t group, TTagEntry& entry)
{
    return Next(ThumbTagList, ThumbTagCount, ThumbTagCursor, group, entry);
}

// "IMG_0001.JPG 1234k 2004:05:23 2272w 1704h  Flash"
std::string TImageInfo::ShortSummary() const
{
    if (!Parent || !Parent->ExifSection)
        return {};
    const std::string name = BareName(Parent->FileName);
    if (Parent->ErrorText != kNoError)
        return name + " Exif Error: " + Parent->ErrorText;
    std::string s = name;
    s += " " + std::to_string(Parent->FileSize / 1024) + "k ";
    s += PhotoDate.substr(0, 10);
    s += " " + std::to_string(Width) + "w " + std::to_string(Height) + "h ";
    if (FlashValue & 1)
        s += " Flash";
    return s;
}

std::string TImageInfo::LongSummary() const
{
    if (!Parent || !Parent->ExifSection)
        return {};
    const std::string name = BareName(Parent->FileName);
    if (Parent->ErrorText != kNoError)
        return "File Name: " + name + kCrLf + "Exif Error: " + Parent->ErrorText;
    std::string s = "File Name: " + name;
    s += kCrLf + "File Size: " + std::to_string(Parent->FileSize / 1024) + "k";
    s += kCrLf + "File Date: " + ShortDateText(Parent->FileDateTime);
    s += kCrLf + "Photo Date: " + PhotoDate;
    s += kCrLf + "Make (Model): " + CameraMake + " (" + CameraModel + ")";
    s += kCrLf + "Dimensions: " + std::to_string(Width) + " x " + std::to_string(Height);
    if (DecodesText(DecodeMode)) {
        const auto line = [&s](const char* label, const std::string& value) {
            if (!value.empty())
                s += kCrLf + label + value;
        };
        const std::string exposure = TagValue("ExposureTime");
        line("Exposure Time: ", exposure.empty() ? TagValue("ShutterSpeedValue") : exposure);
        line("Focal Length: ", TagValue("FocalLength"));
        line("Focal Length (35mm): ", TagValue("FocalLengthin35mmFilm"));
        line("FNumber: ", TagValue("FNumber"));
        line("ISO: ", TagValue("ISOSpeedRatings"));
    }
    s += kCrLf + "Flash: " + ((FlashValue & 1) ? "Yes" : "No");
    return s;
}
