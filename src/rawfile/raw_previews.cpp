// SPDX-License-Identifier: GPL-3.0-or-later
#include "raw_previews.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "bytestream.h"
#include "jpeg_segments.h"
#include "raw_walk.h"

namespace rawfile {

// Reads two bytes as one big-endian number: bytes 0x12, 0x34 give 0x1234. p must point at two
// readable bytes, and Big32 and Big64 below need four and eight.
uint16_t Big16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t Big32(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint64_t Big64(const uint8_t* p)
{
    // Joins two big-endian halves, with the first four bytes as the high word.
    return uint64_t{Big32(p)} << 32 | Big32(p + 4);
}

bool Walk::ReadAt(uint64_t offset, void* buffer, std::size_t size)
{
    // The bounds check comes before any seek, so an offset past the end fails here instead of
    // throwing from the stream.
    if (!Fits(offset, size))
        return false;
    try {
        Stream.Seek(offset);
        Stream.Read(static_cast<uint8_t*>(buffer), size);
        return true;
    } catch (const StreamReadError&) {
        return false;
    }
}

std::vector<uint8_t> Walk::ReadAt(uint64_t offset, std::size_t size, bool& ok)
{
    std::vector<uint8_t> bytes;
    // For a range outside the file, ok is false and the vector stays empty. The bytes hold file
    // data only when ok comes back true.
    ok = Fits(offset, size);
    if (ok) {
        bytes.resize(size);
        ok = ReadAt(offset, bytes.data(), size);
    }
    return bytes;
}

void Walk::Add(uint64_t offset, uint64_t length, const char* where)
{
    // Zero-length or out-of-file JPEGs are dropped. Once kMaxFound are listed, every later one is
    // ignored.
    if (length == 0 || !Fits(offset, length) || Out.Found.size() >= kMaxFound)
        return;
    // An offset named by two directories, such as IFD0 and a SubIFD, is kept once, under the name
    // it was first met with.
    for (const RawJpeg& known : Out.Found)
        if (known.Offset == offset)
            return;
    RawJpeg jpeg;
    jpeg.Offset = offset;
    jpeg.Length = length;
    jpeg.Where = where;
    Out.Found.push_back(std::move(jpeg));
}

}  // namespace rawfile

namespace {

using namespace rawfile;

// A run of bytes of another stream, read through it: a JPEG inside a RAW
// file walked as if it were a file of its own.
class WindowStream : public ByteStream {
public:
    WindowStream(ByteStream& base, uint64_t offset, uint64_t length) : base_(base), offset_(offset), length_(length) {}

