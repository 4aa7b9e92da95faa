// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
    // The work of a decode, as the frame's pixels times its scans (each scan
    // of a progressive picture is a pass over the whole frame); more is
    // refused with JpegTooCostlyError before the first scan is decoded.
    // 0: no budget beyond MaxPixels and MaxScans.
    uint64_t MaxWork = 0;
    // The most memory libjpeg may take for the decode (its
    // max_memory_to_use: a progressive picture keeps every coefficient of
    // the frame); more is refused with JpegTooCostlyError before the first
    // scan is decoded. 0: as much as the picture needs.
    long MaxMemory = 0;
    // Asked between rows and between libjpeg's passes; yes throws
    // ImagingStopped.
    ImagingStop Stop{};
};

// What the windows decode: a picture whose pixels times scans pass two
// thousand million (a 200-megapixel picture in 10 scans, or a 20-megapixel
// one in 100) or that needs more than 256 MiB to decode takes seconds and
// gigabytes to show and is refused.
inline constexpr JpegDecodeLimits kShowJpegDecode{.MaxWork = 2'000'000'000, .MaxMemory = 256l << 20};

// A decode refused by MaxWork or MaxMemory; what() says "too costly to show"
// with the picture's size and scans.
class JpegTooCostlyError : public ImagingError {
public:
    using ImagingError::ImagingError;
};

// The whole picture or nothing: for results that are written somewhere in
// place of the original (recompression, scaling).
inline constexpr JpegDecodeLimits kStrictJpegDecode{.RejectDamagedData = true};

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
    // At the scale DecodeJpegReduced takes for minWidth x minHeight: libjpeg's
    // DCT scaling by the smallest eighth whose rows still cover that size.
    JpegRowReader(const uint8_t* data, std::size_t size, int minWidth, int minHeight,
                  const JpegDecodeLimits& limits = {});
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

// The frame's size as its header gives it, nothing decoded. Throws
// ImagingError with libjpeg's message when there is no readable header.
struct JpegSize {
    int Width = 0;
    int Height = 0;
};
JpegSize ReadJpegSize(const uint8_t* data, std::size_t size);

// The same for a file; a file that cannot be read throws FileReadError with the
// system's reason.
RgbImage DecodeJpegFile(const std::string& path, const JpegDecodeLimits& limits = {});

// Decodes with libjpeg's DCT scaling at the smallest scale whose output still
// covers minWidth x minHeight (full size when the picture is smaller).
RgbImage DecodeJpegReduced(const uint8_t* data, std::size_t size, int minWidth, int minHeight,
                           const JpegDecodeLimits& limits = {});

// Where a decode writes its rows: the first row and the distance from one
// row to the next in bytes.
struct PixelRows {
    uint8_t* First = nullptr;
    std::size_t Stride = 0;
};

// Decodes straight into 32-bit pixels for the screen: blue, green, red, 0xFF
// in memory (a little-endian 0xFFRRGGBB, as QImage::Format_RGB32 holds
// them), at the scale DecodeJpegReduced takes for minWidth x minHeight.
// target(width, height) gives the memory for the rows, at least width x 4
// bytes each; nothing else is allocated for the picture and nothing copied.
// The limits and errors are those of DecodeJpeg; target may throw.
void DecodeJpegReducedInto(const uint8_t* data, std::size_t size, int minWidth, int minHeight,
                           const std::function<PixelRows(int width, int height)>& target,
                           const JpegDecodeLimits& limits = {});

// A rectangle of a frame, in pixels.
struct JpegRegion {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};

// Decodes at full size only the rows and columns of region(width, height)
// (clipped to the frame) into the rows target(width, height) gives for the
// whole frame, each decoded pixel at its place in the frame, in the pixels
// of DecodeJpegReducedInto; the rest of the rows is not written. The rows
// above the region are skipped without their pixels being made and the
// columns beside it are not made, so a part of a large picture costs a
// fraction of its decode. Returns the part written: the columns widened to
// libjpeg's blocks. The limits and errors are those of DecodeJpeg.
JpegRegion DecodeJpegRegionInto(const uint8_t* data, std::size_t size,
                                const std::function<JpegRegion(int width, int height)>& region,
                                const std::function<PixelRows(int width, int height)>& target,
                                const JpegDecodeLimits& limits = {});
