#pragma once

#include "engine/brushengine/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace BrushEngine {

class ImageRef;

// A block of pixels shared by counted references. Four-channel pixels are kept in the byte order the brush
// library gives them (it fills blue, green, red, alpha); nothing here reads the channels apart, so the
// bytes are carried as they are.
class Image {
public:
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 4;
    std::unique_ptr<std::uint8_t[]> pixels; // rows of width × channels bytes, row 0 first
    std::int32_t references = 0;

    // width × height × channels; throws std::bad_alloc when the product does not fit in memory's sizes.
    std::size_t ByteCount() const { return ByteCount(width, height, channels); }
    static std::size_t ByteCount(std::uint32_t width, std::uint32_t height, std::uint32_t channels);

    void ResizeImage(std::uint32_t newWidth, std::uint32_t newHeight, std::uint32_t newChannels);
    void InitConstantColor32(std::uint32_t newWidth, std::uint32_t newHeight, ColorRGBA8 color);
    std::unique_ptr<Image> Clone() const;
    ImageRef CloneDeep() const;
    bool ConvertLuminance8toRGBA32();
    ImageRef PadYClear(std::uint32_t newHeight) const;
    ImageRef ResampleBilinearYOnly(std::uint32_t newHeight) const;
    ImageRef ResampleBilinear(std::uint32_t newWidth, std::uint32_t newHeight) const;
    static ImageRef MakeNoise(int size, bool rgba, std::uint32_t seed);
};

// A counted reference to an Image. A new reference holds a new empty image; an empty reference (no image
// at all) is valid too and means there is no image.
class ImageRef {
public:
    ImageRef();
    // Takes the first reference to a new image.
    explicit ImageRef(std::unique_ptr<Image> image);
    // Takes one more reference to an image already shared, or none for nullptr.
    static ImageRef Share(Image* image);
    ImageRef(const ImageRef& other);
    ImageRef(ImageRef&& other) noexcept;
    ImageRef& operator=(const ImageRef& other);
    ImageRef& operator=(ImageRef&& other) noexcept;
    ~ImageRef();

    void SetInvalid();

    Image* get() const { return m_image; }
    Image* operator->() const { return m_image; }
    Image& operator*() const { return *m_image; }
    bool empty() const { return m_image == nullptr; }

private:
    struct EmptyTag {};
    explicit ImageRef(EmptyTag) {}

    Image* m_image = nullptr;
};

} // namespace BrushEngine
