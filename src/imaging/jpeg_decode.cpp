// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpeg_decode.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <jerror.h>

#include "file_bytes.h"
#include "jpeg_segments.h"

namespace {

// What the libjpeg callbacks need: where to jump back to, the message to
// report and the limits to enforce. Reached from any callback through
// cinfo->client_data, which jpeg_create_decompress leaves alone.
struct DecodeState {
    jpeg_error_mgr Err;
    jpeg_progress_mgr Progress;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    int MaxScans;
    bool RejectDamagedData;
    ImagingStop Stop;
    bool Damaged;  // the message is a warning about damaged data
    bool Stopped;  // Stop asked
    // The message is one of ours rather than libjpeg's.
    enum class Own { None, TooManyScans, EndedEarly } OwnMessage;
};

DecodeState& StateOf(j_common_ptr cinfo)
{
    return *static_cast<DecodeState*>(cinfo->client_data);
}

[[noreturn]] void JumpOut(j_common_ptr cinfo)
{
    std::longjmp(StateOf(cinfo).Jump, 1);
}

// error_exit must not return: keep libjpeg's text and leave the step.
[[noreturn]] void OnError(j_common_ptr cinfo)
{
    (*cinfo->err->format_message)(cinfo, StateOf(cinfo).Message);
    StateOf(cinfo).OwnMessage = DecodeState::Own::None;
    JumpOut(cinfo);
}

// Level -1 is a warning about damaged data (cut off, bad codes); higher
// levels are traces. A library prints nothing, so warnings are only counted
// unless the caller asked for damage to fail the decode.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    if (StateOf(cinfo).RejectDamagedData) {
        StateOf(cinfo).Damaged = true;
        OnError(cinfo);
    }
    ++cinfo->err->num_warnings;
}

void SetTooManyScans(DecodeState& state)
{
    state.OwnMessage = DecodeState::Own::TooManyScans;
}

// Called between units of input. The scans are counted before decoding; this
// holds the limit should libjpeg ever meet a scan that the count missed.
void OnProgress(j_common_ptr cinfo)
{
    DecodeState& state = StateOf(cinfo);
    if (state.Stop()) {
        state.Stopped = true;
        JumpOut(cinfo);
    }
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > state.MaxScans) {
        SetTooManyScans(state);
        JumpOut(cinfo);
    }
}

// Owns the decompressor; destroying it frees everything libjpeg allocated.
struct Decompressor {
    jpeg_decompress_struct Info{};
    DecodeState State{};
    long MaxMemory = 0;
    bool Created = false;

    explicit Decompressor(const JpegDecodeLimits& limits)
    {
        Info.err = jpeg_std_error(&State.Err);
        State.Err.error_exit = OnError;
        State.Err.emit_message = OnMessage;
        State.Progress.progress_monitor = OnProgress;
        State.MaxScans = limits.MaxScans;
        State.RejectDamagedData = limits.RejectDamagedData;
        State.Stop = limits.Stop;
        MaxMemory = limits.MaxMemory;
        Info.client_data = &State;
    }
    ~Decompressor()
    {
        if (Created)
            jpeg_destroy_decompress(&Info);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    [[noreturn]] void Fail() const
    {
        if (State.Stopped)
            throw ImagingStopped();
        switch (State.OwnMessage) {
        case DecodeState::Own::TooManyScans:
            throw ImagingError(UserText(SORTIVA_TEXT("JpegDecode", "Too many scans: the picture has more than %1"),
                                        {std::to_string(State.MaxScans)}));
        case DecodeState::Own::EndedEarly:
            throw ImagingError(UserText(SORTIVA_TEXT("JpegDecode", "JPEG data ended unexpectedly")));
        case DecodeState::Own::None: break;
        }
        if (State.Err.msg_code == JERR_NO_BACKING_STORE)
            throw JpegTooCostlyError(UserText(
                SORTIVA_TEXT("JpegDecode",
                             "The picture is too costly to show: %1 x %2 pixels need more than %3 MiB to decode"),
                {std::to_string(Info.image_width), std::to_string(Info.image_height),
                 std::to_string(Info.mem->max_memory_to_use >> 20)}));
        // libjpeg's own text, which comes in English only.
        if (State.Damaged)
            throw JpegDamagedError(State.Message);
        throw ImagingError(State.Message);
    }
};

// The steps below run libjpeg under setjmp. They own no C++ objects, so a
// jump back out of libjpeg skips no destructor; each returns false with the
// message in State.Message.

bool StepReadHeader(Decompressor& d, const uint8_t* data, std::size_t size)
{
    if (setjmp(d.State.Jump))
        return false;
    jpeg_create_decompress(&d.Info);
    d.Created = true;
    d.Info.progress = &d.State.Progress;
    if (d.MaxMemory > 0)
        d.Info.mem->max_memory_to_use = d.MaxMemory;
    jpeg_mem_src(&d.Info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.Info, TRUE);
    return true;
}

bool StepCalcOutputSize(Decompressor& d, unsigned scaleNum)
{
    if (setjmp(d.State.Jump))
        return false;
    d.Info.scale_num = scaleNum;
    d.Info.scale_denom = 8;
    jpeg_calc_output_dimensions(&d.Info);
    return true;
}

bool StepStart(Decompressor& d)
{
    if (setjmp(d.State.Jump))
        return false;
    jpeg_start_decompress(&d.Info);
    return true;
}

// CMYK as Adobe writes it is stored inverted (0 = full ink); other writers
// store it plain. The conversion is the simple one without a colour profile.
void CmykRowToRgb(const uint8_t* cmyk, uint8_t* rgb, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned ink = inverted ? cmyk[c] : 255u - cmyk[c];
            rgb[c] = static_cast<uint8_t>((ink * k + 127) / 255);
        }
    }
}

