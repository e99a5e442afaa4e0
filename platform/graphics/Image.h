#pragma once

#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace cg {

// Byte layouts of a pixel, named in memory order. Colour with alpha is always premultiplied.
enum class PixelFormat : std::uint8_t {
    Gray8,              // one byte, 0 black
    RGB8,               // R, G, B, no alpha
    CMYK8,              // C, M, Y, K, no alpha (0 = no ink)
    RGBA8Premultiplied, // R, G, B, A
    BGRA8Premultiplied, // B, G, R, A: cairo's ARGB32 on a little-endian machine
};

int bytesPerPixel(PixelFormat format);
bool hasAlpha(PixelFormat format);

// The values of the platform's image orientation.
enum class ImageOrientation : std::uint8_t {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

// How views draw an image: as it is, or (template) as a mask filled with the view's tint; automatic leaves it
// to the view.
enum class ImageRenderingMode : std::uint8_t { Automatic = 0, AlwaysOriginal = 1, AlwaysTemplate = 2 };

// How a resizable image fills the parts between its caps.
enum class ImageResizingMode : std::uint8_t { Tile = 0, Stretch = 1 };

// Raised by image readers, writers and conversions.
class ImageError : public std::runtime_error {
public:
    enum class Kind { BadData, Unsupported, IO };
    ImageError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Largest image the readers and constructors accept: 2^16 pixels a side and 2^28 pixels in all.
constexpr std::uint32_t kMaxImageSide = 65536;
constexpr std::uint64_t kMaxImagePixels = std::uint64_t(1) << 28;
// Throws ImageError (BadData) when width x height is empty or beyond the limits above.
void checkImageDimensions(std::uint64_t width, std::uint64_t height);

// A pixel buffer with a point size: pixels / scale, turned by the orientation.
// Copies share the pixels; mutableData() copies them first when they are shared.
class Image {
public:
    Image() = default;

    // Zero-filled pixels (transparent black, or black without alpha).
    static Image create(int width, int height, PixelFormat format);
    // Takes the given rows; bytesPerRow 0 means tightly packed.
    static Image create(int width, int height, PixelFormat format, std::vector<std::uint8_t> pixels,
                        std::size_t bytesPerRow = 0);

    bool isNull() const { return !pixels_; }
    explicit operator bool() const { return !isNull(); }

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    std::size_t bytesPerRow() const { return bytesPerRow_; }
    const std::uint8_t* data() const { return pixels_ ? pixels_->data() : nullptr; }
    std::uint8_t* mutableData();
    std::size_t byteCount() const { return pixels_ ? pixels_->size() : 0; }
    const std::uint8_t* row(int y) const { return data() + std::size_t(y) * bytesPerRow_; }

    double scale() const { return scale_; }
    ImageOrientation orientation() const { return orientation_; }
    // Point size: pixel size / scale, width and height swapped for the quarter-turned orientations.
    Size size() const;
    // Same pixels with another scale and orientation.
    Image withScale(double scale, ImageOrientation orientation) const;

    // The same picture in another layout (premultiplication, channel order, colour model).
    Image converted(PixelFormat format) const;

    // Carried with the pixels, as the platform's image object carries them.
    ImageRenderingMode renderingMode() const { return renderingMode_; }
    Image imageWithRenderingMode(ImageRenderingMode mode) const;
    // A resizable image keeps its caps (in points) at their size when drawn larger: corners as they are,
    // edges along their side, the centre both ways, tiled or stretched.
    bool isResizable() const { return resizable_; }
    const EdgeInsets& capInsets() const { return capInsets_; }
    ImageResizingMode resizingMode() const { return resizingMode_; }
    Image resizableImageWithCapInsets(const EdgeInsets& insets, ImageResizingMode mode = ImageResizingMode::Tile) const;

private:
    std::shared_ptr<std::vector<std::uint8_t>> pixels_;
    int width_ = 0;
    int height_ = 0;
    std::size_t bytesPerRow_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8Premultiplied;
    double scale_ = 1.0;
    ImageOrientation orientation_ = ImageOrientation::Up;
    ImageRenderingMode renderingMode_ = ImageRenderingMode::Automatic;
    bool resizable_ = false;
    ImageResizingMode resizingMode_ = ImageResizingMode::Tile;
    EdgeInsets capInsets_;
};

} // namespace cg
