// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <iomanip>
#include <set>
#include <sstream>

#include "exif/formatting.h"
#include "exif/tags.h"

namespace {

// Rows 0 to 249 of the main table as "0xID Name", joined with "; ".
constexpr const char* kKnownExifTags =
    "0x0001 InteroperabilityIndex; 0x0002 InteroperabilityVersion; 0x000B ACDComment; "
    "0x00FE NewSubfileType; 0x00FF SubfileType; 0x0100 ImageWidth; 0x0101 ImageLength; "
    "0x0102 BitsPerSample; 0x0103 Compression; 0x0106 PhotometricInterpretation; "
    "0x010A FillOrder; 0x010D DocumentName; 0x010E ImageDescription; 0x010F Make; "
    "0x0110 Model; 0x0111 StripOffsets; 0x0112 Orientation; 0x0115 SamplesPerPixel; "
    "0x0116 RowsPerStrip; 0x0117 StripByteCounts; 0x0118 MinSampleValue; "
    "0x0119 MaxSampleValue; 0x011A XResolution; 0x011B YResolution; "
    "0x011C PlanarConfiguration; 0x011D PageName; 0x011E XPosition; 0x011F YPosition; "
    "0x0120 FreeOffsets; 0x0121 FreeByteCounts; 0x0122 GrayReponseUnit; "
    "0x0123 GrayReponseCurve; 0x0124 T4Options; 0x0125 T6Options; 0x0128 ResolutionUnit; "
    "0x0129 PageNumber; 0x012D TransferFunction; 0x0131 Software; 0x0132 DateTime; "
    "0x013B Artist; 0x013C HostComputer; 0x013D Predictor; 0x013E WhitePoint; "
    "0x013F PrimaryChromaticities; 0x0140 ColorMap; 0x0141 HalfToneHints; 0x0142 TileWidth; "
    "0x0143 TileLength; 0x0144 TileOffsets; 0x0145 TileByteCounts; 0x014A SubIFDs; "
    "0x014C InkSet; 0x014D InkNames; 0x014E NumberOfInks; 0x0150 DotRange; "
    "0x0151 TargetPrinter; 0x0152 ExtraSample; 0x0153 SampleFormat; 0x0154 SMinSampleValue; "
    "0x0155 SMaxSampleValue; 0x0156 TransferRange; 0x0157 ClipPath; 0x0158 XClipPathUnits; "
    "0x0159 YClipPathUnits; 0x015A Indexed; 0x015B JPEGTables; 0x015F OPIProxy; "
    "0x0200 JPEGProc; 0x0201 JPEGInterchangeFormat; 0x0202 JPEGInterchangeFormatLength; "
    "0x0203 JPEGRestartInterval; 0x0205 JPEGLosslessPredictors; 0x0206 JPEGPointTransforms; "
    "0x0207 JPEGQTables; 0x0208 JPEGDCTables; 0x0209 JPEGACTables; 0x0211 YCbCrCoefficients; "
    "0x0212 YCbCrSubSampling; 0x0213 YCbCrPositioning; 0x0214 ReferenceBlackWhite; "
    "0x02BC ExtensibleMetadataPlatform; 0x0301 Gamma; 0x0302 ICCProfileDescriptor; "
    "0x0303 SRGBRenderingIntent; 0x0304 ImageTitle; 0x1000 RelatedImageFileFormat; "
    "0x1001 RelatedImageWidth; 0x1002 RelatedImageHeight; 0x5001 ResolutionXUnit; "
    "0x5002 ResolutionYUnit; 0x5003 ResolutionXLengthUnit; 0x5004 ResolutionYLengthUnit; "
    "0x5005 PrintFlags; 0x5006 PrintFlagsVersion; 0x5007 PrintFlagsCrop; "
    "0x5008 PrintFlagsBleedWidth; 0x5009 PrintFlagsBleedWidthScale; 0x500A HalftoneLPI; "
    "0x500B HalftoneLPIUnit; 0x500C HalftoneDegree; 0x500D HalftoneShape; "
    "0x500E HalftoneMisc; 0x500F HalftoneScreen; 0x5010 JPEGQuality; 0x5011 GridSize; "
    "0x5012 ThumbnailFormat; 0x5013 ThumbnailWidth; 0x5014 ThumbnailHeight; "
    "0x5015 ThumbnailColorDepth; 0x5016 ThumbnailPlanes; 0x5017 ThumbnailRawBytes; "
    "0x5018 ThumbnailSize; 0x5019 ThumbnailCompressedSize; 0x501A ColorTransferFunction; "
    "0x501B ThumbnailData; 0x5020 ThumbnailImageWidth; 0x5021 ThumbnailImageHeight; "
    "0x5022 ThumbnailBitsPerSample; 0x5023 ThumbnailCompression; "
    "0x5024 ThumbnailPhotometricInterp; 0x5025 ThumbnailImageDescription; "
    "0x5026 ThumbnailEquipMake; 0x5027 ThumbnailEquipModel; 0x5028 ThumbnailStripOffsets; "
    "0x5029 ThumbnailOrientation; 0x502A ThumbnailSamplesPerPixel; "
    "0x502B ThumbnailRowsPerStrip; 0x502C ThumbnailStripBytesCount; "
    "0x502D ThumbnailResolutionX; 0x502E ThumbnailResolutionY; 0x502F ThumbnailPlanarConfig; "
    "0x5030 ThumbnailResolutionUnit; 0x5031 ThumbnailTransferFunction; "
    "0x5032 ThumbnailSoftwareUsed; 0x5033 ThumbnailDateTime; 0x5034 ThumbnailArtist; "
    "0x5035 ThumbnailWhitePoint; 0x5036 ThumbnailPrimaryChromaticities; "
    "0x5037 ThumbnailYCbCrCoefficients; 0x5038 ThumbnailYCbCrSubsampling; "
    "0x5039 ThumbnailYCbCrPositioning; 0x503A ThumbnailRefBlackWhite; "
    "0x503B ThumbnailCopyRight; 0x5090 LuminanceTable; 0x5091 ChrominanceTable; "
    "0x5100 FrameDelay; 0x5101 LoopCount; 0x5110 PixelUnit; 0x5111 PixelPerUnitX; "
    "0x5112 PixelPerUnitY; 0x5113 PaletteHistogram; 0x800D ImageID; 0x80E3 Matteing; "
    "0x80E4 DataType; 0x80E5 ImageDepth; 0x80E6 TileDepth; 0x828D CFARepeatPatternDim; "
    "0x828E CFAPattern; 0x828F BatteryLevel; 0x8298 Copyright; 0x829A ExposureTime; "
    "0x829D FNumber; 0x83BB IPTC/NAA; 0x84E3 IT8RasterPadding; 0x84E5 IT8ColorTable; "
    "0x8649 ImageResourceInformation; 0x8769 ExifOffset; 0x8773 InterColorProfile; "
    "0x8822 ExposureProgram; 0x8824 SpectralSensitivity; 0x8825 GPSInfo; "
    "0x8827 ISOSpeedRatings; 0x8828 OECF; 0x8829 Interlace; 0x882A TimeZoneOffset; "
    "0x882B SelfTimerMode; 0x9000 ExifVersion; 0x9003 DateTimeOriginal; "
    "0x9004 DateTimeDigitized; 0x9101 ComponentsConfiguration; "
    "0x9102 CompressedBitsPerPixel; 0x9201 ShutterSpeedValue; 0x9202 ApertureValue; "
    "0x9203 BrightnessValue; 0x9204 ExposureBiasValue; 0x9205 MaxApertureValue; "
    "0x9206 SubjectDistance; 0x9207 MeteringMode; 0x9208 LightSource; 0x9209 Flash; "
    "0x920A FocalLength; 0x920B FlashEnergy; 0x920C SpatialFrequencyResponse; 0x920D Noise; "
    "0x920E FocalPlaneXResolution; 0x920F FocalPlaneYResolution; "
    "0x9210 FocalPlaneResolutionUnit; 0x9211 ImageNumber; 0x9212 SecurityClassification; "
    "0x9213 ImageHistory; 0x9214 SubjectLocation; 0x9215 ExposureIndex; "
    "0x9216 TIFF/EPStandardID; 0x9217 SensingMethod; 0x923F StoNits; 0x927C MakerNote; "
    "0x9286 UserComment; 0x9290 SubSecTime; 0x9291 SubSecTimeOriginal; "
    "0x9292 SubSecTimeDigitized; 0x953C ImageSourceData; 0x9C9B Title; 0x9C9C Comments; "
    "0x9C9D Author; 0x9C9E Keywords; 0x9C9F Subject; 0xA000 FlashPixVersion; "
    "0xA001 ColorSpace; 0xA002 ExifImageWidth; 0xA003 ExifImageLength; "
    "0xA004 RelatedSoundFile; 0xA005 InteroperabilityOffset; 0xA20B FlashEnergy; "
    "0xA20C SpatialFrequencyResponse; 0xA20E FocalPlaneXResolution; "
    "0xA20F FocalPlaneYResolution; 0xA210 FocalPlaneResolutionUnit; 0xA211 ImageNumber; "
    "0xA212 SecurityClassification; 0xA213 ImageHistory; 0xA214 SubjectLocation; "
    "0xA215 ExposureIndex; 0xA216 TIFF/EPStandardID; 0xA217 SensingMethod; "
    "0xA300 FileSource; 0xA301 SceneType; 0xA302 CFAPattern; 0xA401 CustomRendered; "
    "0xA402 ExposureMode; 0xA403 WhiteBalance; 0xA404 DigitalZoomRatio; "
    "0xA405 FocalLengthin35mmFilm; 0xA406 SceneCaptureType; 0xA407 GainControl; "
    "0xA408 Contrast; 0xA409 Saturation; 0xA40A Sharpness; 0xA40B DeviceSettingDescription; "
    "0xA40C SubjectDistanceRange; 0xA420 ImageUniqueID";

// Expected contents of one main-table row. It mirrors the table row's fields, but CodeList is held
// as the joined "code:text" string that ListText produces, so a whole list is compared as one
// string. An empty Description means the row takes the spelled-out name, which is checked by the
// descriptions test rather than here.
struct StoredRow {
    uint16_t Tag;
    const char* Name;
    const char* Description;
    const char* CodeList;
    const char* FormatString;
    TTagFormatter Formatter;
};

// Every main-table row that carries more than an id and a name.
const StoredRow kRowsWithMore[] = {
    {0x0103, "Compression", "", "6:Jpeg,3:Uncompressed,1:TIFF", "", nullptr},
    {0x0106, "PhotometricInterpretation", "", "1:Monochrome,2:RGB,6:YCbCr", "", nullptr},
    {0x0112, "Orientation", "", "1:Normal,3:Rotated 180\xB0,6:CounterClockwise 90\xB0,8:Clockwise 90\xB0", "", nullptr},
    {0x011A, "XResolution", "", "", "%5.2f", nullptr},
    {0x011B, "YResolution", "", "", "%5.2f", nullptr},
    {0x0128, "ResolutionUnit", "", "1:None Specified,2:Inch,3:Centimeter", "", nullptr},
    {0x0213, "YCbCrPositioning", "", "1:Centered,2:Co-sited", "", nullptr},
    {0x829A, "ExposureTime", "", "", "%s sec", nullptr},
    {0x829D, "FNumber", "", "", "F%0.1f", nullptr},
    {0x83BB, "IPTC/NAA", "IPTC/NAA", "", "", nullptr},
    {0x8822, "ExposureProgram", "",
     "0:Unidentified,1:Manual,2:Normal,3:Aperture priority,4:Shutter priority,5:Creative(slow),6:Action(high-speed),7:Portrait mode,8:Landscape mode",
     "", nullptr},
    {0x9101, "ComponentsConfiguration", "", "", "", FormatComponents},
    {0x9201, "ShutterSpeedValue", "", "", "", FormatShutterSpeed},
    {0x9202, "ApertureValue", "", "", "F%0.1f", nullptr},
    {0x9205, "MaxApertureValue", "", "", "F%0.1f", nullptr},
    {0x9207, "MeteringMode", "", "0:Unknown,1:Average,2:Center,3:Spot,4:MultiSpot,5:MultiSegment,6:Partial", "",
     nullptr},
    {0x9208, "LightSource", "",
     "0:Unidentified,1:Daylight,2:Fluorescent,3:Tungsten,10:Flash,17:Std A,18:Std B,19:Std C", "", nullptr},
    {0x9209, "Flash", "", "", "", FormatFlash},
    {0x920A, "FocalLength", "", "", "%5.2f mm", nullptr},
    {0x9210, "FocalPlaneResolutionUnit", "", "1:None Specified,2:Inch,3:Centimeter", "", nullptr},
    {0x9C9B, "Title", "", "", "", FormatXpText},
    {0x9C9C, "Comments", "", "", "", FormatXpText},
    {0x9C9D, "Author", "", "", "", FormatXpText},
    {0x9C9E, "Keywords", "", "", "", FormatXpText},
    {0x9C9F, "Subject", "", "", "", FormatXpText},
    {0xA001, "ColorSpace", "", "0:sBW,1:sRGB", "", nullptr},
    {0xA210, "FocalPlaneResolutionUnit", "", "1:None Specified,2:Inch,3:Centimeter", "", nullptr},
    {0xA216, "TIFF/EPStandardID", "TIFF/EPStandardID", "", "", nullptr},
    {0xA217, "SensingMethod", "",
     "0:Unknown,1:MonochromeArea,2:OneChipColorArea,3:TwoChipColorArea,4:ThreeChipColorArea,5:ColorSequentialArea,6:MonochromeLinear,7:TriLinear,8:ColorSequentialLinear",
     "", nullptr},
    {0xA300, "FileSource", "", "1:Unknown,3:Digital Still Camera", "", nullptr},
    {0xA301, "SceneType", "", "0:Unknown,1:Directly Photographed", "", nullptr},
    {0xA401, "CustomRendered", "", "0:Normal process,1:Custom process", "", nullptr},
    {0xA402, "ExposureMode", "", "0:Auto,1:Manual,2:Auto bracket", "", nullptr},
    {0xA403, "WhiteBalance", "", "0:Auto,1:Manual", "", nullptr},
    {0xA405, "FocalLengthin35mmFilm", "Focal Length in 35mm Film", "", "%5.2f mm", nullptr},
    {0xA406, "SceneCaptureType", "", "0:Standard,1:Landscape,2:Portrait,3:Night scene", "", nullptr},
    {0xA407, "GainControl", "", "0:None,1:Low gain up,2:High gain up,3:Low gain down,4:High gain down", "", nullptr},
    {0xA408, "Contrast", "", "0:Normal,1:Soft,2:Hard", "", nullptr},
    {0xA409, "Saturation", "", "0:Normal,1:Low,2:High", "", nullptr},
    {0xA40A, "Sharpness", "", "0:Normal,1:Soft,2:Hard", "", nullptr},
    {0xA40C, "SubjectDistanceRange", "", "0:Unknown,1:Macro,2:Close view,3:Distant view", "", nullptr},
};

// The labels written as "code:text,code:text", the form in which the
// vendors' tables give them.
std::string ListText(TCodeList labels)
{
    // Joins the labels in table order. Codes are written in decimal by std::to_string, so code 6
    // reads "6", not "0x6".
    std::string text;
    for (const TCodeLabel& label : labels) {
        // The comma goes before every label but the first, so an empty list gives "" and there is
        // no trailing comma. For example, {1, Normal} and {3, Rotated 180\xB0} give
        // "1:Normal,3:Rotated 180\xB0".
        if (!text.empty())
            text += ',';
        text += std::to_string(label.Code) + ':' + std::string(label.Text);
    }
    return text;
}

// Writes an id as "0x" plus at least four upper-case, zero-padded hex digits, the form used in
// kKnownExifTags. For example, 0x000B gives "0x000B" and 0xa420 gives "0xA420".
std::string Hex4(uint16_t v)
{
    std::ostringstream s;
    s << "0x" << std::hex << std::uppercase << std::setw(4) << std::setfill('0') << v;
    return s.str();
}

// The main table must hold exactly the listed ids and names in this order, followed by one
// catch-all row.
TEST(TagTables, HoldTheKnownIdsAndNamesInOrderThenUnknown)
{
    std::string joined;
    // The loop stops before the last row, the catch-all, which is checked separately below.
    // Comparing one joined string pins the row count, each id, each name and their order all at
    // once.
    for (int i = 0; i < kExifTagTableSize - 1; ++i) {
        // The separator goes before each entry but the first, matching the constant's "; " joins.
        if (i > 0)
            joined += "; ";
        joined += Hex4(ExifTagTable[i].Tag) + " " + std::string(ExifTagTable[i].Name);
    }
    EXPECT_EQ(joined, kKnownExifTags);

    // (Ascending ids and the id 0 of the last row are held by static_asserts.)
    const TTagRow& unknown = ExifTagTable[kExifTagTableSize - 1];
    // Misses return this row, so it must carry the "Unknown" name and nothing that would format a
    // value.
    EXPECT_EQ(unknown.Name, "Unknown");
    EXPECT_TRUE(unknown.CodeList.empty() && unknown.FormatString.empty());
    EXPECT_EQ(unknown.Formatter, nullptr);
}

// Lists every main-table row that has a description, code list, format string or formatter, and
// requires all other rows to have none of these.
TEST(TagTables, RowsCarryExactlyTheirStoredTextsAndFormatters)
{
    // Collects the checked ids so the second loop can tell which rows must be bare.
    std::set<uint16_t> withMore;
    for (const StoredRow& expected : kRowsWithMore) {
        withMore.insert(expected.Tag);
        // Looked up as an image-directory tag, which searches the main table.
        const TTagRow& row = LookupTagEntry(expected.Tag, kDirImage);
        SCOPED_TRACE(expected.Name);
        EXPECT_EQ(row.Tag, expected.Tag);
        EXPECT_EQ(row.Name, expected.Name);
        // Only rows with their own description are compared here; the rest are covered by the
        // spelled-name test below.
        if (*expected.Description) {
            EXPECT_EQ(row.Description, expected.Description);
        }
        // Compares the list as text, so a missing label, a changed code or a reordered entry all
        // fail.
        EXPECT_EQ(ListText(row.CodeList), expected.CodeList);
        EXPECT_EQ(row.FormatString, expected.FormatString);
        EXPECT_EQ(row.Formatter, expected.Formatter);
    }
    // The 41 rows of kRowsWithMore have distinct ids, so a duplicated or mistyped id in that array
    // shrinks the set and fails here.
    EXPECT_EQ(withMore.size(), 41u);

    // Any row not listed above, including the catch-all, must have no code list, format string or
    // formatter. A row given extras without being added to kRowsWithMore fails here.
    for (const TTagRow& row : ExifTagTable) {
        if (withMore.count(row.Tag) == 0) {
            EXPECT_TRUE(row.CodeList.empty()) << row.Name;
            EXPECT_TRUE(row.FormatString.empty()) << row.Name;
            EXPECT_EQ(row.Formatter, nullptr) << row.Name;
        }
    }
}

TEST(TagTables, OrientationDegreeSignIsTheSingleByteB0)
{
    // The degree sign is stored as the single byte 0xB0 and not as a multi-byte UTF-8 sequence.
    const TTagRow& row = LookupTagEntry(0x0112, kDirImage);
    EXPECT_EQ(ListText(row.CodeList), "1:Normal,3:Rotated 180\xB0,6:CounterClockwise 90\xB0,8:Clockwise 90\xB0");
    // DecodeCodeList matches the value text "6" against the decimal codes and returns only that
    // label's text.
    EXPECT_EQ(DecodeCodeList(row.CodeList, "6"), "CounterClockwise 90\xB0");
}

TEST(TagTables, GpsRowNumberIsTheTagId)
{
    // Names are indexed by row. The array is sized kGpsTagTableSize, so the 31 names listed here
    // cannot exceed the table's size without a compile error.
    const char* names[kGpsTagTableSize] = {"GPSVersionID",         "GPSLatitudeRef",
                                           "GPSLatitude",          "GPSLongitudeRef",
                                           "GPSLongitude",         "GPSAltitudeRef",
                                           "GPSAltitude",          "GPSTimeStamp",
                                           "GPSSatellites",        "GPSStatus",
                                           "GPSMeasureMode",       "GPSDOP",
                                           "GPSSpeedRef",          "GPSSpeed",
                                           "GPSTrackRef",          "GPSTrack",
                                           "GPSImageDirectionRef", "GPSImageDirection",
                                           "GPSMapDatum",          "GPSDestLatitudeRef",
                                           "GPSDestLatitude",      "GPSDestLongitudeRef",
                                           "GPSDestLongitude",     "GPSDestBearingkRef",
                                           "GPSDestBearing",       "GPSDestDistanceRef",
                                           "GPSDestDistance",      "GPSProcessingMode",
                                           "GPSAreaInformation",   "GPSDateStamp",
                                           "GPSDifferential"};
    // Row i must hold tag id i, so a GPS id can index the table directly. GPSDifferential, at
    // 0x1E, is the last known id.
    for (int i = 0; i < kGpsTagTableSize; ++i) {
        const TTagRow& row = GpsTagTable[i];
        // The stored spelling "GPSDestBearingkRef" is checked as it stands.
        EXPECT_EQ(row.Tag, i);
        EXPECT_EQ(row.Name, names[i]);
        EXPECT_TRUE(row.FormatString.empty());
        // Rows 2, 4, 0x14 and 0x16 are GPSLatitude, GPSLongitude, GPSDestLatitude and
        // GPSDestLongitude. Row 7, GPSTimeStamp, takes FormatGpsTime; every other GPS row has no
        // formatter.
        const bool coordinate = i == 2 || i == 4 || i == 0x14 || i == 0x16;
        EXPECT_EQ(row.Formatter, coordinate ? &FormatGpsCoordinate : i == 7 ? &FormatGpsTime : nullptr) << row.Name;
        // Only row 5, GPSAltitudeRef, has a code list.
        EXPECT_EQ(ListText(row.CodeList), i == 5 ? "0:Sealevel" : "") << row.Name;
    }
}

// The directory kind chooses the table. Image and thumbnail kinds search the main table, the GPS
// kind searches the GPS table, and a miss returns the catch-all row, whose Tag is 0.
TEST(TagLookup, FindsTheRowForTheDirectoryKind)
{
    struct Case {
        uint16_t Tag;
        int Kind;
        uint16_t ExpectedTag;
        const char* ExpectedName;
    };
    // The same id 0x0002 resolves to different rows by kind. Kinds 3 and 0 match neither table, so
    // even Compression resolves to Unknown. Tag 0 under the GPS kind finds GPSVersionID, whose Tag
    // 0 equals the catch-all's, so only the name tells a hit from a miss.
    const Case cases[] = {
        {0x9209, kDirImage, 0x9209, "Flash"},
        {0x9209, kDirGps, 0, "Unknown"},
        {0x9209, kDirThumbnail, 0x9209, "Flash"},
        {0x0002, kDirGps, 0x0002, "GPSLatitude"},
        {0x0002, kDirImage, 0x0002, "InteroperabilityVersion"},
        {0x001E, kDirGps, 0x001E, "GPSDifferential"},
        {0x001F, kDirGps, 0, "Unknown"},
        {0x0000, kDirGps, 0, "GPSVersionID"},  // found, yet reads as a miss
        {0x0000, kDirImage, 0, "Unknown"},
        {0x1234, kDirThumbnail, 0, "Unknown"},
        {0xA420, kDirImage, 0xA420, "ImageUniqueID"},
        {0x0103, 3, 0, "Unknown"},
        {0x0103, 0, 0, "Unknown"},
    };
    for (const Case& c : cases) {
        const TTagRow& row = LookupTagEntry(c.Tag, c.Kind);
        EXPECT_EQ(row.Tag, c.ExpectedTag) << Hex4(c.Tag) << " kind " << c.Kind;
        EXPECT_EQ(row.Name, c.ExpectedName) << Hex4(c.Tag) << " kind " << c.Kind;
    }
    // The lookup returns the full row, formatter included, not just the id and name.
    EXPECT_EQ(LookupTagEntry(0x9209, kDirImage).Formatter, &FormatFlash);
}

// FindTableRowByName returns an index into the main table, or -1.
TEST(TagLookup, ByNameIgnoresLetterCaseAndFindsTheFirstRow)
{
    // The stored name is "FocalLengthin35mmFilm", so this hit depends on comparing without regard
    // to letter case.
    const int f35 = FindTableRowByName("FocalLengthIn35mmFilm");
    ASSERT_GE(f35, 0);
    EXPECT_EQ(ExifTagTable[f35].Tag, 0xA405);
    // FlashEnergy exists at both 0x920B and 0xA20B, and SensingMethod at both 0x9217 and 0xA217.
    // The lower ids come first in the table and are the ones returned.
    EXPECT_EQ(ExifTagTable[FindTableRowByName("flashenergy")].Tag, 0x920B);
    EXPECT_EQ(ExifTagTable[FindTableRowByName("SENSINGMETHOD")].Tag, 0x9217);
    // The first and last named rows are both reachable, so the search covers the whole table apart
    // from the catch-all.
    EXPECT_EQ(ExifTagTable[FindTableRowByName("InteroperabilityIndex")].Tag, 0x0001);
    EXPECT_EQ(ExifTagTable[FindTableRowByName("ImageUniqueID")].Tag, 0xA420);
    EXPECT_EQ(FindTableRowByName("GPSLatitude"), -1);  // GPS names are not searched
    // The catch-all row is not searched, so its own name reads as a miss.
    EXPECT_EQ(FindTableRowByName("Unknown"), -1);
    EXPECT_EQ(FindTableRowByName(""), -1);
    // The whole name must match; a trailing blank is not trimmed, so "Flash " misses.
    EXPECT_EQ(FindTableRowByName("Flash "), -1);
}

TEST(TagTables, DescriptionsSpellTheNameUnlessARowGivesItsOwn)
{
    // Looked up through LookupTagEntry, so a miss yields the catch-all row's description.
    const auto description = [](uint16_t tag, int kind) { return LookupTagEntry(tag, kind).Description; };
    EXPECT_EQ(description(0x829A, kDirImage), "Exposure Time");
    EXPECT_EQ(description(0x1234, kDirImage), "Unknown");
    EXPECT_EQ(description(0xA405, kDirImage), "Focal Length in 35mm Film");
    EXPECT_EQ(description(0x83BB, kDirImage), "IPTC/NAA");
    // Capitals that follow a capital get no blank. "ISOSpeedRatings" therefore gains only one,
    // before the R that follows the lowercase d.
    EXPECT_EQ(description(0x8827, kDirImage), "ISOSpeed Ratings");
    EXPECT_EQ(description(0x0213, kDirImage), "YCb Cr Positioning");
    // A digit counts as a non-capital, so the O after the 4 gets a blank.
    EXPECT_EQ(description(0x0124, kDirImage), "T4 Options");
    // The '/' counts as a non-capital, so the E after it gets a blank. S follows the capital P and
    // stays joined, giving "TIFF/ EPStandard ID".
    EXPECT_EQ(description(0x9216, kDirImage), "TIFF/ EPStandard ID");
    // 0xA216 gives its own description, so it keeps the name unspaced, unlike 0x9216.
    EXPECT_EQ(description(0xA216, kDirImage), "TIFF/EPStandardID");
    // An all-capital name gains no blanks.
    EXPECT_EQ(description(0x000B, kDirGps), "GPSDOP");
    EXPECT_EQ(description(0x0000, kDirGps), "GPSVersion ID");
    EXPECT_EQ(description(0x0017, kDirGps), "GPSDest Bearingk Ref");

    // Every other row: a blank before each ASCII capital that follows a
    // character other than a capital.
    const auto spaced = [](std::string_view name) {
        std::string result;
        // Starting as true means a capital in first position gets no leading blank.
        bool previousWasCapital = true;
        for (const char c : name) {
            // Only the ASCII capitals A to Z count as capitals; digits, '/' and other bytes do
            // not.
            const bool capital = c >= 'A' && c <= 'Z';
            if (capital && !previousWasCapital)
                result += ' ';
            result += c;
            previousWasCapital = capital;
        }
        return result;
    };
    std::set<uint16_t> own;
    for (const StoredRow& row : kRowsWithMore) {
        if (*row.Description)
            own.insert(row.Tag);
    }
    // Three rows give their own description: 0x83BB, 0xA216 and 0xA405. Without its own, 0x83BB
    // would read "IPTC/ NAA".
    EXPECT_EQ(own.size(), 3u);
    // Covers the catch-all too, since "Unknown" spells to itself.
    for (const TTagRow& row : ExifTagTable) {
        if (!own.contains(row.Tag)) {
            EXPECT_EQ(row.Description, spaced(row.Name));
        }
    }
    // No GPS row gives its own description, so every one must be the spelled name.
    for (const TTagRow& row : GpsTagTable)
        EXPECT_EQ(row.Description, spaced(row.Name));
}

}  // namespace
