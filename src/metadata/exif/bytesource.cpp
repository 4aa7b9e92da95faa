#include "exif/bytesource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "exif/endind.h"

TFileSource::TFileSource(const std::string& path)
{
    // "e": close on exec, so no child process inherits the descriptor.
    file_ = std::fopen(path.c_str(), "rbe");
    if (!file_)
        throw DecodeFailure(std::strerror(errno));
}

TFileSource::~TFileSource()
{
    std::fclose(file_);
}

std::size_t TFileSource::Read(char* out, std::size_t count)
{
    const std::size_t got = std::fread(out, 1, count, file_);
    if (got < count && std::ferror(file_))
        throw DecodeFailure(std::strerror(errno));
    return got;
}

std::size_t TMemorySource::Read(char* out, std::size_t count)
{
    const std::size_t n = std::min(count, bytes_.size() - at_);
    std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
    return n;
}
