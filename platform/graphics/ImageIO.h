#pragma once

#include "platform/graphics/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cg {

enum class ImageType { PNG, JPEG, TIFF, GIF };

enum class TIFFCompression { None, LZW };

// Small: libpng's own compression. Fast: no row filter and zlib's quickest level, for a picture of flat areas
// written far more often than it is read (a page's rendition, written at every close); a larger file.
enum class PNGCompression { Small, Fast };

struct ImageWriteOptions {
    double jpegQuality = 0.9; // 0 (smallest) to 1 (best)
    TIFFCompression tiffCompression = TIFFCompression::None;
    PNGCompression pngCompression = PNGCompression::Small;
};

// One frame of an animated image, composed on the full canvas.
struct ImageFrame {
    Image image;
    double delay = 0; // seconds
};

// Recognises an image file by its first bytes; nullopt-like failure is a thrown ImageError.
ImageType detectImageType(const std::uint8_t* bytes, std::size_t size);

// Decodes the first image. PNG, JPEG, TIFF and GIF are read; layouts keep the file's colour model where it has
// one here (gray, RGB, CMYK) and anything with alpha becomes premultiplied RGBA. A JPEG's EXIF orientation becomes
// the image's orientation. Throws ImageError on anything that is not a complete, sane image.
Image decodeImage(const std::uint8_t* bytes, std::size_t size);
Image decodeImage(const std::vector<std::uint8_t>& bytes);
Image decodeImageFile(const std::string& path);

// Every frame of a GIF (one frame for the other types).
std::vector<ImageFrame> decodeImageFrames(const std::vector<std::uint8_t>& bytes);

// Encodes an image; GIF cannot be written. Throws ImageError.
std::vector<std::uint8_t> encodeImage(const Image& image, ImageType type, const ImageWriteOptions& options = {});
// Writes beside the target and renames over it, so a failure leaves no half-written file.
void writeImageFile(const Image& image, const std::string& path, ImageType type, const ImageWriteOptions& options = {});

// Files above this size are refused by the readers without being read.
constexpr std::uint64_t kMaxImageFileBytes = std::uint64_t(1) << 30;
std::vector<std::uint8_t> readFileBytes(const std::string& path);
void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace cg
