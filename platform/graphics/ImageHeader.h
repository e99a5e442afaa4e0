#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace cg {

// An image's width and height in pixels, as its file's header states them.
struct ImagePixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const ImagePixelSize&) const = default;
};

// The pixel size a JPEG (its first frame header), PNG (IHDR), TIFF (the first directory) or GIF (the logical
// screen) declares, read from the header alone: nothing is decoded or cached, and a JPEG is read only up to its
// frame header. Every length and offset is checked against the data; anything else, a zero side or a header
// cut short answers none.
[[nodiscard]] std::optional<ImagePixelSize> imagePixelSizeFromHeader(const std::uint8_t* bytes, std::size_t size);
// The same over a file, read piece by piece as the header asks; none when it cannot be opened.
[[nodiscard]] std::optional<ImagePixelSize> imagePixelSizeOfFile(const std::string& path);

} // namespace cg
