// sortiva-cli thumbnail FILE OUT: writes the JPEG thumbnail embedded in the
// EXIF block of FILE to OUT, byte for byte; exit 1 when FILE has none.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "thumbnail.h"

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "sortiva-cli: %s\n", message.c_str());
    return 1;
}

std::string SystemReason(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

int RunThumbnail(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return CliUsage();
    const std::string& file = args[0];
    const std::string& out = args[1];

    std::vector<uint8_t> bytes;
    try {
        FileByteStream stream(file);
        if (!ReadExifThumbnail(stream, bytes))
            return Fail(file + " has no EXIF thumbnail");
    } catch (const FileOpenError& e) {
        return Fail(e.what());
    }

    // OUT is written in place (it may be a device such as /dev/stdout); it is
    // only created once there is something to write.
    std::FILE* stream = std::fopen(out.c_str(), "wb");
    if (!stream)
        return Fail("Cannot create file \"" + out + "\". " + SystemReason(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    int error = written ? 0 : errno;
    if (std::fclose(stream) != 0 && error == 0)
        error = errno;
    if (!written || error != 0)
        return Fail("Cannot write file \"" + out + "\". " + SystemReason(error != 0 ? error : EIO));
    return 0;
}

constexpr char kHelp[] =
    "The JPEG thumbnail embedded in a file's EXIF data, as a file of its own.\n"
    "\n"
    "Writes the thumbnail's bytes unchanged to OUT. Exit 1 when FILE has no\n"
    "EXIF thumbnail or OUT cannot be written.";

const bool registered = RegisterCliCommand({"thumbnail", "thumbnail FILE OUT", RunThumbnail, kHelp});

} // namespace
