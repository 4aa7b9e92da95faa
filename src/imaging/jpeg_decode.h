// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "rgbimage.h"

// Refusals that keep a hostile file from taking the machine.
struct JpegDecodeLimits {
    uint64_t MaxPixels = 200'000'000;  // width x height of the frame
    // Scans of a picture stored in several (progressive pictures): counted in
    // the data before the first is decoded, so a file with thousands of
    // scans costs a walk over its bytes, not the decoding of each scan.
    int MaxScans = 100;
    // Strict decoding: damaged data (cut short, bad codes), which libjpeg
    // reports as a warning and would otherwise show as grey, fails the
    // decode with JpegDamagedError carrying libjpeg's text.
    bool RejectDamagedData = false;
};

// The whole picture or nothing: for results that are written somewhere in
// place of the original (recompression, scaling).
inline constexpr JpegDecodeLimits StrictJpegDecode{.RejectDamagedData = true};

// A strict decode that met damaged data; what() is libjpeg's warning, for
// example "Premature end of JPEG file".
class JpegDamagedError : public ImagingError {
public:
    using ImagingError::ImagingError;
};

// Decodes JPEG data at full size into 24-bit RGB.
// Throws ImagingError with libjpeg's message, or with the limit that was hit
// (JpegDamagedError for damaged data under RejectDamagedData). Memory grows
// with the rows decoded, so a failure early in a huge frame costs little.
RgbImage DecodeJpeg(const uint8_t* data, std::size_t size, const JpegDecodeLimits& limits = {});

// A JPEG picture decoded one row at a time, for work that never needs the
// whole picture in memory (a recompression). The same limits and errors as
// DecodeJpeg: the constructor reads the header and starts decoding, NextRow
// throws where DecodeJpeg would.
class JpegRowReader {
public:
    JpegRowReader(const uint8_t* data, std::size_t size, const JpegDecodeLimits& limits = {});
    ~JpegRowReader();
    JpegRowReader(const JpegRowReader&) = delete;
    JpegRowReader& operator=(const JpegRowReader&) = delete;

    int Width() const;
    int Height() const;
    // The next row's Width x 3 bytes of RGB, valid until the next call; at
    // most Height calls.
    const uint8_t* NextRow();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The same for a file; a file that cannot be read throws ImagingError with the
// system's reason.
RgbImage DecodeJpegFile(const std::string& path, const JpegDecodeLimits& limits = {});

// Decodes with libjpeg's DCT scaling at the smallest scale whose output still
// covers minWidth x minHeight (full size when the picture is smaller).
RgbImage DecodeJpegReduced(const uint8_t* data, std::size_t size, int minWidth, int minHeight,
                           const JpegDecodeLimits& limits = {});

// The number of scans in JPEG data as a decoder meets them: segments are
// skipped by their lengths (an embedded thumbnail's markers are not counted),
// entropy-coded data is passed over to its next marker, counting stops at
// the end of image or once it exceeds stopAfter. Data that does not start
// with a start of image counts 0.
int CountJpegScans(const uint8_t* data, std::size_t size, int stopAfter);
