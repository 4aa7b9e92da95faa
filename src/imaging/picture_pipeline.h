// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rgbimage.h"

struct CameraSegments;

// Pictures for the screen, from a file's name (its bytes, as the file system
// gave them) to pixels: which kind of file it is, its bytes read once and
// bounded, the decode under the budget of what a window shows, the turn by
// its EXIF orientation, its colours made those of an sRGB screen, and a stop
// asked between rows. No toolkit: the program registers the decoders of the
// kinds it leaves to its toolkit and the colour conversion. Every window
// that shows a picture of a file (the view window, the strip, the preview)
// takes it from here. Safe on any thread once set up.

// The kind of picture a file holds, by its name's extension without regard
// to letter case.
enum class PictureKind {
    Jpeg,      // .jpg, .jpeg: decoded here by libjpeg
    Bitmap,    // .bmp: a registered decoder
    Icon,      // .ico: a registered decoder
    Metafile,  // .emf, .wmf: no reader on this system
    Raw,       // a camera RAW file (.nef, .cr2, .cr3, .arw, .dng, ...): its embedded JPEG
    Unknown,
};

PictureKind PictureKindOf(const std::string& path);

// The extension of the path's file name without its dot, as written; empty
// when the name has none.
std::string PictureExtension(const std::string& path);

// The largest file a window reads: no camera picture comes near it, and a
// film of gigabytes opened under "All files" is refused before it is read.
inline constexpr uint64_t kMaxPictureFileBytes = 256ull * 1024 * 1024;

// A rectangle of a picture, in pixels.
struct PictureRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;

    bool Empty() const { return Width <= 0 || Height <= 0; }
    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// Pixels for the screen: 32 bits each, blue, green, red and a fourth byte in
// memory (a native 0xAARRGGBB; a toolkit's RGB32 or ARGB32 picture), rows
// top to bottom, Stride bytes apart. The fourth byte is 0xFF unless Alpha
// says it carries the pixel's opacity (an icon's, a bitmap's).
class ScreenPicture {
public:
    ScreenPicture() = default;
    // Memory for width x height pixels; zeroed ones cost nothing until
    // written (the rows out of sight of a part). Throws ImagingError when
    // there is no memory for it.
    static ScreenPicture Allocate(int width, int height, bool zeroed = false);

    bool Null() const { return pixels_ == nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::size_t Stride() const { return stride_; }
    std::size_t Bytes() const { return stride_ * static_cast<std::size_t>(height_); }
    uint8_t* Row(int y) { return pixels_.get() + stride_ * static_cast<std::size_t>(y); }
    const uint8_t* Row(int y) const { return pixels_.get() + stride_ * static_cast<std::size_t>(y); }
    // A pixel as a native 0xAARRGGBB.
    uint32_t Pixel(int x, int y) const;

    bool Alpha = false;
    // For a part (PictureRequest::Region): the rectangle decoded, the rest
    // black. The whole picture otherwise.
    PictureRect Part;

    // Hands the memory over to the caller, who frees it with std::free.
    uint8_t* Release();

private:
    struct Free {
        void operator()(uint8_t* pixels) const;
    };
    std::unique_ptr<uint8_t, Free> pixels_;
    int width_ = 0;
    int height_ = 0;
    std::size_t stride_ = 0;
};

// What is asked of a picture.
struct PictureRequest {
    // The smallest picture that still covers CoverWidth x CoverHeight once
    // upright: a JPEG is decoded at the smallest DCT scale that does (full
    // size when the picture is smaller). kWhole asks for full size.
    static constexpr int kWhole = 65536;
    int CoverWidth = kWhole;
    int CoverHeight = kWhole;
    // When set, only a part at full size: Region(width, height) names the
    // rectangle of the picture wanted, and the picture comes at full size
    // with only that rectangle decoded (in screen colours) and black around
    // it. Only a JPEG stored upright has parts: for anything else the
    // result is a null picture, and the whole is what to ask for.
    std::function<PictureRect(int width, int height)> Region;
    // Asked between rows; yes throws ImagingStopped.
    ImagingStop Stop;
};

// Where a kind of picture comes from. A source reads the file at path and
// makes its picture as request asks, through the pipeline's own steps
// (ShowJpeg) where its pixels are JPEG data, as the built-in source of
// camera RAW files does with their embedded JPEGs.
class PicturePipeline;
using PictureSource =
    std::function<ScreenPicture(const std::string& path, const PictureRequest& request, const PicturePipeline& pipeline)>;

// Makes pixels of a file's bytes of one kind (an icon, a bitmap); throws
// with the reason when they are not a picture of that kind.
using PictureDecoder = std::function<ScreenPicture(const std::vector<uint8_t>& bytes, PictureKind kind, const std::string& path)>;

// Converts the pixels of part of picture from the colours the camera data
// names (an ICC profile, Adobe RGB) to those of an sRGB screen, in place.
using ColourConversion = std::function<void(ScreenPicture& picture, const PictureRect& part, const CameraSegments& camera)>;

class PicturePipeline {
public:
    // JPEG files and camera RAW files come in by themselves; other kinds
    // once registered. A RAW file shows the JPEG the camera embedded in it
    // (nothing of its RAW data is read): the smallest of at least 160
    // pixels on its long side where, fitted into the size asked, it is
    // enlarged by at most 5/4 (the strip's thumbnails), the largest
    // otherwise (the view window's pictures, parts), turned by its own
    // orientation or, where it has none, the RAW's.
    PicturePipeline();