// The next row, decoded into row.
bool StepReadRow(Decompressor& d, uint8_t* row)
{
    if (setjmp(d.State.Jump))
        return false;
    JSAMPROW rows[1] = {row};
    // With all data in memory libjpeg never suspends, so a row always comes.
    if (jpeg_read_scanlines(&d.Info, rows, 1) != 1) {
        d.State.OwnMessage = DecodeState::Own::EndedEarly;
        return false;
    }
    return true;
}

void ReadHeader(Decompressor& d, const uint8_t* data, std::size_t size, const JpegDecodeLimits& limits)
{
    if (!StepReadHeader(d, data, size))
        d.Fail();
    const uint64_t pixels = uint64_t{d.Info.image_width} * d.Info.image_height;
    if (pixels > limits.MaxPixels)
        throw ImagingError(
            UserText(SORTIVA_TEXT("JpegDecode", "Picture too large: %1 x %2 pixels is more than the limit of %3"),
                     {std::to_string(d.Info.image_width), std::to_string(d.Info.image_height),
                      std::to_string(limits.MaxPixels)}));
    // A picture in one scan is decoded as its data comes; one in several is
    // gathered scan by scan first, each scan costing a pass over the whole
    // frame, so those are counted now.
    const int scans = jpeg_has_multiple_scans(&d.Info) ? CountJpegScans(data, size, limits.MaxScans) : 1;
    if (scans > limits.MaxScans) {
        SetTooManyScans(d.State);
        d.Fail();
    }
    if (limits.MaxWork > 0 && pixels * static_cast<uint64_t>(std::max(scans, 1)) > limits.MaxWork)
        throw JpegTooCostlyError(
            UserText(SORTIVA_TEXT("JpegDecode", "The picture is too costly to show: %1 x %2 pixels in %3 scans"),
                     {std::to_string(d.Info.image_width), std::to_string(d.Info.image_height), std::to_string(scans)}));
    const bool cmyk = d.Info.jpeg_color_space == JCS_CMYK || d.Info.jpeg_color_space == JCS_YCCK;
    d.Info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
}

// Started decoding, one row at a time.
class RowSource {
public:
    explicit RowSource(Decompressor& d) : d_(d)
    {
        if (!StepStart(d))
            d.Fail();
        const bool cmyk = d.Info.out_color_space == JCS_CMYK;
        row_.resize(std::size_t{d.Info.output_width} * (cmyk ? 4 : 3));
        rgbRow_.resize(cmyk ? std::size_t{d.Info.output_width} * 3 : 0);
    }
    int Width() const { return static_cast<int>(d_.Info.output_width); }
    int Height() const { return static_cast<int>(d_.Info.output_height); }
    // The next row as RGB; CMYK rows are converted.
    const uint8_t* Next()
    {
        if (++rows_ % 16 == 0 && d_.State.Stop())
            throw ImagingStopped();
        if (!StepReadRow(d_, row_.data()))
            d_.Fail();
        if (rgbRow_.empty())
            return row_.data();
        CmykRowToRgb(row_.data(), rgbRow_.data(), d_.Info.output_width, d_.Info.saw_Adobe_marker);
        return rgbRow_.data();
    }

private:
    Decompressor& d_;
    std::vector<uint8_t> row_;
    std::vector<uint8_t> rgbRow_;
    unsigned rows_ = 0;
};

