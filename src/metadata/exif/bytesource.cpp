// SPDX-License-Identifier: GPL-3.0-or-later
#include "exif/bytesource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "exif/endind.h"

std::size_t TFileSource::ReadFile(char* out, std::size_t count)
{
    const ssize_t got = ReadSome(fd_.Get(), out, count);
    if (got < 0)
        throw DecodeFailure(std::strerror(errno));
    return static_cast<std::size_t>(got);
}

std::size_t TFileSource::Read(char* out, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        if (at_ == end_) {
            // With an empty buffer and at least a buffer's worth still wanted, the file is read
            // straight into out: a request for 10000 bytes skips the copy.
            if (count - done >= sizeof buffer_) {
                const std::size_t got = ReadFile(out + done, count - done);
                if (got == 0)
                    break;
                done += got;
                // ReadFile may give fewer bytes than asked, so the loop runs again for the rest.
                continue;
            }
            at_ = 0;
            end_ = ReadFile(buffer_, sizeof buffer_);
            // An end of file with nothing buffered ends the request early, so done can be less
            // than count.
            if (end_ == 0)
                break;
        }
        const std::size_t n = std::min(count - done, end_ - at_);
        std::memcpy(out + done, buffer_ + at_, n);
        at_ += n;
        done += n;
    }
    return done;
}

std::size_t TMemorySource::Read(char* out, std::size_t count)
{
    // at_ never passes the size of bytes_, so the subtraction cannot wrap; at the end n is 0.
    const std::size_t n = std::min(count, bytes_.size() - at_);
    std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
    return n;
}
