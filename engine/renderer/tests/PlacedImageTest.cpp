/*
 * Writes a one-pixel green PNG into a fresh temporary directory, loads it through the image
 * provider and draws it over a cleared one-pixel texture. The read-back pixel must be opaque
 * green, which the transparent clear colour could not give by itself.
 */
#include "engine/renderer/testing/RendererTestSupport.h"

#include "engine/shapes/AppleImageProvider.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

#include <cstdlib>
#include <filesystem>
#include "platform/foundation/testing/RemoveTree.h"

namespace fs = std::filesystem;

namespace renderer::test {

// A placed image file draws through the provider once the factory is up, with no other set-up.
TEST_F(TargetTest, PlacedImageFilesDrawOnceTheFactoryIsUp)
{
    std::string dir = (fs::temp_directory_path() / "renderer-image-XXXXXX").string();
    // mkdtemp replaces the X's in place, so dir names the real directory only after this call, and
    // the file path has to be built from it afterwards.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string path = (fs::path(dir) / "green.png").string();
    cg::writeImageFile(cg::Image::create(1, 1, cg::PixelFormat::RGBA8Premultiplied, {0, 255, 0, 255}), path,
                       cg::ImageType::PNG);
    const shapes::Image image = shapes::AppleImageProvider::createFromFile(path, "");

    std::shared_ptr<gpu::Texture> destination = context().createTexture(1, 1, nullptr);
    ASSERT_TRUE(destination);
    ASSERT_TRUE(context().bindBuffer(gpu::RenderContext::BufferName::Color, *destination, 0));
    context().setClearColor(0, 0, 0, 0);
    context().clear(gpu::RenderContext::BufferName::Color);
    // Pixel space (0..1, 0..1) onto the whole target.
    const auto& raster = dynamic_cast<const shapes::ImageProvider::RasterData&>(*image.provider());
    // The matrix takes x to 2x - 1 and y to 2y - 1, so 0 lands on -1 and 1 on 1.
    raster.draw(target(), geom::Affinity<float>{2, 0, 0, 2, -1, -1}, 1.0f);
    const auto pixels = read(*destination);
    context().unbindBuffer(gpu::RenderContext::BufferName::Color);
    gpu::Texture::destroy(destination);
    (void)ns::testing::removeTree(dir);

    EXPECT_EQ(pixels[0], (Pixel{0, 255, 0, 255}));
}

} // namespace renderer::test
