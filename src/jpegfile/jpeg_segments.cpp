// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpeg_segments.h"

#include <algorithm>
#include <cstring>

JpegSegmentWalker::JpegSegmentWalker(ByteStream& stream, JpegWalkRules rules) : stream_(stream), rules_(rules) {}

// Reads one byte and gives nothing when the stream has none left, so the end of data is an empty
// optional rather than an exception.
std::optional<uint8_t> JpegSegmentWalker::ReadByte()
{
    uint8_t byte = 0;
    if (stream_.ReadUpTo(&byte, 1) != 1)
        return std::nullopt;
    return byte;
}

// Records why the walk stopped and returns nothing, so Next can write return Finish(...); every
// later call to Next then returns nothing at once.
std::optional<JpegSegment> JpegSegmentWalker::Finish(WalkEnd why)
{
    ended_ = why;
    return std::nullopt;
}

std::optional<uint8_t> JpegSegmentWalker::ReadMarkerCode()
{
    // Each rule returns the marker code, or nothing at the end of data. Only Strict also sets
    // ended_, so Next can tell a stray byte from the end of data.
    switch (rules_.Prefix) {
    case MarkerPrefix::Lenient:
        // The first byte that is not 0xFF is taken as the code, whether or not a 0xFF came before
        // it.
        for (;;) {
            const std::optional<uint8_t> b = ReadByte();
            if (!b || *b != 0xFF)
                return b;
        }
    case MarkerPrefix::Strict: {
        const std::optional<uint8_t> prefix = ReadByte();
        if (!prefix)
            return std::nullopt;
        if (*prefix != 0xFF) {
            ended_ = WalkEnd::StrayByte;
            return std::nullopt;
        }
        return ReadByte();
    }
    // Resync leaves the switch and goes on to the shared code below it.
    case MarkerPrefix::Resync: break;
    }
    // Stray bytes up to the next 0xFF, then any 0xFF fill bytes.
    stream_.SkipToByte(0xFF);
    std::optional<uint8_t> code = ReadByte();
    while (code && *code == 0xFF)
        code = ReadByte();
    return code;
}

std::optional<JpegSegment> JpegSegmentWalker::Next()
{
    if (ended_ != WalkEnd::Walking)
        return std::nullopt;
    // Only the first call checks for 0xFF 0xD8 at offset 0; every segment after that is looked for
    // from next_.
    if (!started_) {
        started_ = true;
        stream_.Seek(0);
        stream_.AllowReadAhead(2);
        uint8_t soi[2] = {};
        if (stream_.ReadUpTo(soi, 2) != 2 || soi[0] != 0xFF || soi[1] != kMarkerStartOfImage)
            return Finish(WalkEnd::NoStartOfImage);
        next_ = 2;
    }
    // Under EveryMarker, the start of scan or end of image was handed out by the call before, so
    // this call ends the walk with the reason stored then.
    if (endAfterThis_)
        return Finish(endAfter_);
    // The caller may have read the payload, which moves the stream, so the walk seeks back to the
    // end of the last segment.
    stream_.Seek(next_);
    for (;;) {
        // A marker and its length are read in one go where the stream may
        // fetch ahead.
        stream_.AllowReadAhead(stream_.Position() + 4);
        const std::optional<uint8_t> code = ReadMarkerCode();
        if (!code)
            return Finish(ended_ == WalkEnd::StrayByte ? WalkEnd::StrayByte : WalkEnd::EndOfData);
        const bool throughScans = rules_.Lengths == MarkerLengths::ThroughScans;
        const bool standard = rules_.Lengths == MarkerLengths::Standard || throughScans;
        if (*code == kMarkerEndOfImage && rules_.Lengths != MarkerLengths::EveryMarker)
            return Finish(WalkEnd::EndOfImage);
        if (rules_.Lengths == MarkerLengths::Standard && *code == kMarkerStartOfScan)
            return Finish(WalkEnd::StartOfScan);
        // A marker with no length leaves the stream just after its code, and the loop looks for
        // the next marker from there.
        if (standard && (*code == 0x01 || (*code >= 0xD0 && *code <= 0xD7)))
            continue;  // no length
        if (throughScans && (*code == 0x00 || *code == kMarkerStartOfImage))
            continue;  // a stuffed zero, a start of image

        JpegSegment segment;
        segment.Marker = *code;
        segment.LengthAt = stream_.Position();
        uint8_t length[2] = {};
        if (stream_.ReadUpTo(length, 2) != 2)
            return Finish(WalkEnd::EndOfData);
        // The length is big-endian and counts its own two bytes; for example 0x00 0x10 gives 16,
        // which leaves 14 bytes of payload.
        const unsigned value = length[0] * 256u + length[1];
        if (value < 2 && rules_.Short == ShortLengths::EndWalk)
            return Finish(WalkEnd::LengthTooShort);
        // With TakenAsEmpty, a length of 0 or 1 becomes 2, so next_ still moves past the length
        // bytes and the walk always goes forward.
        segment.Length = static_cast<uint16_t>(std::max(value, 2u));
        if (rules_.CutShort == CutShortSegments::EndWalk && segment.End() > stream_.Size())
            return Finish(WalkEnd::SegmentCutShort);
        next_ = segment.End();
        // Under Standard, both codes have already ended the walk above, so only EveryMarker and
        // AllButEndOfImage get here. AllButEndOfImage ends at a start of scan without handing it
        // out.
        if (!throughScans && (*code == kMarkerStartOfScan || *code == kMarkerEndOfImage)) {
            if (rules_.Lengths == MarkerLengths::AllButEndOfImage)
                return Finish(WalkEnd::StartOfScan);
            endAfterThis_ = true;  // EveryMarker: delivered, then the end
            endAfter_ = *code == kMarkerStartOfScan ? WalkEnd::StartOfScan : WalkEnd::EndOfImage;
        }
        return segment;
    }
}

