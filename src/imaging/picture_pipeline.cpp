// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_pipeline.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
#include <system_error>
#include <utility>

#include "bytestream.h"
#include "camera_segments.h"
#include "exif_thumbnail.h"
#include "file_bytes.h"
#include "file_read.h"
#include "jpeg_decode.h"
#include "orientation.h"
#include "raw_previews.h"
#include "user_text.h"

namespace {

// Compares the lengths too, since std::equal is given both ends: "JPG" matches "jpg", but "jpg"
// does not match "jpeg". Only A to Z are folded; other bytes must be equal.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// How large an embedded thumbnail may be: far above what cameras store (160
// x 120 to 640 x 480), far below what a hostile frame header could ask for.
constexpr uint64_t kMaxThumbnailPixels = 1'000'000;

// Reads the whole file, up to kMaxPictureFileBytes, once. The camera segments and the decode both
// work from those same bytes.
ScreenPicture JpegFileSource(const std::string& path, const PictureRequest& request, const PicturePipeline& pipeline)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path, kMaxPictureFileBytes);
    const CameraSegments camera = ReadCameraSegments(bytes.data(), bytes.size());
    return pipeline.ShowJpeg(bytes.data(), bytes.size(), camera, request);
}

// The embedded JPEG of the RAW file in stream (opened from path) that pick
// chooses, its bytes read at their offset, and its camera data with the
// RAW's orientation where the JPEG names none. Throws FileReadError when the
// file cannot be read, UserTextError when it holds no usable JPEG.
struct RawJpegBytes {
    std::vector<uint8_t> Bytes;
    CameraSegments Camera;
};

// When pick returns nullptr, this throws UserTextError naming the path. A StreamReadError from
// reading the chosen preview becomes FileReadError with the path and the stream's reason.
RawJpegBytes ReadRawFileJpeg(FileByteStream& stream, const std::string& path,
                             const std::function<const RawJpeg*(const RawPreviews& previews)>& pick)
{
    // Anything but a regular file has no size here: nothing is found in it
    // and nothing read.
    const RawPreviews previews = FindRawPreviews(stream);
    const RawJpeg* jpeg = pick(previews);
    if (jpeg == nullptr) {
        throw UserTextError(UserText(
            SORTIVA_TEXT("PictureFile", "The RAW file \"%1\" holds no JPEG preview that can be shown"), {path}));
    }
    RawJpegBytes raw;
    try {
        raw.Bytes = ReadRawJpeg(stream, *jpeg);
    } catch (const StreamReadError& e) {
        throw FileReadError(UserText(SORTIVA_TEXT("FileBytes", "Cannot read file \"%1\". %2"), {path, e.what()}));
    }
    raw.Camera = ReadCameraSegments(raw.Bytes.data(), raw.Bytes.size());
    // The RAW container's orientation is used only when no orientation was found in the JPEG's own
    // segments (OrientationAt 0). An orientation the JPEG states is kept even if the RAW
    // disagrees.
    if (raw.Camera.OrientationAt == 0 && previews.Orientation > 0) {
        raw.Camera.Orientation = previews.Orientation;
    }
    return raw;
}

// How much a RAW file's small JPEG may be enlarged to fill what is asked: a
// camera's 160 x 120 thumbnail fills the strip's 200 x 200.
constexpr int kSmallJpegStretchTimes4 = 5;

ScreenPicture RawFileSource(const std::string& path, const PictureRequest& request, const PicturePipeline& pipeline)
{
    FileDescriptor fd = OpenForReading(path);
    if (!fd.IsOpen()) {
        // errno is saved at once, before building the message, so that no later call can change
        // it.
        const int error = errno;
        throw FileReadError(UserText(SORTIVA_TEXT("FileBytes", "Cannot open file \"%1\". %2"),
                                     {path, std::error_code(error, std::generic_category()).message()}));
    }
    FileByteStream stream(std::move(fd));
    const RawJpegBytes raw = ReadRawFileJpeg(stream, path, [&request](const RawPreviews& previews) -> const RawJpeg* {
        const RawJpeg* small = previews.Smallest();
        // With no small preview, or when a region is asked for, the largest preview is always
        // taken.
        if (small == nullptr || request.Region) {
            return previews.Largest();
        }
        // The small JPEG when, fitted into the size asked, it is enlarged by
        // at most 5/4 (a thumbnail's size asked: the strip's); the largest
        // otherwise (the view window's).
        int width = small->Width;
        int height = small->Height;
        // Width and height are swapped so the sides compared with the request are those of the
        // picture as it will be shown upright.
        if (TurnSwapsSides(previews.Orientation)) {
            std::swap(width, height);
        }
        // cover / stretched is the fit scale min(CoverWidth / width, CoverHeight / height). For a
        // 160 x 120 preview and a 200 x 200 request: cover = min(24000, 32000) = 24000 and
        // stretched = 19200. Then 96000 <= 96000, so the small preview is taken at exactly 5/4.
        const int64_t cover = std::min(int64_t{request.CoverWidth} * height, int64_t{request.CoverHeight} * width);
        const int64_t stretched = int64_t{width} * height;  // cover / stretched is the enlargement
        return cover * 4 <= stretched * kSmallJpegStretchTimes4 ? small : previews.Largest();
    });
    return pipeline.ShowJpeg(raw.Bytes.data(), raw.Bytes.size(), raw.Camera, request);
}

