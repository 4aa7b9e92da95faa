// SPDX-License-Identifier: GPL-3.0-or-later
// The metadata reader on the bytes of a JPEG file: the segment walk, the EXIF
// directories, maker notes, IPTC and the comment, then the info text and the
// full report.
#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzz::RunReader("fuzz.jpg", data, size);
    return 0;
}
