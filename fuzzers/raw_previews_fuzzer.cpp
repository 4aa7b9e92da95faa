// SPDX-License-Identifier: GPL-3.0-or-later
// The walk of a camera RAW file's containers (TIFF directories, CR3 boxes, a
// RAF header) for its embedded JPEGs, then the bytes of the ones picked.
#include <cstddef>
#include <cstdint>

#include "bytestream.h"
#include "raw_previews.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    MemoryByteStream stream(data, size);
    const RawPreviews previews = FindRawPreviews(stream);
    for (const RawJpeg* jpeg : {previews.Largest(), previews.Smallest(), previews.Covering(200, 150)}) {
        if (jpeg != nullptr) {
            // Every JPEG listed lies in the data: reading it cannot fail.
            const auto bytes = ReadRawJpeg(stream, *jpeg);
            if (bytes.size() != jpeg->Length || bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
                __builtin_trap();
        }
    }
    for (const RawJpeg& jpeg : previews.Found)
        if (jpeg.Offset > size || jpeg.Length > size - jpeg.Offset)
            __builtin_trap();
    return 0;
}