// Mirrors the rows in place (codes 2 to 4), no second copy of the pixels.
void MirrorInPlace(ScreenPicture& picture, bool across, bool down)
{
    const int width = picture.Width();
    const int height = picture.Height();
    if (across) {
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(picture.Row(y));
            std::reverse(row, row + width);
        }
    }
    if (down) {
        std::vector<uint8_t> spare(static_cast<std::size_t>(width) * 4);
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            std::memcpy(spare.data(), picture.Row(top), spare.size());
            std::memcpy(picture.Row(top), picture.Row(bottom), spare.size());
            std::memcpy(picture.Row(bottom), spare.data(), spare.size());
        }
    }
}

}  // namespace

void ScreenPicture::Free::operator()(uint8_t* pixels) const
{
    std::free(pixels);
}

// Rows are packed, with stride width x 4 and no padding. Part starts as the whole frame. With
// zeroed set, pixels never written read as zero bytes.
ScreenPicture ScreenPicture::Allocate(int width, int height, bool zeroed)
{
    if (width <= 0 || height <= 0) {
        throw ImagingError(UserText(SORTIVA_TEXT("TPictureLoader", "The picture holds no pixels")));
    }
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const std::size_t size = stride * static_cast<std::size_t>(height);
    // calloc leaves the zeroing to the system, page by page as rows are
    // written: rows never written cost neither memory nor time.
    void* memory = zeroed ? std::calloc(stride, static_cast<std::size_t>(height)) : std::malloc(size);
    if (memory == nullptr) {
        throw ImagingError(UserText(SORTIVA_TEXT("TPictureLoader", "Out of memory for the picture")));
    }
    ScreenPicture picture;
    picture.pixels_.reset(static_cast<uint8_t*>(memory));
    picture.width_ = width;
    picture.height_ = height;
    picture.stride_ = stride;
    picture.Part = {0, 0, width, height};
    return picture;
}

// memcpy reads the four bytes whatever the alignment, giving them as a native uint32_t.
uint32_t ScreenPicture::Pixel(int x, int y) const
{
    uint32_t pixel = 0;
    std::memcpy(&pixel, Row(y) + static_cast<std::size_t>(x) * 4, 4);
    return pixel;
}

// Ownership passes to the caller, who must free the pixels with std::free to match Free. The sizes
// drop to zero; Part is left as it was.
uint8_t* ScreenPicture::Release()
{
    width_ = 0;
    height_ = 0;
    stride_ = 0;
    return pixels_.release();
}

