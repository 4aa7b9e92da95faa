// SPDX-License-Identifier: GPL-3.0-or-later
// The Olympus family of maker tables: Olympus and the Seiko and Sanyo notes,
// which follow the Olympus numbering (0x02xx camera settings).
#include "makernotes/msinfo.h"

namespace {

// The labels of the coded values, in the order the vendors' lists give
// them; rows with the same labels share one array.
constexpr TCodeLabel kJpegQualLabels[] = {{1, "SQ"}, {2, "HQ"}, {3, "SHQ"}, {4, "Raw"}};
constexpr TCodeLabel kMacroLabels[] = {{1, "Macro;"}};

// The Macro labels are kept as the vendor's list reads: its "0=Normal" is
// no entry, so only code 1 decodes, and to "Macro;".
constexpr TTagRow kOlympusRows[] = {
    {0x0200, "SpecialMode", "SpecialMode", {}},
    {0x0201, "JpegQual", "JpegQual", kJpegQualLabels},
    {0x0202, "Macro", "Macro", kMacroLabels},
    {0x0203, "Skip", "Skip", {}},
    {0x0204, "DigiZoom", "Digital Zoom Ratio", {}},
    {0x0205, "Skip", "Skip", {}},
    {0x0206, "Skip", "Skip", {}},
    {0x0207, "Firmware", "Firmware", {}},
    {0x0208, "PictInfo", "Picture Info", {}},
    {0x0209, "CameraID", "Camera ID", {}},
    {0x0F00, "Skip", "Skip", {}},
    {0x1004, "FlashMode", "Flash Mode", {}},
    {0x1006, "Bracket", "Bracket", {}},
    {0x100B, "FocusMode", "Focus Mode", {}},
    {0x100C, "FocusDistance", "Focus Distance", {}},
    {0x100D, "Zoom", "Zoom", {}},
    {0x100E, "MacroFocus", "Macro Focus", {}},
    {0x100F, "Sharpness", "Sharpness", {}},
    {0x1011, "ColorMatrix", "Color Matrix", {}},
    {0x1012, "BlackLevel", "Black Level", {}},
    {0x1015, "WhiteBalance", "White Balance", {}},
    {0x1017, "RedBias", "Red Bias", {}},
    {0x1018, "BlueBias", "Blue Bias", {}},
    {0x101A, "SerialNumber", "SerialNumber", {}},
    {0x1023, "FlashBias", "Flash Bias", {}},
    {0x1029, "Contrast", "Contrast", {}},
    {0x102A, "SharpnessFactor", "Sharpness Factor", {}},
    {0x102B, "ColorControl", "Color Control", {}},
    {0x102C, "ValidBits", "Valid Bits", {}},
    {0x102D, "Coring", "Coring Filter", {}},
    {0x102E, "FinalWidth", "Final Width", {}},
    {0x102F, "FinalHeight", "Final Height", {}},
    {0x1034, "CompressionRatio", "Compression Ratio", {}},
};
static_assert(std::size(kOlympusRows) == 33 && AscendingIds(kOlympusRows));

constexpr TTagRow kSeikoRows[] = {
    {0x0200, "Special Mode", "Special Mode", {}},
    {0x0201, "JpegQuality", "JpegQuality", {}},
    {0x0202, "Macro", "Macro", {}},
    {0x0203, "Skip", "Skip", {}},
    {0x0204, "DigiZoom", "DigiZoom", {}},
    {0x0209, "CameraID", "CameraID", {}},
    {0x020A, "Comments", "Comments", {}},
    {0x020B, "Width", "Width", {}},
    {0x020C, "Height", "Height", {}},
    {0x020D, "SoftRelease", "SoftRelease", {}},
    {0x0300, "??", "??", {}},
    {0x0F00, "skip", "skip", {}},
};
static_assert(std::size(kSeikoRows) == 12 && AscendingIds(kSeikoRows));

constexpr TTagRow kSanyoRows[] = {
    {0x0200, "Special Mode", "Special Mode", {}},
    {0x0201, "JpegQuality", "JpegQuality", {}},
    {0x0202, "Macro", "Macro", {}},
    {0x0203, "Skip", "Skip", {}},
    {0x0204, "DigiZoom", "DigiZoom", {}},
    {0x0F00, "DataDump", "DataDump", {}},
};
static_assert(std::size(kSanyoRows) == 6 && AscendingIds(kSanyoRows));

}  // namespace

const TMakerTable OlympusTable{kOlympusRows, static_cast<int>(std::size(kOlympusRows))};
const TMakerTable SeikoTable{kSeikoRows, static_cast<int>(std::size(kSeikoRows))};
const TMakerTable SanyoTable{kSanyoRows, static_cast<int>(std::size(kSanyoRows))};
