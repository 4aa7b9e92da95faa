// SPDX-License-Identifier: GPL-3.0-or-later
// The Canon maker table and the formatters of its array entries.
#include <cstdint>
#include <iterator>
#include <string_view>

#include "exif/endind.h"
#include "exif/formatting.h"
#include "exif/imageinfo.h"
#include "makernotes/canon.h"
#include "makernotes/listhelpers.h"
#include "makernotes/msinfo.h"

namespace {

constexpr TTagRow kCanonRows[] = {
    {0x0000, "Skip", "Skip", {}},
    {0x0001, "ExposureInfo1", "ExposureInfo1", {}, nullptr, "", ExposureInfo1Formatter},
    {0x0002, "Skip", "Skip", {}},
    {0x0003, "Skip", "Skip", {}},
    {0x0004, "ExposureInfo2", "ExposureInfo2", {}, nullptr, "", ExposureInfo2Formatter},
    {0x0006, "ImageType", "ImageType", {}},
    {0x0007, "FirmwareVersion", "FirmwareVersion", {}},
    {0x0008, "ImageNumber", "ImageNumber", {}},
    {0x0009, "OwnerName", "OwnerName", {}},
    {0x000A, "Skip", "Skip", {}},
    {0x000B, "Skip", "Skip", {}},
    {0x000C, "CameraSerialNumber", "CameraSerialNumber", {}},
    {0x000D, "Skip", "Skip", {}},
    {0x000E, "Skip", "Skip", {}},
    {0x000F, "CustomFunctions", "CustomFunctions", {}, nullptr, "", CustomFunctionsFormatter},
    {0x0010, "Skip", "Skip", {}},
};
static_assert(std::size(kCanonRows) == 16 && AscendingIds(kCanonRows));

// One setting inside a Canon array: the item number (from 0), its name and,
// for a coded item, the list that decodes it.
struct TCanonItem {
    int Item;
    std::string_view Name;
    bool Coded;
    TCodeList CodeList;
};

// The code lists are kept as the camera vendor's tables give them, odd ones
// included (Metering Mode, AF Point and Exposure Mode reuse Low/Normal/High).
constexpr TCodeLabel kLowNormalHigh[] = {{65535, "Low"}, {0, "Normal"}, {1, "High"}};

constexpr TCodeLabel kMacroModeLabels[] = {{1, "Macro"}, {2, "Normal"}};
constexpr TCodeLabel kCompressionRateLabels[] = {
    {0, "SuperFine"}, {1, "Fine"}, {2, "Normal"}, {3, "Basic"}, {5, "SuperFine"},
};
constexpr TCodeLabel kFlashModeLabels[] = {
    {0, "Not fired"}, {1, "Auto"},         {2, "On"},         {3, "Red-eye"},
    {4, "Slow sync"}, {5, "Auto+red-eye"}, {6, "On+red eye"}, {16, "External flash"},
};
constexpr TCodeLabel kDriveModeLabels[] = {{0, "Single"}, {1, "Continuous"}};
constexpr TCodeLabel kFocusModeLabels[] = {
    {0, "One-Shot"}, {1, "AI Servo"}, {2, "AI Focus"}, {3, "MF"}, {4, "Single"}, {5, "Continuous"}, {6, "MF"},
};
constexpr TCodeLabel kImageSizeLabels[] = {
    {0, "Large"}, {1, "Medium"}, {2, "Small"}, {4, "5MPixel"}, {5, "2 MPixel"}, {6, "1.5 MPixel"},
};
constexpr TCodeLabel kEasyShootLabels[] = {
    {0, "Full Auto"}, {1, "Manual"}, {2, "Landscape"}, {3, "Fast Shutter"}, {4, "Slow Shutter"},    {5, "Night"},
    {6, "B&W"},       {7, "Sepia"},  {8, "Portrait"},  {9, "Sports"},       {10, "Macro/Close-Up"}, {11, "Pan Focus"},
};
constexpr TCodeLabel kCCDISOLabels[] = {
    {0, "Not used"}, {15, "auto"}, {16, "50"}, {17, "100"}, {18, "200"}, {19, "400"},
};
constexpr TCodeLabel kWhiteBalanceLabels[] = {
    {0, "Auto"}, {1, "Sunny"}, {2, "Cloudy"}, {3, "Tungsten"}, {4, "Flourescent"}, {5, "Flash"}, {6, "Custom"},
};
constexpr TCodeLabel kFlashBiasLabels[] = {
    {65472, "-2 EV"},    {65484, "-1.67 EV"}, {65488, "-1.50 EV"}, {65492, "-1.33 EV"}, {65504, "-1 EV"},
    {65516, "-0.67 EV"}, {65520, "-0.50 EV"}, {65524, "-0.33 EV"}, {0, "0 EV"},         {12, "0.33 EV"},
    {16, "0.50 EV"},     {20, "0.67 EV"},     {32, "1 EV"},        {44, "1.33 EV"},     {48, "1.50 EV"},
    {52, "1.67 EV"},     {64, "2 EV"},
};
constexpr TCodeLabel kNoiseReductionLabels[] = {{0, " Off"}, {1, " On"}};
constexpr TCodeLabel kShutterAELockButtonLabels[] = {
    {0, "AF/AE lock"},
    {1, "AE lock/AF"},
    {2, "AF/AF lock"},
    {3, "AE+release/AE+AF"},
};
constexpr TCodeLabel kMirrorLockupLabels[] = {{0, "Disable"}, {1, "Enable"}};
constexpr TCodeLabel kExposureLevelLabels[] = {{0, "1/2 stop"}, {1, "1/3 stop"}};
constexpr TCodeLabel kAFAssistLabels[] = {{0, "On (auto)"}, {1, "Off"}};
constexpr TCodeLabel kAVShutterSpeedLabels[] = {{0, "Automatic"}, {1, " 1/200 (fixed)"}};
constexpr TCodeLabel kAEBSequenceLabels[] = {{0, "0"}, {2, " -"}, {3, " -"}};
constexpr TCodeLabel kShutterSyncLabels[] = {{0, "1st-curtain sync"}, {1, " 2nd-curtain sync"}};
constexpr TCodeLabel kLensAFButtonLabels[] = {{0, "AF stop"}, {1, "Operate AF"}, {2, "Lock AE and start timer"}};
constexpr TCodeLabel kFillFlashReductionLabels[] = {{0, "Enable"}, {1, "Disable"}};
constexpr TCodeLabel kMenuReturnLabels[] = {{0, "Top"}, {1, "Previous (volatile)"}, {2, "Previous"}};
constexpr TCodeLabel kSetButtonLabels[] = {
    {0, "Not assigned"},
    {1, "Change quality"},
    {2, "Change ISO speed"},
    {3, "Select parameters"},
};
constexpr TCodeLabel kSuperimposedDisplayLabels[] = {{0, " On"}, {1, " Off"}};

// ExposureInfo1 (0x0001) in output order; item 1 is read twice and "Focus
// Mode" named twice, for items 7 and 32.
constexpr TCanonItem kExposureInfo1Items[] = {
    {1, "Macro mode", true, kMacroModeLabels},
    {1, "Self Timer", false, {}},
    {3, "Compression Rate", true, kCompressionRateLabels},
    {4, "Flash Mode", true, kFlashModeLabels},
    {5, "Drive Mode", true, kDriveModeLabels},
    {7, "Focus Mode", true, kFocusModeLabels},
    {10, "Image Size", true, kImageSizeLabels},
    {11, "Easy Shoot", true, kEasyShootLabels},
    {13, "Contrast", true, kLowNormalHigh},
    {14, "Saturation", true, kLowNormalHigh},
    {15, "Sharpness", true, kLowNormalHigh},
    {16, "CCD ISO", true, kCCDISOLabels},
    {17, "Metering Mode", true, kLowNormalHigh},
    {19, "AF Point", true, kLowNormalHigh},
    {20, "Exposure Mode", true, kLowNormalHigh},
    {23, "Long focal", false, {}},
    {24, "Short focal", false, {}},
    {25, "Focal Units", false, {}},
    {28, "Flash Details", false, {}},
    {32, "Focus Mode", true, kLowNormalHigh},
};

// ExposureInfo2 (0x0004) in output order.
constexpr TCanonItem kExposureInfo2Items[] = {
    {7, "White balance", true, kWhiteBalanceLabels},
    {8, "Sequence Number", false, {}},
    {10, "OpticalZoom Step", false, {}},
    {13, "AF point", false, {}},
    {15, "Flash bias", true, kFlashBiasLabels},
    {18, "Distance", false, {}},
};

// Custom functions 1..15 (0x000F): name and the labels of the setting. The
// vendor's AEB Sequence list lacks a comma after "Enabled"; its labels are
// kept as that list reads (setting 1 has none, 0 is "0", 2 and 3 " -").
struct TCustomFunction {
    std::string_view Name;
    TCodeList CodeList;
};
constexpr TCustomFunction kCustomFunctions[] = {
    {"Noise Reduction", kNoiseReductionLabels},
    {"Shutter AE Lock Button", kShutterAELockButtonLabels},
    {"Mirror Lockup", kMirrorLockupLabels},
    {"Exposure Level", kExposureLevelLabels},
    {"AF Assist", kAFAssistLabels},
    {"AV Shutter Speed", kAVShutterSpeedLabels},
    {"AEB Sequence", kAEBSequenceLabels},
    {"Shutter Sync", kShutterSyncLabels},
    {"Lens AF Button", kLensAFButtonLabels},
    {"Fill Flash Reduction", kFillFlashReductionLabels},
    {"Menu Return", kMenuReturnLabels},
    {"Set Button", kSetButtonLabels},
    {"Sensor Cleaning", kMirrorLockupLabels},
    {"Superimposed Display", kSuperimposedDisplayLabels},
    {"Shutter Release w/o CF Card", kFillFlashReductionLabels},
};
static_assert(std::size(kCustomFunctions) == 15);

// True when text holds nothing but blanks and control characters.
bool IsBlank(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    return true;
}

// The setting as a text item; a blank setting adds nothing.
void AddSetting(TTextItems& items, const std::string& name, const std::string& setting)
{
    if (!IsBlank(setting))
        items.push_back({name, setting});
}

// A decimal integer with optional leading blanks and sign, as the items of
// a value text are written; false for anything else or a number beyond 32 bits.
bool ParseInteger(const std::string& text, int32_t& number)
{
    const std::size_t digits = std::min(text.find_first_not_of(' '), text.size());
    const std::optional<int32_t> value = SignedDecimal(std::string_view(text).substr(digits));
    if (!value)
        return false;
    number = *value;
    return true;
}

template <std::size_t N>
TTextItems ItemLines(const std::string& text, const TCanonItem (&items)[N])
{
    TTextItems lines;
    for (const TCanonItem& item : items) {
        const std::string name(item.Name);
        if (item.Coded)
            CodedItemLine(lines, text, name, item.Item, item.CodeList);
        else
            PlainItemLine(lines, text, name, item.Item);
    }
    return lines;
}

}  // namespace