// libjpeg scales by n/8 inside the inverse DCT, so a smaller n saves most of
// the work. Takes the smallest n whose output still covers the wanted size,
// as libjpeg itself computes that output.
void ChooseScale(Decompressor& d, int minWidth, int minHeight)
{
    for (unsigned num = 1; num <= 8; ++num) {
        if (!StepCalcOutputSize(d, num))
            d.Fail();
        if (num == 8 || (static_cast<int64_t>(d.Info.output_width) >= minWidth &&
                         static_cast<int64_t>(d.Info.output_height) >= minHeight))
            break;
    }
}

RgbImage Decode(Decompressor& d)
{
    RowSource rows(d);
    RgbImage image;
    image.Width = rows.Width();
    image.Height = rows.Height();
    // Reserved, not filled: pages the rows never reach are never touched.
    const std::size_t stride = std::size_t{d.Info.output_width} * 3;
    image.Pixels.reserve(stride * d.Info.output_height);
    for (int y = 0; y < image.Height; ++y) {
        const uint8_t* rgb = rows.Next();
        // Within the capacity reserved, so this neither moves nor throws.
        image.Pixels.insert(image.Pixels.end(), rgb, rgb + stride);
    }
    return image;
}

}  // namespace

struct JpegRowReader::Impl {
    explicit Impl(const JpegDecodeLimits& limits) : D(limits) {}
    Decompressor D;
    std::optional<RowSource> Rows;
};

JpegRowReader::JpegRowReader(const uint8_t* data, std::size_t size, const JpegDecodeLimits& limits)
    : impl_(std::make_unique<Impl>(limits))
{
    ReadHeader(impl_->D, data, size, limits);
    impl_->Rows.emplace(impl_->D);
}

JpegRowReader::JpegRowReader(const uint8_t* data, std::size_t size, int minWidth, int minHeight,
                             const JpegDecodeLimits& limits)
    : impl_(std::make_unique<Impl>(limits))
{
    ReadHeader(impl_->D, data, size, limits);
    ChooseScale(impl_->D, minWidth, minHeight);
    impl_->Rows.emplace(impl_->D);
}

JpegRowReader::~JpegRowReader() = default;

int JpegRowReader::Width() const
{
    return impl_->Rows->Width();
}

int JpegRowReader::Height() const
{
    return impl_->Rows->Height();
}

const uint8_t* JpegRowReader::NextRow()
{
    return impl_->Rows->Next();
}

RgbImage DecodeJpeg(const uint8_t* data, std::size_t size, const JpegDecodeLimits& limits)
{
    Decompressor d(limits);
    ReadHeader(d, data, size, limits);
    return Decode(d);
}

RgbImage DecodeJpegReduced(const uint8_t* data, std::size_t size, int minWidth, int minHeight,
                           const JpegDecodeLimits& limits)
{
    Decompressor d(limits);
    ReadHeader(d, data, size, limits);
    ChooseScale(d, minWidth, minHeight);
    return Decode(d);
}

JpegSize ReadJpegSize(const uint8_t* data, std::size_t size)
{
    Decompressor d({});
    if (!StepReadHeader(d, data, size))
        d.Fail();
    return {static_cast<int>(d.Info.image_width), static_cast<int>(d.Info.image_height)};
}

// CMYK rows as 32-bit screen pixels (blue, green, red, 0xFF).
void CmykRowToBgrx(const uint8_t* cmyk, uint8_t* bgrx, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgrx += 4) {
        uint8_t rgb[3];
        CmykRowToRgb(cmyk, rgb, 1, inverted);
        bgrx[0] = rgb[2];
        bgrx[1] = rgb[1];
        bgrx[2] = rgb[0];
        bgrx[3] = 0xFF;
    }
}

