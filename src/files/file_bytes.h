// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "user_text.h"

// A file that cannot be read whole: the message names the file and the
// system's reason.
class FileReadError : public UserTextError {
public:
    using UserTextError::UserTextError;
};

// The whole file at path, read in one go from one open (non-blocking, so a
// named pipe cannot hang the caller). Throws FileReadError with the system's
// reason when the file cannot be opened or read ("Cannot open file "PATH".
// No such file or directory"), and when it holds more than maxBytes.
std::vector<uint8_t> ReadFileBytes(const std::string& path, uint64_t maxBytes = UINT64_MAX);
