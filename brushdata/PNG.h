#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The brush library's own PNG decoder: a whole file in memory becomes one buffer of 32-bit pixels,
// blue, green, red, alpha in memory, rows 16-byte aligned.
namespace plume {

class PNG {
public:
    // Neither the inflated data nor the pixel buffer of one image may pass this; a larger header is
    // refused before anything is allocated.
    static constexpr std::uint64_t kMaxBufferBytes = 256ull << 20;

    PNG(const std::uint8_t* bytes, std::uint32_t count, bool premultiply);
    ~PNG();
    PNG(const PNG&) = delete;
    PNG& operator=(const PNG&) = delete;

    // The next chunk's data length (its type through `type`), or -1 at "IEND", a bad CRC or the end.
    std::int64_t NextChunk(std::uint32_t* type);
    bool ReadHeader();
    bool ReadImage();
    // Filtered bytes of the current pass, filter bytes included; more than kMaxBufferBytes when too big.
    std::uint64_t GetSubImageSizes();
    void WritePixel(std::uint32_t value, std::uint64_t x, std::uint64_t y);

    const std::uint8_t* buffer() const { return pixels_.get(); }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::uint64_t stride() const { return stride_; }

private:
    bool inflateChunk(const std::uint8_t* data, std::uint32_t length);
    // The steps of ReadImage: the chunks it reads besides the data, and the decoding of the inflated rows.
    [[nodiscard]] bool readPalette(const std::uint8_t* data, std::uint32_t n);
    [[nodiscard]] bool readGamma(const std::uint8_t* data, std::uint32_t n);
    [[nodiscard]] bool readTransparency(const std::uint8_t* data, std::uint32_t n);
    void decodePasses(std::uint8_t* inflated);
    void decodePass(std::uint8_t* data);
    void convertRow(const std::uint8_t* row, std::uint64_t y);

    const std::uint8_t* input_;
    std::uint64_t stride_ = 0;
    std::unique_ptr<std::uint8_t[]> pixels_;
    std::uint64_t position_ = 0;
    std::uint64_t size_;
    std::uint32_t colorKey_ = 0;
    std::uint32_t pass_ = 0;
    std::uint32_t width_ = 0, height_ = 0;
    std::uint8_t colorType_ = 0, depth_ = 0;
    std::uint64_t rowBytes_ = 0, rows_ = 0;
    std::uint32_t pixelBytes_ = 1;
    bool premultiply_;
    std::unique_ptr<std::uint32_t[]> palette_;
    std::unique_ptr<std::uint8_t[]> gamma_;

    // The inflate stream's state lives only during ReadImage.
    struct Inflate;
    std::unique_ptr<Inflate> inflate_;
};

} // namespace plume

extern "C" {
struct plume_png;
// Null when the bytes are not a PNG this decoder reads; the bytes must live until it returns.
plume_png* plume_png_init(const void* bytes, std::uint32_t count, bool premultiply);
const std::uint8_t* plume_png_buffer(const plume_png* png);
std::uint32_t plume_png_buffer_width(const plume_png* png);
std::uint32_t plume_png_buffer_height(const plume_png* png);
std::uint64_t plume_png_buffer_stride(const plume_png* png);
void plume_png_close(plume_png* png);
}
