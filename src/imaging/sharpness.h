// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jpeg_decode.h"
#include "rgbimage.h"

// How sharp a picture is, as one number to rank the frames of a burst by.
//
// The measure: the picture's luminance is cut into square tiles
// (kSharpnessTilesAcross on the long side), and each tile's energy is the
// mean square of the Sobel gradient over its pixels (the Tenengrad focus
// measure). Detail in focus has steep edges and so a large gradient; defocus
// and shake flatten them. The Sobel operator smooths across each gradient,
// so sensor noise adds far less to it than to a Laplacian. The upper tiles
// decide (the mean of the most energetic kSharpnessUpperShare of them, at
// least one), so that a sharp subject before a soft background scores high;
// the energy of the flattest tiles (the kSharpnessFloorShare quantile, where
// what remains is mostly noise, which lies on every tile alike) is taken off
// before the square root. The score is then a gradient in grey levels
// (0..255 scale) per pixel, 0 for a flat or entirely blurred picture.
//
// Scores compare pictures of the same size and kind (the frames of one
// burst); where in the frame the detail lies does not matter, so a frame
// moved by a few pixels is measured as the others are.
//
// Limits: a frame without detail (a clear sky, a wall) has no focus to
// measure; its score is the residue of its noise, near zero, and such frames
// rank by chance. Blur much finer than a pixel of the reduced decode (a
// quarter pixel of a 24-megapixel frame) moves the score little.

// Changes whenever the measure or its constants change, so that scores
// kept from an earlier measure are not mixed with new ones.
inline constexpr int kSharpnessMeasureVersion = 1;

// Tiles along the picture's long side; the short side gets as many as fit in
// square tiles (at least one).
inline constexpr int kSharpnessTilesAcross = 24;
// The share of the tiles, the most energetic, whose mean energy decides.
inline constexpr double kSharpnessUpperShare = 0.08;
// The quantile of the tile energies taken for the noise floor.
inline constexpr double kSharpnessFloorShare = 0.10;

// A JPEG is measured on the reduced decode (libjpeg's DCT scaling, which
// costs a fraction of the full decode) whose long side is the first of the
// scales 1/8 .. 8/8 to reach this many pixels: a quarter of a 24-megapixel
// frame. Smaller pictures are measured at full size.
inline constexpr int kSharpnessLongSide = 1280;

struct SharpnessMeasure {
    double Score = 0;
    // The size measured (of the reduced decode for a JPEG).
    int Width = 0;
    int Height = 0;
    // The tile grid and each tile's energy (mean squared gradient), rows
    // top to bottom, in the picture's stored orientation (not turned by its
    // EXIF orientation): for comparing a region's sharpness with the frame's.
    int Columns = 0;
    int Rows = 0;
    std::vector<float> TileEnergy;
};

// The measure of a picture in memory. An empty picture, or one smaller than
// 3 x 3 pixels, scores 0 with no tiles.
SharpnessMeasure MeasureSharpness(const RgbImage& image);

// The scale, in eighths (1 .. 8), at which a JPEG frame of width x height is
// measured: the smallest whose long side reaches kSharpnessLongSide.
int SharpnessDecodeEighths(int width, int height);

// The measure of JPEG data on its reduced decode. Throws what
// DecodeJpegReduced throws (ImagingError, ImagingStopped under limits.Stop).
SharpnessMeasure MeasureJpegSharpness(const uint8_t* data, std::size_t size,
                                      const JpegDecodeLimits& limits = kShowJpegDecode);

// The same for a file, read whole (at most maxBytes): FileReadError when it
// cannot be read, else as MeasureJpegSharpness.
SharpnessMeasure MeasureJpegFileSharpness(const std::string& path, uint64_t maxBytes,
                                          const JpegDecodeLimits& limits = kShowJpegDecode);
