// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpeg_encode.h"

#include <csetjmp>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// libjpeg reports a fatal error through error_exit, which must not return.
// It jumps back into EncodeRaw, which holds no C++ objects with destructors,
// so the jump skips nothing that needs cleaning up; its row feed is a plain
// function that cannot throw.
struct ErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    // Asked between libjpeg's passes (a progressive picture's scans are
    // written after the last row); Stopped tells the caller.
    jpeg_progress_mgr Progress;
    ImagingStop Stop;
    bool Stopped = false;
};

void OnProgress(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (err->Stop()) {
        err->Stopped = true;
        std::longjmp(err->Jump, 1);
    }
}

void ErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->Message);
    std::longjmp(err->Jump, 1);
}

// A growing buffer of our own as libjpeg's destination. libjpeg's memory
// destination would leave the caller's pointer at a freed buffer when an
// encoding is given up after the buffer grew; this one always knows its
// buffer, which its owner frees.
struct MemoryDestination {
    jpeg_destination_mgr Base;  // first, so that cinfo->dest leads back here
    unsigned char* Buffer = nullptr;
    std::size_t Size = 0;
    std::size_t Used = 0;

    static MemoryDestination& Of(j_compress_ptr cinfo) { return *reinterpret_cast<MemoryDestination*>(cinfo->dest); }

    static void Init(j_compress_ptr cinfo)
    {
        MemoryDestination& d = Of(cinfo);
        if (d.Buffer == nullptr) {
            d.Size = 64 * 1024;
            d.Buffer = static_cast<unsigned char*>(std::malloc(d.Size));
            if (d.Buffer == nullptr)
                ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
        }
        d.Base.next_output_byte = d.Buffer;
        d.Base.free_in_buffer = d.Size;
    }
    // The buffer is full: twice the size, the bytes so far kept.
    static boolean Grow(j_compress_ptr cinfo)
    {
        MemoryDestination& d = Of(cinfo);
        auto* grown = static_cast<unsigned char*>(std::realloc(d.Buffer, d.Size * 2));
        if (grown == nullptr)
            ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
        d.Buffer = grown;
        d.Base.next_output_byte = grown + d.Size;
        d.Base.free_in_buffer = d.Size;
        d.Size *= 2;
        return TRUE;
    }
    static void Term(j_compress_ptr cinfo)
    {
        MemoryDestination& d = Of(cinfo);
        d.Used = d.Size - d.Base.free_in_buffer;
    }
};

// Where the encoded bytes go: a stream, or memory.
struct Destination {
    std::FILE* Stream = nullptr;
    MemoryDestination Memory{
        {nullptr, 0, &MemoryDestination::Init, &MemoryDestination::Grow, &MemoryDestination::Term}};
};

// Where the rows to encode come from: Next gives each row in turn, or
// nullptr to give up (the reason stays with the source).
struct RowFeed {
    int Width = 0;
    int Height = 0;
    const uint8_t* (*Next)(void* context) = nullptr;
    void* Context = nullptr;
};

