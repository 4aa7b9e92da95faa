// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEGs of a CR3 file, an ISO base media file: boxes of a 32-bit
// big-endian size (1: a 64-bit size follows the type; 0: up to the end of
// what holds it) and a four-letter type, a "uuid" box with 16 bytes of
// identifier after it. Canon's box inside "moov" holds the thumbnail (THMB)
// and the TIFF directories (CMT1 is IFD0, with the orientation); a "uuid"
// box at the top holds the preview (PRVW); the first track's sample is the
// full-size JPEG.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "raw_walk.h"
#include "tiff_directory.h"

namespace rawfile {
namespace {

constexpr int kMaxBoxDepth = 8;
// CMT1 read at most: IFD0 of a camera takes a few hundred bytes.
constexpr uint64_t kMaxCmt1Bytes = 64 * 1024;

constexpr uint8_t kCanonUuid[16] = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                                    0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};
constexpr uint8_t kPreviewUuid[16] = {0xea, 0xf4, 0x2b, 0x5e, 0x1c, 0x98, 0x4b, 0x88,
                                      0xb9, 0xfb, 0xb7, 0xdc, 0x40, 0x6e, 0x4d, 0x16};

struct Box {
    char Type[4] = {};
    uint8_t Uuid[16] = {};
    uint64_t Start = 0;    // its first byte
    uint64_t Payload = 0;  // the first byte after its header
    uint64_t End = 0;      // one past its last byte

    bool Is(const char* type) const { return std::memcmp(Type, type, 4) == 0; }
};

class BoxWalk {
public:
    explicit BoxWalk(Walk& walk) : walk_(walk) {}

    // Hands each box of [start, end) to visit in order; ends at a box that
    // does not lie whole in it, or once the budget is spent.
    void Boxes(uint64_t start, uint64_t end, int depth, const std::function<void(const Box&)>& visit)
    {
        if (depth > kMaxBoxDepth)
            return;
        for (uint64_t at = start; at < end && end - at >= 8;) {
            if (!walk_.Spend())
                return;
            uint8_t head[8];
            if (!walk_.ReadAt(at, head, sizeof head))
                return;
            Box box;
            box.Start = at;
            std::memcpy(box.Type, head + 4, 4);
            uint64_t size = Big32(head);
            uint64_t header = 8;
            if (size == 1) {
                uint8_t large[8];
                if (end - at < 16 || !walk_.ReadAt(at + 8, large, sizeof large))
                    return;
                size = Big64(large);
                header = 16;
            } else if (size == 0) {
                size = end - at;
            }
            if (box.Is("uuid")) {
                if (size < header + 16 || !walk_.ReadAt(at + header, box.Uuid, sizeof box.Uuid))
                    return;
                header += 16;
            }
            if (size < header || size > end - at)
                return;
            box.Payload = at + header;
            box.End = at + size;
            visit(box);
            at = box.End;
        }
    }

    void Top()
    {
        Boxes(0, walk_.FileSize, 0, [this](const Box& box) {
            if (box.Is("moov"))
                Movie(box);
            else if (box.Is("uuid") && std::memcmp(box.Uuid, kPreviewUuid, 16) == 0)
                // Eight bytes before the boxes inside.
                Boxes(box.Payload + 8, box.End, 1, [this](const Box& inner) {
                    if (inner.Is("PRVW"))
                        Picture(inner, 20, "PRVW");
                });
        });
    }

private:
    void Movie(const Box& movie)
    {
        bool firstTrack = true;
        Boxes(movie.Payload, movie.End, 1, [this, &firstTrack](const Box& box) {
            if (box.Is("uuid") && std::memcmp(box.Uuid, kCanonUuid, 16) == 0) {
                Boxes(box.Payload, box.End, 2, [this](const Box& inner) {
                    if (inner.Is("THMB"))
                        Picture(inner, 16, "THMB");
                    else if (inner.Is("CMT1"))
                        Orientation(inner);
                });
            } else if (box.Is("trak") && firstTrack) {
                firstTrack = false;
                Track(box);
            }
        });
    }

    // THMB and PRVW: a header whose 32-bit field at sizeAt gives the JPEG's
    // length, the JPEG from byte 24.
    void Picture(const Box& box, uint64_t sizeAt, const char* where)
    {
        uint8_t length[4];
        if (box.End - box.Start < 24 || !walk_.ReadAt(box.Start + sizeAt, length, 4))
            return;
        const uint64_t jpeg = box.Start + 24;
        walk_.Add(jpeg, std::min<uint64_t>(Big32(length), box.End - jpeg), where);
    }

    // IFD0 of the RAW, a TIFF block of its own.
    void Orientation(const Box& box)
    {
        const uint64_t size = box.End - box.Payload;
        if (size < 8 || size > kMaxCmt1Bytes)
            return;
        bool ok = false;
        const std::vector<uint8_t> bytes = walk_.ReadAt(box.Payload, static_cast<std::size_t>(size), ok);
        if (!ok)
            return;
        TiffBlock block(bytes.data(), bytes.size());
        if (!block.ReadHeader(TiffMagic::Checked))
            return;
        const uint32_t directory = block.FirstDirectory();
        const std::optional<uint16_t> count = block.EntryCount(directory);
        for (uint16_t i = 0; count && i < *count; ++i) {
            const std::optional<TiffEntry> entry = block.Entry(directory, i);
            if (!entry)
                return;
            if (entry->Tag == 0x0112 && entry->Type == kTiffTypeShort && entry->Count == 1) {
                const uint16_t value = entry->ShortValue(block.BigEndian());
                if (value >= 1 && value <= 8)
                    walk_.Out.Orientation = value;
                return;
            }
        }
    }

    // The first track's first sample: its size from "stsz", its offset from
    // "co64" or "stco", both in mdia/minf/stbl.
    void Track(const Box& track)
    {
        uint64_t sampleSize = 0;
        uint64_t sampleAt = 0;
        const auto into = [this](const Box& box, const char* type, int depth,
                                 const std::function<void(const Box&)>& visit) {
            Boxes(box.Payload, box.End, depth, [&](const Box& inner) {
                if (inner.Is(type))
                    visit(inner);
            });
        };
        into(track, "mdia", 2, [&](const Box& media) {
            into(media, "minf", 3, [&](const Box& info) {
                Boxes(info.Payload, info.End, 4, [&](const Box& table) {
                    if (!table.Is("stbl"))
                        return;
                    Boxes(table.Payload, table.End, 5, [&](const Box& box) {
                        uint8_t fields[16];
                        if (box.Is("stsz") && walk_.ReadAt(box.Payload, fields, 12)) {
                            sampleSize = Big32(fields + 4);
                            if (sampleSize == 0 && Big32(fields + 8) > 0 && walk_.ReadAt(box.Payload + 12, fields, 4))
                                sampleSize = Big32(fields);
                        } else if (box.Is("co64") && walk_.ReadAt(box.Payload, fields, 16) && Big32(fields + 4) > 0) {
                            sampleAt = Big64(fields + 8);
                        } else if (box.Is("stco") && walk_.ReadAt(box.Payload, fields, 12) && Big32(fields + 4) > 0) {
                            sampleAt = Big32(fields + 8);
                        }
                    });
                });
            });
        });
        if (sampleAt != 0 && sampleSize != 0)
            walk_.Add(sampleAt, sampleSize, "Track1");
    }

    Walk& walk_;
};

}  // namespace

void WalkCr3(Walk& walk)
{
    BoxWalk(walk).Top();
}

}  // namespace rawfile
