#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "rgbimage.h"

// Refusals that keep a hostile file from taking the machine.
struct JpegDecodeLimits {
    uint64_t MaxPixels = 200'000'000;  // width x height of the frame
    int MaxScans = 500;                // progressive scans
    // Damaged data (cut off, bad codes) fails with libjpeg's warning text
    // instead of decoding what is there; off, the damage shows as grey.
    bool RejectDamagedData = false;
};

// Decodes JPEG data at full size into 24-bit RGB.
// Throws ImagingError with libjpeg's message, or with the limit that was hit.
RgbImage DecodeJpeg(const uint8_t* data, std::size_t size, const JpegDecodeLimits& limits = {});

// The same for a file; a file that cannot be read throws ImagingError with the
// system's reason.
RgbImage DecodeJpegFile(const std::string& path, const JpegDecodeLimits& limits = {});

// Decodes with libjpeg's DCT scaling at the smallest scale whose output still
// covers minWidth x minHeight (full size when the picture is smaller).
RgbImage DecodeJpegReduced(const uint8_t* data, std::size_t size, int minWidth, int minHeight,
                           const JpegDecodeLimits& limits = {});
