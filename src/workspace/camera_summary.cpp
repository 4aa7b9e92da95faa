// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera_summary.h"

#include "exif/imgdata.h"

CameraSummary CameraSummaryOf(const TimgData& reading)
{
    CameraSummary s;
    s.Readable = reading.Readable;
    if (!reading.ContainsExif() || !reading.ExifInfo)
        return s;
    TImageInfo& exif = *reading.ExifInfo;
    s.Make = exif.CameraMake;
    s.Model = exif.CameraModel;
    s.DateTimeOriginal = exif.PhotoDate;
    s.ExposureTime = exif.TagValue("ExposureTime");
    s.FNumber = exif.TagValue("FNumber");
    s.FocalLength = exif.TagValue("FocalLength") + " (" + exif.TagValue("FocalLengthin35mmFilm") + ")";
    s.Flash = exif.TagValue("Flash");
    s.ExposureBias = exif.TagValue("ExposureBiasValue");
    s.MeteringMode = exif.TagValue("MeteringMode");
    s.ImageSize = exif.TagValue("ExifImageLength") + " x " + exif.TagValue("ExifImageWidth");
    // The maker tags from the first: the last "Compression Rate" wins. (The
    // list is read in place, as NextTag(1) would deliver it, without copying
    // every maker tag.)
    for (const TTagEntry& tag : exif.TagList) {
        if (tag.Group == 1 && tag.Description == "Compression Rate")
            s.CompressionRate = tag.Value;
    }
    s.ColorSpace = exif.TagValue("ColorSpace");
    s.XResolution = exif.TagValue("XResolution");
    s.YResolution = exif.TagValue("YResolution");
    return s;
}

CameraSummary ReadCameraSummary(const std::string& path)
{
    TimgData reading(DecodeAll);
    reading.ReadFile(path);
    return CameraSummaryOf(reading);
}

std::string FormatCameraSummary(const CameraSummary& s, const CameraSummaryLabels& l)
{
    // Labels, blanks and headings exactly as the info text has always shown
    // them ("Camara", "Comression", the two colons of "Color Space:").
    const std::string lines[] = {
        l.CameraHeading,
        l.MakeModel + s.Make + " / " + s.Model,
        l.DateTimeOriginal + s.DateTimeOriginal,
        l.ExposureTime + s.ExposureTime,
        l.FNumber + s.FNumber,
        l.FocalLength + s.FocalLength,
        l.Flash + s.Flash,
        l.ExposureBias + s.ExposureBias,
        l.MeteringMode + s.MeteringMode,
        "",
        l.PictureHeading,
        l.ImageSize + s.ImageSize,
        l.XResolution + s.XResolution,
        l.YResolution + s.YResolution,
        l.CompressionRate + s.CompressionRate,
        l.ColorSpace + s.ColorSpace,
    };
    std::string text;
    for (const std::string& line : lines) {
        if (&line != &lines[0])
            text += "\r\n";
        text += line;
    }
    return text;
}
