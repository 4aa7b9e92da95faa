// SPDX-License-Identifier: GPL-3.0-or-later
// The Fujifilm maker table.
#include "makernotes/msinfo.h"

namespace {

// The labels of the coded values, in the order the vendors' lists give
// them; rows with the same labels share one array.
constexpr TCodeLabel kSharpnessLabels[] = {{1, "Soft"}, {2, "Soft"}, {3, "Normal"}, {4, "Hard"}, {5, "Hard"}};
// Codes step by 256; the three fluorescent kinds sit at 768 to 770, between Cloudy and the
// incandescent code.
constexpr TCodeLabel kWhiteBalanceLabels[] = {
    {0, "Auto"},
    {256, "Daylight"},
    {512, "Cloudy"},
    {768, "DaylightColor-fluorescence"},
    {769, "DaywhiteColor-fluorescence"},
    {770, "White-fluorescence"},
    {1024, "Incandenscense"},
    {3840, "Custom white balance."},
};
// Shared by the Color and Tone rows: 256 is High and 512 is Low.
constexpr TCodeLabel kColorLabels[] = {{0, "Normal"}, {256, "High"}, {512, "Low"}};
// Unlike Casio's flash codes, these start at 0.
constexpr TCodeLabel kFlashModeLabels[] = {{0, "Auto"}, {1, "On"}, {2, "Off"}, {3, "Red-eye reduction"}};
// Off for 0 and On for 1, shared by the Macro, SlowSync and ContTake/Bracket rows.
constexpr TCodeLabel kMacroLabels[] = {{0, "Off"}, {1, "On"}};
constexpr TCodeLabel kFocusmodeLabels[] = {{0, "Auto Focus"}, {1, "Manual Focus"}};
// Scene programs use codes below 256 and exposure programs use multiples of 256; code 3 has no
// label.
constexpr TCodeLabel kPictureModeLabels[] = {
    {0, "Auto"},
    {1, "Portrait scene"},
    {2, "Landscape scene"},
    {4, "Sports scene"},
    {5, "Night scene"},
    {6, "Program AE"},
    {256, "Aperture prior AE"},
    {512, "Shutter prior AE"},
    {768, "Manual exposure"},
};
// Each of the three warning rows maps 0 to the good case and 1 to the warning.
constexpr TCodeLabel kBlurWarningLabels[] = {{0, "No blur warning"}, {1, "Blur warning"}};
constexpr TCodeLabel kFocusWarningLabels[] = {{0, "Auto Focus good"}, {1, "Out of focus"}};
constexpr TCodeLabel kAEWarningLabels[] = {{0, "AE good"}, {1, "Over exposure"}};

// Row 0x0000 has the id that AddTag drops, so "Version" is never stored.
constexpr TTagRow kFujifilmRows[] = {
    {0x0000, "Version", "Version", {}},
    {0x1000, "Quality", "Quality", {}},
    {0x1001, "Sharpness", "Sharpness", kSharpnessLabels},
    {0x1002, "WhiteBalance", "WhiteBalance", kWhiteBalanceLabels},
    {0x1003, "Color", "Color", kColorLabels},
    {0x1004, "Tone", "Tone", kColorLabels},
    {0x1010, "FlashMode", "FlashMode", kFlashModeLabels},
    {0x1011, "FlashStrength", "FlashStrength", {}},
    {0x1020, "Macro", "Macro", kMacroLabels},
    {0x1021, "Focusmode", "Focusmode", kFocusmodeLabels},
    {0x1030, "SlowSync", "SlowSync", kMacroLabels},
    {0x1031, "PictureMode", "PictureMode", kPictureModeLabels},
    {0x1032, "Skip", "Skip", {}},
    {0x1100, "ContTake/Bracket", "ContTake/Bracket", kMacroLabels},
    {0x1200, "Skip", "Skip", {}},
    {0x1300, "BlurWarning", "BlurWarning", kBlurWarningLabels},
    {0x1301, "FocusWarning", "FocusWarning", kFocusWarningLabels},
    {0x1302, "AEWarning", "AEWarning", kAEWarningLabels},
};
// Checked at compile time: 18 rows with ascending ids. The ids jump, for example from 0x1032 to
// 0x1100, so rows are looked up by id.
static_assert(std::size(kFujifilmRows) == 18 && AscendingIds(kFujifilmRows));

}  // namespace

// Chosen in kMakerLayouts for makes starting "FUJIF": the directory is at note byte 12, offsets
// count from note byte 0, and the byte order is Intel whatever the EXIF block uses.
const TMakerTable FujifilmTable{kFujifilmRows, static_cast<int>(std::size(kFujifilmRows))};
