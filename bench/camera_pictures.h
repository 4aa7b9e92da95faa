// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "jpeg_decode.h"
#include "jpeg_encode.h"
#include "stretch.h"

// The folder a bench works in: the one given (made when missing), or a new
// one named after the bench under $TMPDIR or /tmp.
inline std::filesystem::path BenchWorkFolder(const char* given, const std::string& bench)
{
    if (given != nullptr) {
        std::filesystem::create_directories(given);
        return given;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (std::filesystem::path(tmp ? tmp : "/tmp") / (bench + "-XXXXXX")).string();
    return mkdtemp(pattern.data());
}

// 4000 x 3000 = 12 megapixels.
inline constexpr int kCameraLongSide = 4000;
inline constexpr int kCameraShortSide = 3000;

// Camera-like pictures: a corpus picture stretched to longSide x shortSide
// (12 megapixels unless given) with a little sensor noise, so that the JPEG
// data is as dense as a camera's. Named prefix0.jpg, prefix1.jpg, ...
inline std::vector<std::filesystem::path> MakeCameraPictures(const std::filesystem::path& dir, int count,
                                                             int longSide = kCameraLongSide,
                                                             int shortSide = kCameraShortSide,
                                                             const std::string& prefix = "picture")
{
    const char* bases[] = {"30-type_error.jpg", "35-empty.jpg", "87_OSError.jpg", "canon_hdr_NO.jpg",
                           "fujifilm-dx10.jpg"};
    std::vector<std::filesystem::path> pictures;
    uint32_t noise = 1;
    for (int i = 0; i < count; ++i) {
        const std::filesystem::path path = dir / (prefix + std::to_string(i) + ".jpg");
        pictures.push_back(path);
        if (std::filesystem::exists(path))
            continue;
        const RgbImage base = DecodeJpegFile((std::filesystem::path(SORTIVA_CORPUS_DIR) / bases[i % 5]).string());
        const bool portrait = base.Height > base.Width;
        RgbImage big = StretchPixels(base, portrait ? shortSide : longSide, portrait ? longSide : shortSide);
        for (uint8_t& v : big.Pixels) {
            noise = noise * 1664525u + 1013904223u;
            v = static_cast<uint8_t>(std::clamp(int(v) + int(noise >> 29) - 4, 0, 255));
        }
        std::FILE* out = std::fopen(path.c_str(), "wb");
        EncodeJpegToStream(big, {92, false}, out);
        std::fclose(out);
    }
    return pictures;
}
