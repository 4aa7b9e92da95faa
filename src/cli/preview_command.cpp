// SPDX-License-Identifier: GPL-3.0-or-later
// sortiva-cli preview [--smallest] FILE OUT: writes the largest JPEG a camera
// embedded in the RAW file FILE (its full-size JPEG or preview) to OUT, as
// it is stored; with --smallest the smallest of at least 160 pixels.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "command.h"
#include "jpeg_output.h"
#include "terminal_text.h"

namespace {

int RunPreview(const CliArguments& args)
{
    if (args.Operands.size() != 2)
        return CommandUsage(kPreviewCommand,
                            args.Operands.size() < 2 ? "FILE and OUT are needed" : "only FILE and OUT are taken");
    const std::string& file = args.Operands[0];
    const std::string& out = args.Operands[1];
    std::vector<uint8_t> bytes;
    struct stat input {};
    std::string why;
    if (!ReadRawFileJpeg(file, args.Has("smallest"), bytes, input, why)) {
        PrintCliError(why);
        return 1;
    }
    return WriteExtractedJpeg(file, input, out, bytes);
}

constexpr CliOption kOptions[] = {{"smallest", CliOption::Takes::Nothing, ""}};

constexpr char kHelp[] = "The JPEG a camera embedded in its RAW file, as a file of its own.\n"
                         "\n"
                         "Finds the JPEG pictures inside FILE by its container (TIFF-based RAW files\n"
                         "such as .NEF, .CR2, .ARW, .DNG, .ORF, .RW2, .PEF; .CR3; .RAF), without\n"
                         "reading the RAW data, and writes the largest one's bytes unchanged to OUT,\n"
                         "through a temporary file beside it and a rename, so OUT is either complete\n"
                         "or as it was. Exit 1 when FILE holds no usable JPEG, OUT is FILE itself, or\n"
                         "OUT cannot be written.\n"
                         "\n"
                         "  --smallest  the smallest JPEG of at least 160 pixels on its long side\n"
                         "              instead (the largest when none is that long)";

}  // namespace

const CliCommand kPreviewCommand{"preview", "preview [--smallest] FILE OUT", kOptions, RunPreview, kHelp};
