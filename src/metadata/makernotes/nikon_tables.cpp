// SPDX-License-Identifier: GPL-3.0-or-later
// The two Nikon maker tables: the older notes with the "Nikon" signature
// (Nikon1Table) and the TIFF-style notes of the later cameras (Nikon2Table).
#include "makernotes/msinfo.h"

namespace {

// The labels of the coded values, by code in the vendors' order.
constexpr TCodeLabel kQualityLabels[] = {
    {1, "Vga Basic"},        {2, "Vga Normal"},     {3, "Vga Fine"},
    {4, "SXGA Basic"},       {5, "SXGA Normal"},    {6, "SXGA Fine10:2 Mpixel Basic"},
    {11, "2 Mpixel Normal"}, {12, "2 Mpixel Fine"},
};
constexpr TCodeLabel kColorModeLabels[] = {{1, "Color"}, {2, "Monochrome"}};
constexpr TCodeLabel kImageAdjustmentLabels[] = {
    {0, "Normal"}, {1, "Bright+"}, {2, "Bright-"}, {3, "Contrast+"}, {4, "Contrast-"},
};
constexpr TCodeLabel kISOSpeedLabels[] = {{0, "ISO80"}, {2, "ISO160"}, {4, "ISO320"}, {5, "ISO100"}};
constexpr TCodeLabel kWhiteBalanceLabels[] = {
    {0, "Auto"},         {1, "Preset"}, {2, "Daylight"},   {3, "Incandescense"},
    {4, "Fluorescence"}, {5, "Cloudy"}, {6, "SpeedLight"},
};
constexpr TCodeLabel kConverterLabels[] = {{0, "Not used"}, {1, "Used"}};

// Quality: the camera vendor's own table lacks the comma before 10; its
// labels are kept as that table reads, so code 6 decodes to "SXGA Fine10:2
// Mpixel Basic" and 10 to nothing.
constexpr TTagRow kNikon1Rows[] = {
    {0x0002, "FamilyID", "FamilyID", {}},
    {0x0003, "Quality", "Quality", kQualityLabels},
    {0x0004, "ColorMode", "ColorMode", kColorModeLabels},
    {0x0005, "ImageAdjustment", "ImageAdjustment", kImageAdjustmentLabels},
    {0x0006, "ISOSpeed", "ISOSpeed", kISOSpeedLabels},
    {0x0007, "WhiteBalance", "WhiteBalance", kWhiteBalanceLabels},
    {0x0008, "Focus", "Focus", {}},
    {0x0009, "Skip", "Skip", {}},
    {0x000A, "DigitalZoom", "DigitalZoom", {}},
    {0x000B, "Converter", "Converter", kConverterLabels},
    {0x0F00, "Skip", "Skip", {}},
};
static_assert(std::size(kNikon1Rows) == 11 && AscendingIds(kNikon1Rows));

constexpr TTagRow kNikon2Rows[] = {
    {0x0001, "FamilyID", "Family ID", {}},
    {0x0002, "ISOSpeed", "ISO Speed", {}},
    {0x0003, "ColorMode", "Color Mode", {}},
    {0x0004, "Quality", "Quality", {}},
    {0x0005, "WhiteBalance", "White Balance", {}},
    {0x0006, "ImageSharpening", "Image Sharpening", {}},
    {0x0007, "FocusMode", "Focus Mode", {}},
    {0x0008, "FlashSetting", "Flash Setting", {}},
    {0x0009, "AutoFlashMode", "Auto Flash Mode", {}},
    {0x000A, "Skip", "Skip", {}},
    {0x000B, "WhiteBiasValue", "White Bias Value", {}},
    {0x000F, "DigitalZoom", "Digital Zoom", {}},
    {0x0010, "Skip", "Skip", {}},
    {0x0011, "Skip", "Skip", {}},
    {0x0080, "ImageAdjustment", "Image Adjustment", {}},
    {0x0081, "ImageAdjustment", "Image Adjustment", {}},
    {0x0082, "Adapter", "Adapter", {}},
    {0x0084, "LensInformation", "Lens information", {}},
    {0x0085, "ManualFocusDistance", "Manual Focus Distance", {}},
    {0x0086, "DigitalZoom", "Digital Zoom", {}},
    {0x0088, "FocusArea", "Focus Area", {}},
    {0x0089, "Mode", "Mode", {}},
    {0x008D, "ColorMode", "Color Mode", {}},
    {0x008F, "SceneMode", "Scene Mode", {}},
    {0x0092, "HueAdjustment", "Hue Adjustment", {}},
    {0x0094, "Saturation", "Saturation", {}},
    {0x0095, "NoiseReduction", "Noise Reduction", {}},
    {0x0F00, "Skip", "Skip", {}},
};
static_assert(std::size(kNikon2Rows) == 28 && AscendingIds(kNikon2Rows));

}  // namespace

const TMakerTable Nikon1Table{kNikon1Rows, static_cast<int>(std::size(kNikon1Rows))};
const TMakerTable Nikon2Table{kNikon2Rows, static_cast<int>(std::size(kNikon2Rows))};