    // The source of a kind: replaces what was there.
    void Register(PictureKind kind, PictureSource source);
    // A kind whose file is read whole (bounded) and handed to decode.
    void RegisterDecoder(PictureKind kind, PictureDecoder decode);
    void SetColourConversion(ColourConversion convert) { convert_ = std::move(convert); }

    // The picture of the file at path, upright, in screen colours. Throws
    // UserTextError "Unknown picture file extension (.EXT)" for a kind
    // without a source, a text that names the metafiles, FileReadError when
    // the file cannot be read, ImagingError when it cannot be decoded
    // (JpegTooCostlyError for a JPEG whose decode passes the budget of
    // kShowJpegDecode) and ImagingStopped once the request's stop answers
    // yes.
    ScreenPicture Load(const std::string& path, const PictureRequest& request = {}) const;

    // The thumbnail the camera stored in the EXIF block of the JPEG file at
    // path (the preview), upright by that block's orientation, in the
    // file's screen colours; the file opened and its head read once. Of a
    // RAW file, its smallest embedded JPEG of at least 160 pixels on its
    // long side, upright by its own orientation or the RAW's.
    // Null when there is none or it is not a whole, clean JPEG of at most a
    // million pixels. Throws FileOpenError when the file cannot be opened.
    ScreenPicture LoadEmbeddedThumbnail(const std::string& path) const;

    // The steps of a JPEG source: the picture in bytes as request asks,
    // turned by orientation (the camera's from camera where it is 0), in
    // the colours camera names.
    ScreenPicture ShowJpeg(const uint8_t* data, std::size_t size, const CameraSegments& camera,
                           const PictureRequest& request) const;

    // Colours as the registered conversion makes them; nothing without one.
    void ConvertColours(ScreenPicture& picture, const PictureRect& part, const CameraSegments& camera) const;

private:
    // A thumbnail's JPEG data decoded whole, strictly, at most a million
    // pixels, in the colours camera names and turned by orientation; null
    // when it cannot be.
    ScreenPicture ShowThumbnail(const std::vector<uint8_t>& bytes, const CameraSegments& camera, int orientation) const;
    ScreenPicture LoadRawThumbnail(const std::string& path) const;

    std::map<PictureKind, PictureSource> sources_;
    ColourConversion convert_;
};

// The picture turned by an EXIF orientation code (see TurnUpright); the
// same picture for 1 and unknown codes. The part, if any, is turned with it.
ScreenPicture TurnUpright(ScreenPicture picture, int orientation);