int CountJpegScans(const uint8_t* data, std::size_t size, int stopAfter)
{
    // A decoder's way through the whole file: stray bytes are passed over, so
    // is the entropy-coded data after each start of scan, and a segment is
    // skipped by its length whatever that says.
    constexpr JpegWalkRules kRules{MarkerPrefix::Resync, MarkerLengths::ThroughScans, CutShortSegments::Deliver,
                                   ShortLengths::TakenAsEmpty};
    MemoryByteStream stream(data, size);
    JpegSegmentWalker walker(stream, kRules);
    int scans = 0;
    // When stopAfter is 1, a second start of scan makes scans 2 and stops the walk, so the result
    // is stopAfter + 1 whenever the limit is passed.
    while (const std::optional<JpegSegment> segment = walker.Next()) {
        if (segment->Marker == kMarkerStartOfScan && ++scans > stopAfter)
            break;
    }
    return scans;
}

bool IsExifPayload(const uint8_t* payload, std::size_t size, ExifIdentifier rule)
{
    // The size is checked before bytes 4 and 5 are read, so a short payload is never read past its
    // end.
    if (size < kExifIdentifierSize || payload[4] != 0 || payload[5] != 0)
        return false;
    constexpr char kExif[] = "Exif";
    for (int i = 0; i < 4; ++i) {
        uint8_t c = payload[i];
        char want = kExif[i];
        // AnyCase lowercases both the byte and the expected letter, so "EXIF" and "exif" both
        // match.
        if (rule == ExifIdentifier::AnyCase) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<uint8_t>(c + ('a' - 'A'));
            if (want >= 'A' && want <= 'Z')
                want = static_cast<char>(want + ('a' - 'A'));
        }
        if (c != static_cast<uint8_t>(want))
            return false;
    }
    return true;
}

bool IsIccPayload(const uint8_t* payload, std::size_t size)
{
    // The 12 bytes compared include the string literal's closing zero, so the zero byte after the
    // name is checked too.
    return size >= kIccIdentifierSize && std::memcmp(payload, "ICC_PROFILE", kIccIdentifierSize) == 0;
}
