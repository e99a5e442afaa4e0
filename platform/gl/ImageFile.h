#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gles {

// Decoded 8-bit pixels, tightly packed, first row of the file first.
struct ImageData {
    int width = 0;
    int height = 0;
    int channels = 0;           // 1: luminance; 4: RGBA
    bool premultiplied = false; // colour multiplied by alpha
    std::vector<std::uint8_t> pixels;
};

// Decodes a PNG file. Grey images without transparency keep one channel; every other image becomes
// RGBA8, premultiplied when asked. Images with a side longer than `maxSide` are refused before their
// pixels are read. Empty on failure, with the reason in `error` when given.
std::optional<ImageData> decodePNGFile(const std::string& path, bool premultiply, int maxSide,
                                       std::string* error = nullptr);

} // namespace gles