// Codes 2 to 4 mirror in place: 2 across only, 4 down only, 3 both. Part is mirrored with them;
// for a width of 100, code 2 moves a Part at X 10 with Width 20 to X 100 - 10 - 20 = 70. Codes 5
// to 8 need a new height x width buffer, and Alpha is carried over to it.
ScreenPicture TurnUpright(ScreenPicture picture, int orientation)
{
    if (picture.Null() || orientation < 2 || orientation > 8) {
        return picture;
    }
    const int width = picture.Width();
    const int height = picture.Height();
    const PictureRect part = picture.Part;
    if (!TurnSwapsSides(orientation)) {
        MirrorInPlace(picture, orientation != 4, orientation != 2);
        picture.Part = {orientation != 4 ? width - part.X - part.Width : part.X,
                        orientation != 2 ? height - part.Y - part.Height : part.Y, part.Width, part.Height};
        return picture;
    }
    ScreenPicture turned = ScreenPicture::Allocate(height, width);
    TurnPixelsUpright(picture.Row(0), picture.Stride(), width, height, 4, orientation, turned.Row(0), turned.Stride());
    turned.Alpha = picture.Alpha;
    // The part's corners go where their pixels went.
    const auto place = [&](int x, int y) {
        switch (orientation) {
        case 5: return std::pair{y, x};
        case 6: return std::pair{height - y, x};
        case 7: return std::pair{height - y, width - x};
        default: return std::pair{y, width - x};
        }
    };
    const auto [x1, y1] = place(part.X, part.Y);
    const auto [x2, y2] = place(part.X + part.Width, part.Y + part.Height);
    turned.Part = {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
    return turned;
}

// Returns the text after the last dot. It is empty when there is no dot, or when the last dot
// comes before the last '/' ("dir.d/file"). "photo." gives an empty extension. Only '/' counts as
// a separator.
std::string PictureExtension(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

// The extensions are matched without regard to ASCII case. The RAW check on the whole path runs
// only after every named extension has failed to match.
PictureKind PictureKindOf(const std::string& path)
{
    const std::string extension = PictureExtension(path);
    const auto is = [&extension](std::string_view name) { return SameIgnoringAsciiCase(extension, name); };
    if (is("jpg") || is("jpeg"))
        return PictureKind::Jpeg;
    if (is("bmp"))
        return PictureKind::Bitmap;
    if (is("ico"))
        return PictureKind::Icon;
    if (is("emf") || is("wmf"))
        return PictureKind::Metafile;
    if (IsRawFileName(path))
        return PictureKind::Raw;
    return PictureKind::Unknown;
}

// Only JPEG and RAW sources are built in. Register replaces any source already held for a kind.
PicturePipeline::PicturePipeline()
{
    sources_[PictureKind::Jpeg] = JpegFileSource;
    sources_[PictureKind::Raw] = RawFileSource;
}

void PicturePipeline::Register(PictureKind kind, PictureSource source)
{
    sources_[kind] = std::move(source);
}

// Whole-file decoders cannot decode a region, so a region request gets a null picture. Otherwise
// the file is read whole and passed on with its kind and path.
void PicturePipeline::RegisterDecoder(PictureKind kind, PictureDecoder decode)
{
    Register(kind, [decode = std::move(decode)](const std::string& path, const PictureRequest& request,
                                                const PicturePipeline&) -> ScreenPicture {
        if (request.Region) {
            return {};
        }
        return decode(ReadFileBytes(path, kMaxPictureFileBytes), PictureKindOf(path), path);
    });
}

ScreenPicture PicturePipeline::Load(const std::string& path, const PictureRequest& request) const
{
    const PictureKind kind = PictureKindOf(path);
    // Metafiles are refused before the lookup, so a source registered for PictureKind::Metafile is
    // never reached.
    if (kind == PictureKind::Metafile) {
        throw UserTextError(UserText(
            SORTIVA_TEXT("PictureFile",
                         "Cannot show the Windows metafile \"%1\": this system has no reader for .%2 pictures"),
            {path, PictureExtension(path)}));
    }
    const auto source = sources_.find(kind);
    if (source == sources_.end()) {
        throw UserTextError(
            UserText(SORTIVA_TEXT("PictureFile", "Unknown picture file extension (.%1)"), {PictureExtension(path)}));
    }
    return source->second(path, request, *this);
}

void PicturePipeline::ConvertColours(ScreenPicture& picture, const PictureRect& part,
                                     const CameraSegments& camera) const
{
    // Conversion runs only when a converter is set, the picture holds pixels and the part is not
    // empty.
    if (convert_ && !picture.Null() && !part.Empty()) {
        convert_(picture, part, camera);
    }
}

// request.Stop is copied into the show limits, so a stop request ends the decode between rows or
// passes.
ScreenPicture PicturePipeline::ShowJpeg(const uint8_t* data, std::size_t size, const CameraSegments& camera,
                                        const PictureRequest& request) const
{
    const int orientation = camera.Orientation;
    JpegDecodeLimits limits = kShowJpegDecode;
    limits.Stop = request.Stop;
    ScreenPicture picture;
    // Makes the decode's target callback. The picture is allocated inside the decode, once the
    // frame size is known, and the rows are written straight into it.
    const auto into = [&picture](bool zeroed) {
        return [&picture, zeroed](int width, int height) {
            picture = ScreenPicture::Allocate(width, height, zeroed);
            return PixelRows{picture.Row(0), picture.Stride()};
        };
    };
    if (request.Region) {
        // Region decoding is done only for pictures stored upright: any orientation above 1 yields
        // a null picture.
        if (orientation > 1) {
            return {};
        }
        const JpegRegion done = DecodeJpegRegionInto(
            data, size,
            [&request](int width, int height) {
                const PictureRect wanted = request.Region(width, height);
                return JpegRegion{wanted.X, wanted.Y, wanted.Width, wanted.Height};
            },
            into(true), limits);
        // Still null when the decode never asked for rows.
        if (picture.Null()) {
            return picture;
        }
        picture.Part = {done.X, done.Y, done.Width, done.Height};
        // Only the part decoded is converted.
        ConvertColours(picture, picture.Part, camera);
        return picture;
    }
    int width = request.CoverWidth;
    int height = request.CoverHeight;
    // A picture turned a quarter covers the area turned.
    if (TurnSwapsSides(orientation)) {
        std::swap(width, height);
    }
    // Not zeroed: a reduced decode writes every row.
    DecodeJpegReducedInto(data, size, width, height, into(false), limits);
    ConvertColours(picture, picture.Part, camera);
    // Colours are converted on the stored layout, then the picture is turned, which carries Part
    // with it.
    return TurnUpright(std::move(picture), orientation);
}

ScreenPicture PicturePipeline::LoadEmbeddedThumbnail(const std::string& path) const
{
    if (PictureKindOf(path) == PictureKind::Raw) {
        return LoadRawThumbnail(path);
    }
    FileByteStream stream(path);
    CameraSegments camera;
    std::vector<uint8_t> bytes;
    int orientation = 1;
    try {
        camera = ReadCameraSegments(stream);
        // The thumbnail lies inside the EXIF segment the walk kept: found
        // there, in memory, so that the file is read once.
        if (camera.Exif.empty() || camera.Exif.size() > 0xFFFD) {
            return {};
        }
        const std::size_t length = camera.Exif.size() + 2;
        // SOI followed by an APP1 marker and its big-endian length. ReadExifThumbnail then sees a
        // JPEG start whose first segment is the EXIF data kept by the walk.
        std::vector<uint8_t> head{0xFF, 0xD8, 0xFF, 0xE1, static_cast<uint8_t>(length >> 8),
                                  static_cast<uint8_t>(length & 0xFF)};
        head.insert(head.end(), camera.Exif.begin(), camera.Exif.end());
        MemoryByteStream segment(head.data(), head.size());
        if (!ReadExifThumbnail(segment, bytes, &orientation)) {
            return {};
        }
    } catch (const std::exception&) {
        return {};
    }
    return ShowThumbnail(bytes, camera, orientation);
}

// Decodes at whole size under strict limits capped at kMaxThumbnailPixels. Any exception, damaged
// data included, yields a null picture. Conversion and turning follow only on success.
ScreenPicture PicturePipeline::ShowThumbnail(const std::vector<uint8_t>& bytes, const CameraSegments& camera,
                                             int orientation) const
{
    ScreenPicture picture;
    try {
        // Only shown whole: cut-off or damaged data is no usable preview.
        JpegDecodeLimits limits = kStrictJpegDecode;
        limits.MaxPixels = kMaxThumbnailPixels;
        DecodeJpegReducedInto(
            bytes.data(), bytes.size(), PictureRequest::kWhole, PictureRequest::kWhole,
            [&picture](int width, int height) {
                picture = ScreenPicture::Allocate(width, height);
                return PixelRows{picture.Row(0), picture.Stride()};
            },
            limits);
    } catch (const std::exception&) {
        return {};
    }
    ConvertColours(picture, picture.Part, camera);
    return TurnUpright(std::move(picture), orientation);
}

ScreenPicture PicturePipeline::LoadRawThumbnail(const std::string& path) const
{
    // As for a JPEG file: a file that cannot be opened throws.
    FileByteStream stream(path);
    RawJpegBytes raw;
    try {
        // Always the smallest preview. Finding none throws UserTextError, which is caught here
        // like any read failure.
        raw = ReadRawFileJpeg(stream, path, [](const RawPreviews& previews) { return previews.Smallest(); });
    } catch (const std::exception&) {
        return {};
    }
    // The orientation passed on is the JPEG's own, or the RAW's when the JPEG named none.
    return ShowThumbnail(raw.Bytes, raw.Camera, raw.Camera.Orientation);
}
