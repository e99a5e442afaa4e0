/*
 * Saves a test's pixels as a PNG for a person to look at, and does nothing unless the environment
 * names a folder.
 */
#include "engine/renderer/testing/RendererTestSupport.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

#include <cstdlib>
#include <cstring>

namespace renderer::test {

void writeForInspection(const std::string& name, const std::uint8_t* rgba, int width, int height,
                        std::size_t bytesPerRow)
{
    const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
    if (!dir || !*dir) {
        return;
    }
    // Zero means tightly packed rows: a width of 10 gives 40 bytes.
    if (!bytesPerRow) {
        bytesPerRow = std::size_t(width) * 4;
    }
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Copies only the visible pixels of each row, which drops any padding the caller's stride
        // includes.
        std::memcpy(&pixels[std::size_t(y) * width * 4], rgba + y * bytesPerRow, std::size_t(width) * 4);
    }
    cg::Image image = cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied, std::move(pixels));
    cg::writeImageFile(image, std::string(dir) + "/" + name + ".png", cg::ImageType::PNG);
}

} // namespace renderer::test
