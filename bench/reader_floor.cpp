// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of reading JPEG metadata: opens each file given, reads its
// segments (marker, length, payload) up to the start of scan and closes it,
// interpreting nothing. Prints the number of files and segments read, so
// the work cannot be left out.
//
// usage: reader_floor FILE...
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Segments read from one file, or -1 when it is no JPEG file.
int ReadSegments(const char* path, std::vector<char>& buffer)
{
    std::FILE* f = std::fopen(path, "rbe");
    if (!f)
        return -1;
    int segments = 0;
    int a = std::fgetc(f), b = std::fgetc(f);
    if (a == 0xFF && b == 0xD8) {
        for (;;) {
            int marker;
            do {
                marker = std::fgetc(f);
            } while (marker == 0xFF);
            const int hi = std::fgetc(f), lo = std::fgetc(f);
            if (marker == EOF || lo == EOF)
                break;
            const int size = hi * 256 + lo;
            if (size < 2)
                break;
            std::fread(buffer.data(), 1, static_cast<std::size_t>(size - 2), f);
            ++segments;
            if (marker == 0xDA || marker == 0xD9)
                break;
        }
    }
    std::fclose(f);
    return segments;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char> buffer(65536);
    long files = 0, segments = 0;
    for (int i = 1; i < argc; ++i) {
        const int n = ReadSegments(argv[i], buffer);
        if (n >= 0) {
            ++files;
            segments += n;
        }
    }
    std::printf("%ld files, %ld segments\n", files, segments);
    return 0;
}
