// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the hostile JPEG files of the decoder tests into a folder, as seeds
// for the recompression harness: fuzz_seeds FOLDER PICTURE (PICTURE is the
// real picture to cut in half).
#include <cstdio>
#include <fstream>
#include <string>

#include "../tests/imaging/malformed_jpegs.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: fuzz_seeds FOLDER PICTURE\n", stderr);
        return 2;
    }
    int n = 0;
    for (const malformed_jpeg::Case& c : malformed_jpeg::RecompressionBombs(argv[2])) {
        const std::string path = std::string(argv[1]) + "/bomb-" + std::to_string(++n) + ".jpg";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(c.Bytes.data()), static_cast<std::streamsize>(c.Bytes.size()));
        if (!out) {
            std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
