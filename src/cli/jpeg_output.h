// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

// Writes the bytes taken from the file named input (whose stat is given) to
// out, as the commands that extract a JPEG do: never over the input itself
// (a typo, a link, /dev/stdout sent to it), a device or a pipe written where
// it is, a regular file (or a new name) through a hidden temporary file
// beside it and a rename, so that out is either as it was or complete.
// Prints the reason and returns 1 when nothing was written, 0 otherwise.
int WriteExtractedJpeg(const std::string& input, const struct stat& inputInfo, const std::string& out,
                       const std::vector<uint8_t>& bytes);

// The JPEG a camera embedded in the RAW file at path, as stored: the
// largest, or with smallest the smallest of at least 160 pixels on its long
// side (the largest when none is that long). False with the reason in why
// when the file cannot be opened or holds no usable JPEG; inputInfo is then
// unset.
bool ReadRawFileJpeg(const std::string& path, bool smallest, std::vector<uint8_t>& bytes, struct stat& inputInfo,
                     std::string& why);
