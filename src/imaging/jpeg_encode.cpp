#include "jpeg_encode.h"

#include <csetjmp>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

namespace {

// libjpeg reports a fatal error through error_exit, which must not return.
// It jumps back into EncodeRaw, which holds no C++ objects with destructors,
// so the jump skips nothing that needs cleaning up.
struct ErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->Message);
    std::longjmp(err->Jump, 1);
}

// Where the encoded bytes go: a stream, or a buffer that libjpeg allocates
// with malloc and grows itself.
struct Destination {
    std::FILE* Stream = nullptr;
    unsigned char* Memory = nullptr;
    unsigned long MemorySize = 0;
};

// Plain C in effect: returns false with the message in err->Message.
// The compressor is destroyed on every path; a memory buffer stays with the
// caller, who frees it.
bool EncodeRaw(const RgbImage& image, const JpegEncodeSettings& settings,
               const std::vector<JpegMarker>& markers, Destination& dest, ErrorManager& err)
{
    jpeg_compress_struct cinfo;
    cinfo.err = jpeg_std_error(&err.Base);
    err.Base.error_exit = ErrorExit;
    if (setjmp(err.Jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    if (dest.Stream)
        jpeg_stdio_dest(&cinfo, dest.Stream);
    else
        jpeg_mem_dest(&cinfo, &dest.Memory, &dest.MemorySize);

    cinfo.image_width = static_cast<JDIMENSION>(image.Width);
    cinfo.image_height = static_cast<JDIMENSION>(image.Height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, settings.Quality, TRUE);
    if (settings.Progressive)
        jpeg_simple_progression(&cinfo);

    jpeg_start_compress(&cinfo, TRUE);
    for (const JpegMarker& marker : markers)
        jpeg_write_marker(&cinfo, marker.Code, marker.Data.data(), static_cast<unsigned>(marker.Data.size()));
    const std::size_t stride = static_cast<std::size_t>(image.Width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes non-const row pointers but only reads the input rows.
        JSAMPROW row = const_cast<JSAMPLE*>(image.Pixels.data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// A segment's length field holds its data and itself in 16 bits.
constexpr std::size_t MaxMarkerData = 65533;

void CheckImage(const RgbImage& image, const JpegEncodeSettings& settings, const std::vector<JpegMarker>& markers)
{
    for (const JpegMarker& marker : markers)
        if (marker.Data.size() > MaxMarkerData || marker.Code < 0xE0 || marker.Code > 0xFE)
            throw ImagingError("Segment not writable: marker " + std::to_string(marker.Code) + " with " +
                               std::to_string(marker.Data.size()) + " bytes");
    if (image.Empty())
        throw ImagingError("Cannot encode an empty picture");
    // JPEG stores sizes in 16 bits.
    if (image.Width > JPEG_MAX_DIMENSION || image.Height > JPEG_MAX_DIMENSION)
        throw ImagingError("Picture too large for JPEG (" + std::to_string(image.Width) + " x " +
                           std::to_string(image.Height) + ")");
    if (image.Pixels.size() / 3 / static_cast<std::size_t>(image.Width) <
        static_cast<std::size_t>(image.Height))
        throw ImagingError("Pixel buffer smaller than the picture");
    if (settings.Quality < 1 || settings.Quality > 100)
        throw ImagingError("JPEG quality out of range: " + std::to_string(settings.Quality));
}

} // namespace

std::vector<uint8_t> EncodeJpeg(const RgbImage& image, const JpegEncodeSettings& settings,
                                const std::vector<JpegMarker>& markers)
{
    CheckImage(image, settings, markers);
    Destination dest;
    ErrorManager err;
    const bool ok = EncodeRaw(image, settings, markers, dest, err);
    std::vector<uint8_t> result;
    if (ok && dest.Memory)
        result.assign(dest.Memory, dest.Memory + dest.MemorySize);
    std::free(dest.Memory);
    if (!ok)
        throw ImagingError(err.Message);
    return result;
}

void EncodeJpegToStream(const RgbImage& image, const JpegEncodeSettings& settings, std::FILE* out,
                        const std::vector<JpegMarker>& markers)
{
    CheckImage(image, settings, markers);
    Destination dest;
    dest.Stream = out;
    ErrorManager err;
    if (!EncodeRaw(image, settings, markers, dest, err))
        throw ImagingError(err.Message);
}
