// SPDX-License-Identifier: GPL-3.0-or-later
// Writes seeds for ./fuzz into a folder:
//   fuzz_seeds FOLDER PICTURE: the hostile JPEG files of the decoder tests,
//     for the recompression harness (PICTURE is the real picture to cut in
//     half);
//   fuzz_seeds --raw FOLDER: RAW files of every container laid out as the
//     cameras lay them out, with small real JPEGs inside, for the RAW walk.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../tests/common/raw_fixtures.h"
#include "../tests/imaging/malformed_jpegs.h"
#include "jpeg_encode.h"

namespace {

bool WriteSeed(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

std::string Jpeg(int width, int height, bool progressive)
{
    RgbImage image;
    image.Width = width;
    image.Height = height;
    image.Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0x80);
    const std::vector<uint8_t> bytes = EncodeJpeg(image, {50, progressive});
    return {bytes.begin(), bytes.end()};
}

int RawSeeds(const std::string& folder)
{
    using namespace raw_fixture;
    const std::string large = Jpeg(320, 200, false);
    const std::string preview = Jpeg(200, 160, true);
    const std::string small = Jpeg(160, 120, false);
    const std::string lossless("\xFF\xD8\xFF\xC3\x00\x0B\x08\x00\x10\x00\x10\x01\x01\x11\x00", 15);
    const std::pair<const char*, std::string> seeds[] = {
        {"nef", Nef(large, small, 6)},
        {"cr2", Cr2(large, small, lossless, 8)},
        {"dng", Dng(preview, lossless, 3)},
        {"orf", Orf(preview, 5)},
        {"rw2", Rw2(large)},
        {"cr3", Cr3(small, 160, 120, preview, 200, 160, large, 6)},
        {"raf", Raf(large)},
    };
    for (const auto& [name, bytes] : seeds)
        if (!WriteSeed(folder + "/built." + name, bytes))
            return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--raw")
        return RawSeeds(argv[2]);
    if (argc != 3) {
        std::fputs("usage: fuzz_seeds FOLDER PICTURE | fuzz_seeds --raw FOLDER\n", stderr);
        return 2;
    }
    int n = 0;
    for (const malformed_jpeg::Case& c : malformed_jpeg::RecompressionBombs(argv[2]))
        if (!WriteSeed(std::string(argv[1]) + "/bomb-" + std::to_string(++n) + ".jpg",
                       std::string(c.Bytes.begin(), c.Bytes.end())))
            return 1;
    return 0;
}
