// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG decoding of any bytes, at full size with damaged data tolerated and
// reduced with damaged data refused. Every failure must be an ImagingError;
// a picture that comes back must hold exactly its pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "jpeg_decode.h"

namespace {

void CheckShape(const RgbImage& image)
{
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Pixels.size() != static_cast<std::size_t>(image.Width) * image.Height * 3)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Far below the program's own limit: a thumbnail's size shows every path
    // of the decoder and keeps one run short; the limits themselves are
    // tested with the malformed files.
    JpegDecodeLimits limits;
    limits.MaxPixels = 1 << 16;
    try {
        CheckShape(DecodeJpeg(data, size, limits));
    } catch (const ImagingError&) {
    }
    limits.RejectDamagedData = true;
    try {
        CheckShape(DecodeJpegReduced(data, size, 40, 30, limits));
    } catch (const ImagingError&) {
    }
    return 0;
}
