// SPDX-License-Identifier: GPL-3.0-or-later
// The metadata reader on the bytes of a TIFF-structured file (a .tif or a
// camera raw file), then the info text and the full report.
#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzz::RunReader("fuzz.tif", data, size);
    return 0;
}
