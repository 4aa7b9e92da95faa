// SPDX-License-Identifier: GPL-3.0-or-later
// sortiva-cli thumbnail FILE OUT: writes the JPEG thumbnail embedded in the
// EXIF block of FILE (of a RAW file: its small embedded JPEG) to OUT, byte
// for byte; exit 1 when FILE has none.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "jpeg_output.h"
#include "raw_previews.h"
#include "terminal_text.h"
#include "thumbnail.h"

namespace {

int Fail(const std::string& message)
{
    PrintCliError(message);
    return 1;
}

int RunThumbnail(const CliArguments& args)
{
    if (args.Operands.size() != 2)
        return CommandUsage(kThumbnailCommand,
                            args.Operands.size() < 2 ? "FILE and OUT are needed" : "only FILE and OUT are taken");
    const std::string& file = args.Operands[0];
    const std::string& out = args.Operands[1];

    std::vector<uint8_t> bytes;
    struct stat input {};
    // A RAW file's small embedded JPEG; without one, its EXIF thumbnail as
    // for any file.
    std::string why;
    if (IsRawFileName(file) && ReadRawFileJpeg(file, true, bytes, input, why))
        return WriteExtractedJpeg(file, input, out, bytes);
    try {
        FileByteStream stream(file);
        if (::stat(file.c_str(), &input) != 0 || !ReadExifThumbnail(stream, bytes))
            return Fail(file + " has no EXIF thumbnail");
    } catch (const FileOpenError& e) {
        return Fail(e.what());
    }

    return WriteExtractedJpeg(file, input, out, bytes);
}

constexpr char kHelp[] = "The JPEG thumbnail embedded in a file's EXIF data, as a file of its own.\n"
                         "\n"
                         "Writes the thumbnail's bytes unchanged to OUT, through a temporary file\n"
                         "beside it and a rename, so OUT is either complete or as it was. Exit 1 when\n"
                         "FILE has no EXIF thumbnail, OUT is FILE itself, or OUT cannot be written.\n"
                         "\n"
                         "Of a camera RAW file (.NEF, .CR2, .CR3, .ARW, .DNG, ...) it writes the\n"
                         "smallest embedded JPEG of at least 160 pixels on its long side, as\n"
                         "\"preview --smallest\" does.";

}  // namespace

const CliCommand kThumbnailCommand{"thumbnail", "thumbnail FILE OUT", {}, RunThumbnail, kHelp};