    // Positions count from the window's start. Each read seeks the base stream to offset_ + pos_,
    // so it does not rely on where the base was left.
    void Read(uint8_t* buffer, std::size_t count) override
    {
        if (count == 0)
            return;
        // Rejects any read that would pass length_, even when the base stream has more bytes, so a
        // JPEG's walk cannot spill into the rest of the RAW file. The test is written as count >
        // length_ - pos_ so that pos_ + count cannot overflow.
        if (pos_ > length_ || count > length_ - pos_)
            throw StreamReadError();
        base_.Seek(offset_ + pos_);
        base_.Read(buffer, count);
        pos_ += count;
    }
    std::size_t ReadUpTo(uint8_t* buffer, std::size_t count) override
    {
        if (pos_ >= length_)
            return 0;
        // Clamps to what remains: with length_ 100 and pos_ 90, a request of 50 reads 10.
        const auto n = static_cast<std::size_t>(std::min<uint64_t>(count, length_ - pos_));
        Read(buffer, n);
        return n;
    }
    uint64_t Size() const override { return length_; }
    // Read-ahead is clamped to the window's end and shifted into the base stream's offsets.
    void AllowReadAhead(uint64_t end) override { base_.AllowReadAhead(offset_ + std::min(end, length_)); }

private:
    ByteStream& base_;
    uint64_t offset_;
    uint64_t length_;
};

// A JPEG's frame header is looked for among its first segments only: what
// cameras put before it (EXIF with its thumbnail, tables) takes a few
// segments and at most some 128 KiB.
constexpr int kMaxSegmentsBeforeFrame = 64;
constexpr uint64_t kMaxBytesBeforeFrame = 256 * 1024;

// Sets the width and height of jpeg from its frame header when it is a
// usable JPEG; leaves them 0 otherwise.
void ReadFrame(ByteStream& stream, RawJpeg& jpeg)
{
    // A length below 4 or above kMaxRawJpegBytes leaves width and height at 0.
    if (jpeg.Length < 4 || jpeg.Length > kMaxRawJpegBytes)
        return;
    WindowStream window(stream, jpeg.Offset, jpeg.Length);
    // Any read error inside the window ends only this JPEG's check and leaves its size at 0.
    try {
        JpegWalkRules rules;
        rules.Prefix = MarkerPrefix::Strict;
        JpegSegmentWalker walker(window, rules);
        for (int i = 0; i < kMaxSegmentsBeforeFrame; ++i) {
            const std::optional<JpegSegment> segment = walker.Next();
            // The search ends without a size when the walker has no more segments or a segment's
            // LengthAt exceeds kMaxBytesBeforeFrame.
            if (!segment || segment->LengthAt > kMaxBytesBeforeFrame)
                return;
            const uint8_t marker = segment->Marker;
            // In the JPEG standard, 0xC0 to 0xCF are frame markers, except 0xC4, 0xC8 and 0xCC,
            // which mark other segments. Non-frame segments are passed over.
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (!frame)
                continue;
            // Baseline, extended and progressive Huffman coding are what
            // cameras write for pictures; lossless (a RAW's own data) and
            // arithmetic coding are not previews.
            if (marker > 0xC2 || segment->PayloadSize() < 6)
                return;
            // The first six bytes read from the window hold the precision, then the big-endian
            // height and width, then the component count.
            uint8_t header[6];
            window.Read(header, sizeof header);
            const int height = Big16(header + 1);
            const int width = Big16(header + 3);
            const int components = header[5];
            // Example: precision 8, height 4000, width 6000 and 3 components give 24,000,000
            // pixels, under kMaxRawJpegPixels, so the JPEG becomes usable.
            if (header[0] != 8 || (components != 1 && components != 3) || width == 0 || height == 0 ||
                uint64_t(width) * uint64_t(height) > kMaxRawJpegPixels)
                return;
            jpeg.Width = width;
            jpeg.Height = height;
            return;
        }
    } catch (const StreamReadError&) {
    }
}

uint64_t Pixels(const RawJpeg& jpeg)
{
    return uint64_t(jpeg.Width) * uint64_t(jpeg.Height);
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // std::equal over both ranges also compares lengths, so "ne" does not match "nef". Only ASCII
    // letters are folded.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// A RAF file: a header of fixed fields, the JPEG's offset and length
// big-endian at bytes 84 and 88.
void WalkRaf(Walk& walk)
{
    uint8_t header[8];
    // Reads 8 bytes at 84, so a file shorter than 92 bytes lists nothing. Add then drops any
    // offset and length outside the file.
    if (walk.ReadAt(84, header, sizeof header))
        walk.Add(Big32(header), Big32(header + 4), "RAF");
}

RawContainer ContainerOf(Walk& walk)
{
    uint8_t head[16] = {};
    // A file shorter than 16 bytes is read as far as it goes, and fewer than 8 bytes gives None.
    const std::size_t got = static_cast<std::size_t>(std::min<uint64_t>(walk.FileSize, sizeof head));
    if (got < 8 || !walk.ReadAt(0, head, got))
        return RawContainer::None;
    // RAF's 16-byte tag needs all 16 bytes and CR3's needs 12. Only then is the TIFF byte-order
    // mark tried.
    if (got == 16 && std::memcmp(head, "FUJIFILMCCD-RAW ", 16) == 0)
        return RawContainer::Raf;
    if (got >= 12 && std::memcmp(head + 4, "ftypcrx ", 8) == 0)
        return RawContainer::Cr3;
    const bool little = head[0] == 'I' && head[1] == 'I';
    const bool big = head[0] == 'M' && head[1] == 'M';
    if (!little && !big)
        return RawContainer::None;
    // The magic is read in the byte order that the first two bytes name.
    const uint16_t magic = little ? static_cast<uint16_t>(head[2] | head[3] << 8) : Big16(head + 2);
    // TIFF's 42; Olympus's "RO" and "RS"; Panasonic's 0x55.
    if (magic == 42 || magic == 0x4F52 || magic == 0x5352 || magic == 0x55)
        return RawContainer::Tiff;
    return RawContainer::None;
}

}  // namespace

const std::vector<std::string>& RawFileExtensions()
{
    static const std::vector<std::string> extensions{"nef", "nrw", "cr2", "cr3", "arw", "sr2", "srf",
                                                     "dng", "orf", "pef", "rw2", "srw", "erf", "3fr",
                                                     "iiq", "mef", "mos", "kdc", "dcr", "raf"};
    return extensions;
}

bool IsRawFileName(const std::string& path)
{
    // Only '/' counts as a separator. "dir.x/raw" has its last dot before the slash, so it is no
    // RAW name. "a.NEF" matches "nef", and "a." gives an empty extension that matches none.
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string_view extension = std::string_view(path).substr(dot + 1);
    const auto& known = RawFileExtensions();
    return std::any_of(known.begin(), known.end(),
                       [extension](const std::string& raw) { return SameIgnoringAsciiCase(extension, raw); });
}

const RawJpeg* RawPreviews::Largest() const
{
    // Unusable JPEGs are skipped, and the strict > keeps the first of equal sizes.
    const RawJpeg* best = nullptr;
    for (const RawJpeg& jpeg : Found)
        if (jpeg.Usable() && (!best || Pixels(jpeg) > Pixels(*best)))
            best = &jpeg;
    return best;
}

const RawJpeg* RawPreviews::Covering(int width, int height, int minLongSide) const
{
    const RawJpeg* best = nullptr;
    for (const RawJpeg& jpeg : Found) {
        // Width and height compare as stored, so a 6000 x 4000 JPEG does not cover 4000 x 6000.
        if (!jpeg.Usable() || jpeg.LongSide() < minLongSide || jpeg.Width < width || jpeg.Height < height)
            continue;
        if (!best || Pixels(jpeg) < Pixels(*best))
            best = &jpeg;
    }
    // Falls back to the largest, which is null when no JPEG is usable.
    return best ? best : Largest();
}

const RawJpeg* RawPreviews::Smallest(int minLongSide) const
{
    // Every usable JPEG covers 0 x 0, so only minLongSide filters.
    return Covering(0, 0, minLongSide);
}

RawPreviews FindRawPreviews(ByteStream& stream)
{
    RawPreviews previews;
    // Walk holds references to stream and previews, so the container walks write straight into the
    // result.
    Walk walk{stream, stream.Size(), previews};
    previews.Container = ContainerOf(walk);
    // None walks nothing, leaving Found empty.
    switch (previews.Container) {
    case RawContainer::Tiff: WalkTiff(walk); break;
    case RawContainer::Cr3: WalkCr3(walk); break;
    case RawContainer::Raf: WalkRaf(walk); break;
    case RawContainer::None: break;
    }
    // Frame headers are read only after the container walk, so Walk's structure budget does not
    // limit them. Each JPEG is checked inside its own window.
    for (RawJpeg& jpeg : previews.Found)
        ReadFrame(stream, jpeg);
    return previews;
}

std::vector<uint8_t> ReadRawJpeg(ByteStream& stream, const RawJpeg& jpeg)
{
    // Offset is checked against the size before the subtraction, so Size() - Offset cannot wrap. A
    // JPEG named past the end throws instead of reading.
    if (jpeg.Length > kMaxRawJpegBytes || jpeg.Offset > stream.Size() || jpeg.Length > stream.Size() - jpeg.Offset)
        throw StreamReadError();
    std::vector<uint8_t> bytes(static_cast<std::size_t>(jpeg.Length));
    stream.Seek(jpeg.Offset);
    stream.Read(bytes.data(), bytes.size());
    return bytes;
}