const TMakerTable CanonTable{kCanonRows, static_cast<int>(std::size(kCanonRows))};

std::string CodedItemText(const std::string& text, int item, TCodeList codeList)
{
    try {
        return DecodeCodeList(codeList, ListItem(text, CodeSeparator, item + 1));
    } catch (const DecodeFailure&) {
        return "0";
    }
}

void CodedItemLine(TTextItems& items, const std::string& text, const std::string& name, int item, TCodeList codeList)
{
    AddSetting(items, name, CodedItemText(text, item, codeList));
}

void PlainItemLine(TTextItems& items, const std::string& text, const std::string& name, int item)
{
    AddSetting(items, name, ListItem(text, CodeSeparator, item + 1));
}

void CustomFunctionLine(TTextItems& items, const std::string& name, int setting, TCodeList codeList)
{
    AddSetting(items, name, DecodeCodeList(codeList, std::to_string(setting)));
}

TTextItems ExposureInfo1Formatter(const std::string& text)
{
    return ItemLines(text, kExposureInfo1Items);
}

TTextItems ExposureInfo2Formatter(const std::string& text)
{
    return ItemLines(text, kExposureInfo2Items);
}

TTextItems CustomFunctionsFormatter(const std::string& text)
{
    TTextItems lines;
    // The items are those of ListItem(text, ",", k) for k = 1 to the number
    // of separators + 1, taken in one pass: the array can be long.
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(CodeSeparator, start);
        const std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        int32_t number = 0;
        if (ParseInteger(item, number)) {
            // High part selects the function, low part is its setting.
            const int32_t function = number / 256;
            const int32_t setting = number % 256;
            if (function >= 1 && function <= 15) {
                const TCustomFunction& f = kCustomFunctions[function - 1];
                CustomFunctionLine(lines, std::string(f.Name), setting, f.CodeList);
            }
        }
        if (end == std::string::npos)
            break;
        start = end + CodeSeparator.size();
    }
    return lines;
}
