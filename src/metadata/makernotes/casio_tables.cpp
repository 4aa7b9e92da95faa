// SPDX-License-Identifier: GPL-3.0-or-later
// The Casio maker table.
#include "makernotes/msinfo.h"

namespace {

// The labels of the coded values, in the order the vendors' lists give
// them; rows with the same labels share one array.
constexpr TCodeLabel kRecordingModeLabels[] = {
    {1, "Single Shutter"}, {2, "Panorama"}, {3, "Night Scene"}, {4, "Portrait"}, {5, "Landscape"},
};
constexpr TCodeLabel kQualityLabels[] = {{1, "Economy"}, {2, "Normal"}, {3, "Fine"}};
constexpr TCodeLabel kFocusingModeLabels[] = {{2, "Macro"}, {3, "Auto Focus"}, {4, "Manual Focus"}, {5, "Infinity"}};
constexpr TCodeLabel kFlashModeLabels[] = {{1, "Auto"}, {2, "On"}, {3, "Off"}, {4, "Red Eye Reduction"}};
constexpr TCodeLabel kFlashIntensityLabels[] = {{11, "Weak"}, {13, "Normal"}, {15, "Strong"}};
constexpr TCodeLabel kWhiteBalanceLabels[] = {
    {1, "Auto"}, {2, "Tungsten"}, {3, "Daylight"}, {4, "Fluorescent"}, {5, "Shade"}, {129, "Manual"},
};
// Both codes exceed 65535, so only a value read wider than 16 bits can match them: 65536 is "Off"
// and 65537 is "2X Digital Zoom".
constexpr TCodeLabel kDigitalZoomLabels[] = {{65536, "Off"}, {65537, "2X Digital Zoom"}};
constexpr TCodeLabel kSharpnessLabels[] = {{0, "Normal"}, {1, "Soft"}, {2, "Hard"}};
// Shared by the Contrast row and the Saturation row of kCasioRows.
constexpr TCodeLabel kContrastLabels[] = {{0, "Normal"}, {1, "Low"}, {2, "High"}};
// Codes 64 and 80 both read "Normal".
constexpr TCodeLabel kCCDSensitivityLabels[] = {
    {64, "Normal"}, {125, "+1.0"}, {250, "+2.0"}, {244, "+3.0"}, {80, "Normal"}, {100, "High"},
};

// Each row gives the tag id, two names and its label array, {} for none. Rows described "Skip" are
// matched case-insensitively by IsSkipRow and dropped before their value is read, so they store
// nothing. Every id from 0x0001 to 0x001A has a row.
constexpr TTagRow kCasioRows[] = {
    {0x0001, "RecordingMode", "RecordingMode", kRecordingModeLabels},
    {0x0002, "Quality", "Quality", kQualityLabels},
    {0x0003, "FocusingMode", "FocusingMode", kFocusingModeLabels},
    {0x0004, "FlashMode", "FlashMode", kFlashModeLabels},
    {0x0005, "FlashIntensity", "FlashIntensity", kFlashIntensityLabels},
    {0x0006, "ObjectDistance", "ObjectDistance", {}},
    {0x0007, "WhiteBalance", "WhiteBalance", kWhiteBalanceLabels},
    {0x0008, "Skip", "Skip", {}},
    {0x0009, "Skip", "Skip", {}},
    {0x000A, "DigitalZoom", "DigitalZoom", kDigitalZoomLabels},
    {0x000B, "Sharpness", "Sharpness", kSharpnessLabels},
    {0x000C, "Contrast", "Contrast", kContrastLabels},
    {0x000D, "Saturation", "Saturation", kContrastLabels},
    {0x000E, "Skip", "Skip", {}},
    {0x000F, "Skip", "Skip", {}},
    {0x0010, "Skip", "Skip", {}},
    {0x0011, "Skip", "Skip", {}},
    {0x0012, "Skip", "Skip", {}},
    {0x0013, "Skip", "Skip", {}},
    {0x0014, "CCDSensitivity", "CCDSensitivity", kCCDSensitivityLabels},
    {0x0015, "Skip", "Skip", {}},
    {0x0016, "Skip", "Skip", {}},
    {0x0017, "Skip", "Skip", {}},
    {0x0018, "Skip", "Skip", {}},
    {0x0019, "Skip", "Skip", {}},
    {0x001A, "Skip", "Skip", {}},
};
// Checked at compile time: adding or removing a row means changing 26, and the ids must stay
// ascending, the order TMakerTable keeps its rows in.
static_assert(std::size(kCasioRows) == 26 && AscendingIds(kCasioRows));

}  // namespace

// Chosen in kMakerLayouts for makes starting "CASIO": the directory is at note byte 0, offsets
// count from the TIFF header, and the byte order is the EXIF block's own.
const TMakerTable CasioTable{kCasioRows, static_cast<int>(std::size(kCasioRows))};
