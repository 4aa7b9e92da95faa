// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpeg_segments.h"

#include <cstring>

JpegSegmentWalker::JpegSegmentWalker(ByteStream& stream, JpegWalkRules rules) : stream_(stream), rules_(rules) {}

std::optional<uint8_t> JpegSegmentWalker::ReadByte()
{
    uint8_t byte = 0;
    if (stream_.ReadUpTo(&byte, 1) != 1)
        return std::nullopt;
    return byte;
}

std::optional<JpegSegment> JpegSegmentWalker::Finish(WalkEnd why)
{
    ended_ = why;
    return std::nullopt;
}

std::optional<uint8_t> JpegSegmentWalker::ReadMarkerCode()
{
    switch (rules_.Prefix) {
    case MarkerPrefix::Lenient:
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
    case MarkerPrefix::Resync: break;
    }
    std::optional<uint8_t> b = ReadByte();
    for (;;) {
        if (!b)
            return std::nullopt;
        if (*b != 0xFF) {
            b = ReadByte();  // a stray byte
            continue;
        }
        const std::optional<uint8_t> code = ReadByte();
        if (code && *code == 0xFF) {
            b = code;  // a fill byte; the next 0xFF may start the marker
            continue;
        }
        return code;
    }
}

std::optional<JpegSegment> JpegSegmentWalker::Next()
{
    if (ended_ != WalkEnd::Walking)
        return std::nullopt;
    if (!started_) {
        started_ = true;
        stream_.Seek(0);
        stream_.AllowReadAhead(2);
        uint8_t soi[2] = {};
        if (stream_.ReadUpTo(soi, 2) != 2 || soi[0] != 0xFF || soi[1] != MarkerStartOfImage)
            return Finish(WalkEnd::NoStartOfImage);
        next_ = 2;
    }
    if (endAfterThis_)
        return Finish(endAfter_);
    stream_.Seek(next_);
    for (;;) {
        // A marker and its length are read in one go where the stream may
        // fetch ahead.
        stream_.AllowReadAhead(stream_.Position() + 4);
        const std::optional<uint8_t> code = ReadMarkerCode();
        if (!code)
            return Finish(ended_ == WalkEnd::StrayByte ? WalkEnd::StrayByte : WalkEnd::EndOfData);
        const bool standard = rules_.Lengths == MarkerLengths::Standard;
        if (*code == MarkerEndOfImage && rules_.Lengths != MarkerLengths::EveryMarker)
            return Finish(WalkEnd::EndOfImage);
        if (standard && *code == MarkerStartOfScan)
            return Finish(WalkEnd::StartOfScan);
        if (standard && (*code == 0x01 || (*code >= 0xD0 && *code <= 0xD7)))
            continue;  // no length

        JpegSegment segment;
        segment.Marker = *code;
        segment.LengthAt = stream_.Position();
        uint8_t length[2] = {};
        if (stream_.ReadUpTo(length, 2) != 2)
            return Finish(WalkEnd::EndOfData);
        const unsigned value = length[0] * 256u + length[1];
        if (value < 2)
            return Finish(WalkEnd::LengthTooShort);
        segment.Length = static_cast<uint16_t>(value);
        if (rules_.CutShort == CutShortSegments::EndWalk && segment.End() > stream_.Size())
            return Finish(WalkEnd::SegmentCutShort);
        next_ = segment.End();
        if (*code == MarkerStartOfScan || *code == MarkerEndOfImage) {
            if (rules_.Lengths == MarkerLengths::AllButEndOfImage)
                return Finish(WalkEnd::StartOfScan);
            endAfterThis_ = true;  // EveryMarker: delivered, then the end
            endAfter_ = *code == MarkerStartOfScan ? WalkEnd::StartOfScan : WalkEnd::EndOfImage;
        }
        return segment;
    }
}

bool IsExifPayload(const uint8_t* payload, std::size_t size, ExifIdentifier rule)
{
    if (size < ExifIdentifierSize || payload[4] != 0 || payload[5] != 0)
        return false;
    constexpr char Exif[] = "Exif";
    for (int i = 0; i < 4; ++i) {
        uint8_t c = payload[i];
        char want = Exif[i];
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
    return size >= IccIdentifierSize && std::memcmp(payload, "ICC_PROFILE", IccIdentifierSize) == 0;
}