// Plain C in effect: returns false with the message in err->Message, or
// with an empty message when the feed gave up. The compressor is destroyed on
// every path; a memory buffer stays with the caller, who frees it.
bool EncodeRaw(const RowFeed& feed, const JpegEncodeSettings& settings, const std::vector<JpegMarker>& markers,
               Destination& dest, ErrorManager& err)
{
    err.Message[0] = '\0';
    jpeg_compress_struct cinfo;
    cinfo.err = jpeg_std_error(&err.Base);
    err.Base.error_exit = ErrorExit;
    if (setjmp(err.Jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    err.Progress.progress_monitor = OnProgress;
    cinfo.progress = &err.Progress;
    if (dest.Stream)
        jpeg_stdio_dest(&cinfo, dest.Stream);
    else
        cinfo.dest = &dest.Memory.Base;

    cinfo.image_width = static_cast<JDIMENSION>(feed.Width);
    cinfo.image_height = static_cast<JDIMENSION>(feed.Height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, settings.Quality, TRUE);
    if (settings.Progressive)
        jpeg_simple_progression(&cinfo);

    jpeg_start_compress(&cinfo, TRUE);
    for (const JpegMarker& marker : markers)
        jpeg_write_marker(&cinfo, marker.Code, marker.Data.data(), static_cast<unsigned>(marker.Data.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* next = cinfo.next_scanline % 16 == 15 && err.Stop() ? nullptr : feed.Next(feed.Context);
        if (next == nullptr) {
            err.Stopped = err.Stopped || err.Stop();
            jpeg_destroy_compress(&cinfo);
            return false;
        }
        // libjpeg takes non-const row pointers but only reads the input rows.
        JSAMPROW row = const_cast<JSAMPLE*>(next);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// A segment's length field holds its data and itself in 16 bits.
constexpr std::size_t kMaxMarkerData = 65533;

void CheckEncoding(int width, int height, const JpegEncodeSettings& settings, const std::vector<JpegMarker>& markers)
{
    for (const JpegMarker& marker : markers)
        if (marker.Data.size() > kMaxMarkerData || marker.Code < 0xE0 || marker.Code > 0xFE)
            throw ImagingError("Segment not writable: marker " + std::to_string(marker.Code) + " with " +
                               std::to_string(marker.Data.size()) + " bytes");
    if (width <= 0 || height <= 0)
        throw ImagingError("Cannot encode an empty picture");
    // JPEG stores sizes in 16 bits.
    if (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        throw ImagingError(UserText(SORTIVA_TEXT("JpegEncode", "Picture too large for JPEG (%1 x %2)"),
                                    {std::to_string(width), std::to_string(height)}));
    if (settings.Quality < 1 || settings.Quality > 100)
        throw ImagingError("JPEG quality out of range: " + std::to_string(settings.Quality));
}

void CheckImage(const RgbImage& image, const JpegEncodeSettings& settings, const std::vector<JpegMarker>& markers)
{
    if (image.Empty())
        throw ImagingError("Cannot encode an empty picture");
    CheckEncoding(image.Width, image.Height, settings, markers);
    if (image.Pixels.size() / 3 / static_cast<std::size_t>(image.Width) < static_cast<std::size_t>(image.Height))
        throw ImagingError("Pixel buffer smaller than the picture");
}

// The rows of a whole picture in memory.
struct ImageRows {
    const RgbImage& Image;
    int Y = 0;

    static const uint8_t* Next(void* context)
    {
        auto& rows = *static_cast<ImageRows*>(context);
        return rows.Image.Pixels.data() + static_cast<std::size_t>(rows.Y++) * rows.Image.Width * 3;
    }
    RowFeed Feed() { return {Image.Width, Image.Height, &ImageRows::Next, this}; }
};

// Rows asked from a function that may throw: the exception is kept for the
// caller and the encoding given up.
struct CallbackRows {
    const std::function<const uint8_t*()>& Source;
    std::exception_ptr Failure;

    static const uint8_t* Next(void* context) noexcept
    {
        auto& rows = *static_cast<CallbackRows*>(context);
        try {
            return rows.Source();
        } catch (...) {
            rows.Failure = std::current_exception();
            return nullptr;
        }
    }
};

// Encodes into memory; throws what the feed's source threw or libjpeg's
// message.
std::vector<uint8_t> EncodeToMemory(const RowFeed& feed, const JpegEncodeSettings& settings,
                                    const std::vector<JpegMarker>& markers, const std::exception_ptr* failure,
                                    ImagingStop stop)
{
    Destination dest;
    ErrorManager err;
    err.Stop = stop;
    const bool ok = EncodeRaw(feed, settings, markers, dest, err);
    std::vector<uint8_t> result;
    if (ok && dest.Memory.Buffer)
        result.assign(dest.Memory.Buffer, dest.Memory.Buffer + dest.Memory.Used);
    std::free(dest.Memory.Buffer);
    if (!ok && failure && *failure)
        std::rethrow_exception(*failure);
    if (!ok && err.Stopped)
        throw ImagingStopped();
    if (!ok)
        throw ImagingError(err.Message);
    return result;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const RgbImage& image, const JpegEncodeSettings& settings,
                                const std::vector<JpegMarker>& markers, ImagingStop stop)
{
    CheckImage(image, settings, markers);
    ImageRows rows{image};
    return EncodeToMemory(rows.Feed(), settings, markers, nullptr, stop);
}

std::vector<uint8_t> EncodeJpegRows(int width, int height, const std::function<const uint8_t*()>& nextRow,
                                    const JpegEncodeSettings& settings, const std::vector<JpegMarker>& markers,
                                    ImagingStop stop)
{
    CheckEncoding(width, height, settings, markers);
    CallbackRows rows{nextRow, nullptr};
    return EncodeToMemory({width, height, &CallbackRows::Next, &rows}, settings, markers, &rows.Failure, stop);
}

void EncodeJpegToStream(const RgbImage& image, const JpegEncodeSettings& settings, std::FILE* out,
                        const std::vector<JpegMarker>& markers)
{
    CheckImage(image, settings, markers);
    Destination dest;
    dest.Stream = out;
    ErrorManager err;
    ImageRows rows{image};
    if (!EncodeRaw(rows.Feed(), settings, markers, dest, err))
        throw ImagingError(err.Message);
}
