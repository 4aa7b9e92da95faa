// SPDX-License-Identifier: GPL-3.0-or-later
// The EXIF thumbnail extractor on any bytes: the search, the copy of the
// thumbnail's bytes, its decoding and its upright turn. None of them may
// read outside the bytes, and only the search may throw, with the stream's
// read error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "thumbnail.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    uint32_t length = 0;
    {
        MemoryByteStream stream(data, size);
        try {
            length = FindExifThumbnail(stream);
        } catch (const StreamReadError&) {
            length = 0;
        }
        // A thumbnail found leaves the stream at its start of image.
        if (length != 0) {
            const uint64_t at = stream.Position();
            if (at > size || size - at < 2 || data[at] != 0xFF || data[at + 1] != 0xD8)
                std::abort();
        }
    }
    {
        MemoryByteStream stream(data, size);
        std::vector<uint8_t> bytes;
        // The bytes copied are exactly the length found.
        if (ReadExifThumbnail(stream, bytes) && bytes.size() != length)
            std::abort();
    }
    {
        MemoryByteStream stream(data, size);
        RgbImage picture;
        if (LoadThumbnailFromStream(stream, picture) &&
            picture.Pixels.size() != static_cast<std::size_t>(picture.Width) * picture.Height * 3)
            std::abort();
        // The upright one, which reads IFD0's entries on the way, finds the
        // same thumbnail with its sides kept or swapped.
        MemoryByteStream again(data, size);
        RgbImage upright;
        const bool found = LoadUprightThumbnailFromStream(again, upright);
        if (found != !picture.Empty() || upright.Pixels.size() != picture.Pixels.size() ||
            (found && !(upright.Width == picture.Width || upright.Width == picture.Height)))
            std::abort();
    }
    return 0;
}
