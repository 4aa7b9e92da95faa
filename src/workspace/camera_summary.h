// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class TimgData;

// The fourteen camera values of one picture's info text.
struct CameraSummary {
    std::string Make;
    std::string Model;
    std::string DateTimeOriginal;
    std::string ExposureTime;
    std::string FNumber;
    std::string FocalLength;  // "<focal length> (<35 mm equivalent>)"
    std::string Flash;
    std::string ExposureBias;
    std::string MeteringMode;
    std::string ImageSize;        // "<length> x <width>", height first
    std::string CompressionRate;  // from the maker note
    std::string ColorSpace;
    std::string XResolution;
    std::string YResolution;
    // Whether the file could be read (see TimgData::Readable); the values
    // are empty when it could not.
    bool Readable = false;
};

// The summary of a reading already made (ReadFile or ReadData).
CameraSummary CameraSummaryOf(const TimgData& reading);

// Reads path afresh; all values empty when it has no EXIF segment (or does
// not exist). Never throws for a bad file.
CameraSummary ReadCameraSummary(const std::string& path);

// The headings and labels of the info text, each label with the blanks and
// the ": " that part it from its value. The windows put in their
// translations; the defaults are the texts as written.
struct CameraSummaryLabels {
    std::string CameraHeading = "Camara Settings";
    std::string MakeModel = "Make / Model : ";
    std::string DateTimeOriginal = "Date Time Original  : ";
    std::string ExposureTime = "Exposure Time  : ";
    std::string FNumber = "FNumber   : ";
    std::string FocalLength = "focal length  : ";
    std::string Flash = "Flash   : ";
    std::string ExposureBias = "Exposure Bias Value: ";
    std::string MeteringMode = "Metering Mode  : ";
    std::string PictureHeading = "Picture Data";
    std::string ImageSize = "Size   : ";
    std::string XResolution = "XResolution  : ";
    std::string YResolution = "YResolution  : ";
    std::string CompressionRate = "Comression  : ";
    std::string ColorSpace = "Color Space: : ";
};

// The info text: sixteen lines under the headings "Camara Settings" and
// "Picture Data", joined by CR LF, no CR LF after the last.
std::string FormatCameraSummary(const CameraSummary& summary, const CameraSummaryLabels& labels = {});
