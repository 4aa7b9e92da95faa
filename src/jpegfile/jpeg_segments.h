// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "bytestream.h"

// The segments of a JPEG file before its picture data: 0xFF, a marker code,
// for most codes a big-endian length that counts itself, then the payload.
// Files in the wild bend this in several ways, and each reader of Sortiva
// has its own, long-standing answer to them; JpegWalkRules names them.

// Marker codes the walkers look for.
inline constexpr uint8_t kMarkerStartOfImage = 0xD8;
inline constexpr uint8_t kMarkerEndOfImage = 0xD9;
inline constexpr uint8_t kMarkerStartOfScan = 0xDA;
inline constexpr uint8_t kMarkerApp1 = 0xE1;
inline constexpr uint8_t kMarkerApp2 = 0xE2;
inline constexpr uint8_t kMarkerApp13 = 0xED;
inline constexpr uint8_t kMarkerComment = 0xFE;

// What stands where a marker is expected.
enum class MarkerPrefix {
    // Any number of 0xFF bytes are passed over and the first other byte is
    // the code, even when no 0xFF came before it.
    Lenient,
    // Exactly 0xFF and the code (0xFF 0xFF is the code 0xFF); any other
    // first byte ends the walk.
    Strict,
    // Bytes other than 0xFF are stray and passed over, so are 0xFF fill
    // bytes; the first 0xFF followed by another byte is a marker.
    Resync,
};

// Which markers carry a length, and where the walk ends.
enum class MarkerLengths {
    // Every code is followed by a length, start of scan and end of image
    // included; the walk delivers those two as segments and ends after them.
    EveryMarker,
    // The end of image ends the walk before any length; every other code
    // carries one, and the walk ends after the start of scan's.
    AllButEndOfImage,
    // As the JPEG standard has it: TEM (0x01) and RST0..7 carry no length
    // and are passed over; start of scan and end of image end the walk.
    Standard,
    // As Standard, but the walk goes on through the picture data: a start of
    // scan is delivered and the next marker is looked for after it (with
    // MarkerPrefix::Resync, past the entropy-coded data); a stuffed 0x00 and
    // a start of image carry no length either. The end of image ends it.
    ThroughScans,
};

// A length below 2, which cannot count itself.
enum class ShortLengths {
    EndWalk,       // ends the walk (WalkEnd::LengthTooShort)
    TakenAsEmpty,  // a segment of length 2: nothing but its length bytes
};

// A segment whose length reaches past the end of the data.
enum class CutShortSegments {
    // Delivered with its declared length; reading its payload finds fewer
    // bytes, and the walk ends at the next marker.
    Deliver,
    // Ends the walk; the segment is not delivered.
    EndWalk,
};

struct JpegWalkRules {
    MarkerPrefix Prefix = MarkerPrefix::Resync;
    MarkerLengths Lengths = MarkerLengths::Standard;
    CutShortSegments CutShort = CutShortSegments::EndWalk;
    ShortLengths Short = ShortLengths::EndWalk;
};

// Why a walk ended.
enum class WalkEnd {
    Walking,          // not yet
    NoStartOfImage,   // the data does not start with 0xFF 0xD8
    StartOfScan,      // the picture data begins
    EndOfImage,       // an end-of-image marker
    EndOfData,        // the data ended before a whole marker and length
    StrayByte,        // MarkerPrefix::Strict met a byte that is no 0xFF
    LengthTooShort,   // a length below 2, which cannot count itself
    SegmentCutShort,  // CutShortSegments::EndWalk met a segment past the end
};

struct JpegSegment {
    uint8_t Marker = 0;     // the code after 0xFF: 0xE1 for APP1
    uint64_t LengthAt = 0;  // where the two length bytes stand
    uint16_t Length = 0;    // the length field, counting itself (2 or more)

    uint64_t PayloadAt() const { return LengthAt + 2; }
    std::size_t PayloadSize() const { return Length - 2u; }
    uint64_t End() const { return LengthAt + Length; }
};

// Walks the segments of the data in a stream, by the rules given. Every
// segment delivered lies after the one before it, so the walk ends on any
// data; it never reads a payload itself, and it reads nothing past a
// segment's length bytes until asked for the next.
class JpegSegmentWalker {
public:
    JpegSegmentWalker(ByteStream& stream, JpegWalkRules rules);

    // The next segment, the stream standing at its payload; nothing when the
    // walk has ended (Ended() says why). The first call checks the start of
    // image. Read errors of the stream (StreamReadError) are not caught.
    std::optional<JpegSegment> Next();
    WalkEnd Ended() const { return ended_; }

private:
    std::optional<uint8_t> ReadByte();
    std::optional<uint8_t> ReadMarkerCode();
    std::optional<JpegSegment> Finish(WalkEnd why);

    ByteStream& stream_;
    JpegWalkRules rules_;
    WalkEnd ended_ = WalkEnd::Walking;
    bool started_ = false;
    uint64_t next_ = 0;  // where the next marker is looked for
    bool endAfterThis_ = false;
    WalkEnd endAfter_ = WalkEnd::Walking;
};

// The number of scans in JPEG data as a decoder meets them: segments are
// skipped by their lengths (an embedded thumbnail's markers are not counted),
// entropy-coded data is passed over to its next marker, counting stops at
// the end of image or once it exceeds stopAfter. Data that does not start
// with a start of image counts 0.
int CountJpegScans(const uint8_t* data, std::size_t size, int stopAfter);

// Whether an APP1 payload starts with the EXIF identifier.
enum class ExifIdentifier {
    Exact,    // "Exif" and two zero bytes
    AnyCase,  // "Exif" in any letter case ("EXIF", "exif"), then two zero bytes
};
bool IsExifPayload(const uint8_t* payload, std::size_t size, ExifIdentifier rule);
inline constexpr std::size_t kExifIdentifierSize = 6;

// Whether an APP2 payload is a piece of an ICC profile ("ICC_PROFILE" and a
// zero byte, then the piece's number and the count of pieces).
bool IsIccPayload(const uint8_t* payload, std::size_t size);
inline constexpr std::size_t kIccIdentifierSize = 12;
