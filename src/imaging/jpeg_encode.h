// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "rgbimage.h"

// How a picture is encoded: libjpeg's defaults, then the quality with
// baseline-limited quantization tables, then (when Progressive is set) the
// standard progressive scan script.
struct JpegEncodeSettings {
    int Quality = 90;
    bool Progressive = false;
};

// A segment written after the headers libjpeg writes itself (JFIF APP0):
// its marker code (0xE1 for APP1) and its data without marker and length.
struct JpegMarker {
    int Code = 0;
    std::vector<uint8_t> Data;
};

// The recompressed copy: progressive, quality 47.
inline constexpr JpegEncodeSettings kRecompressSettings{47, true};
// The scaled copy: baseline, quality 90.
inline constexpr JpegEncodeSettings kScaleSettings{90, false};

// Encodes a 24-bit RGB picture as a JPEG file into memory.
// Throws ImagingError for an empty picture, a picture whose pixel buffer does
// not hold Width x Height x 3 bytes, a marker of more than 65533 data bytes,
// or with libjpeg's message when it fails; ImagingStopped when stop asked
// (between rows and between passes).
std::vector<uint8_t> EncodeJpeg(const RgbImage& image, const JpegEncodeSettings& settings,
                                const std::vector<JpegMarker>& markers = {}, ImagingStop stop = {});

// The same with the rows asked one at a time from nextRow (width x 3 bytes
// of RGB each, height calls), so that no whole picture need be in memory.
// What nextRow throws is thrown on, the encoding given up.
std::vector<uint8_t> EncodeJpegRows(int width, int height, const std::function<const uint8_t*()>& nextRow,
                                    const JpegEncodeSettings& settings, const std::vector<JpegMarker>& markers = {},
                                    ImagingStop stop = {});

// The same, written to an open stream. A write error (a full disk) throws
// ImagingError with libjpeg's message; the caller owns and closes the stream
// and must still check its own flush and close.
void EncodeJpegToStream(const RgbImage& image, const JpegEncodeSettings& settings, std::FILE* out,
                        const std::vector<JpegMarker>& markers = {});