namespace {

// Reads the header for a decode into 32-bit screen pixels (blue, green, red,
// 0xFF); returns whether the rows come as CMYK, which ReadBgrxRow turns.
bool ReadHeaderForBgrx(Decompressor& d, const uint8_t* data, std::size_t size, const JpegDecodeLimits& limits)
{
    ReadHeader(d, data, size, limits);
    const bool cmyk = d.Info.out_color_space == JCS_CMYK;
    // libjpeg-turbo writes the fourth byte as 0xFF.
    if (!cmyk)
        d.Info.out_color_space = JCS_EXT_BGRX;
    return cmyk;
}

// Reads the next row of width pixels into row as 32-bit screen pixels;
// cmykRow is empty, or room for a CMYK row when the rows come as CMYK.
void ReadBgrxRow(Decompressor& d, std::vector<uint8_t>& cmykRow, uint8_t* row, JDIMENSION width)
{
    if (!StepReadRow(d, cmykRow.empty() ? row : cmykRow.data()))
        d.Fail();
    if (!cmykRow.empty())
        CmykRowToBgrx(cmykRow.data(), row, width, d.Info.saw_Adobe_marker);
}

}  // namespace

void DecodeJpegReducedInto(const uint8_t* data, std::size_t size, int minWidth, int minHeight,
                           const std::function<PixelRows(int width, int height)>& target,
                           const JpegDecodeLimits& limits)
{
    Decompressor d(limits);
    const bool cmyk = ReadHeaderForBgrx(d, data, size, limits);
    ChooseScale(d, minWidth, minHeight);
    if (!StepStart(d))
        d.Fail();
    const int width = static_cast<int>(d.Info.output_width);
    const int height = static_cast<int>(d.Info.output_height);
    const PixelRows rows = target(width, height);
    std::vector<uint8_t> cmykRow(cmyk ? std::size_t{d.Info.output_width} * 4 : 0);
    for (int y = 0; y < height; ++y) {
        ReadBgrxRow(d, cmykRow, rows.First + rows.Stride * static_cast<std::size_t>(y), d.Info.output_width);
    }
}

namespace {

bool StepCrop(Decompressor& d, JDIMENSION* x, JDIMENSION* width)
{
    if (setjmp(d.State.Jump))
        return false;
    jpeg_crop_scanline(&d.Info, x, width);
    return true;
}

bool StepSkip(Decompressor& d, JDIMENSION rows)
{
    if (setjmp(d.State.Jump))
        return false;
    if (jpeg_skip_scanlines(&d.Info, rows) != rows) {
        d.State.OwnMessage = DecodeState::Own::EndedEarly;
        return false;
    }
    return true;
}

}  // namespace

JpegRegion DecodeJpegRegionInto(const uint8_t* data, std::size_t size,
                                const std::function<JpegRegion(int width, int height)>& region,
                                const std::function<PixelRows(int width, int height)>& target,
                                const JpegDecodeLimits& limits)
{
    Decompressor d(limits);
    const bool cmyk = ReadHeaderForBgrx(d, data, size, limits);
    if (!StepStart(d))
        d.Fail();
    const int width = static_cast<int>(d.Info.output_width);
    const int height = static_cast<int>(d.Info.output_height);
    JpegRegion want = region(width, height);
    const int right = std::clamp(want.X + std::max(want.Width, 0), 0, width);
    const int bottom = std::clamp(want.Y + std::max(want.Height, 0), 0, height);
    want.X = std::clamp(want.X, 0, width);
    want.Y = std::clamp(want.Y, 0, height);
    if (right <= want.X || bottom <= want.Y)
        return {};
    const PixelRows rows = target(width, height);
    JDIMENSION x = static_cast<JDIMENSION>(want.X);
    JDIMENSION columns = static_cast<JDIMENSION>(right - want.X);
    // libjpeg moves the left edge to a block boundary and widens the part.
    if (columns < d.Info.output_width && !StepCrop(d, &x, &columns))
        d.Fail();
    if (want.Y > 0 && !StepSkip(d, static_cast<JDIMENSION>(want.Y)))
        d.Fail();
    std::vector<uint8_t> cmykRow(cmyk ? std::size_t{columns} * 4 : 0);
    for (int y = want.Y; y < bottom; ++y) {
        if ((y - want.Y) % 16 == 15 && d.State.Stop())
            throw ImagingStopped();
        ReadBgrxRow(d, cmykRow, rows.First + rows.Stride * static_cast<std::size_t>(y) + std::size_t{x} * 4, columns);
    }
    return {static_cast<int>(x), want.Y, static_cast<int>(columns), bottom - want.Y};
}

RgbImage DecodeJpegFile(const std::string& path, const JpegDecodeLimits& limits)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return DecodeJpeg(bytes.data(), bytes.size(), limits);
}
