#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/targets/GPUTarget.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/shapes/AppleImageProvider.h"
#include "engine/shapes/AppleImageProviderDrawing.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include "platform/foundation/testing/RemoveTree.h"

using namespace shapes;
namespace fs = std::filesystem;
using Pixel = std::array<std::uint8_t, 4>;

namespace {

const renderer::GPUTarget* drawnOn = nullptr;
float drawnOpacity = 0;

void recordDraw(const AppleImageProvider&, renderer::GPUTarget& target, const geom::Affinity<float>&, float opacity)
{
    drawnOn = &target;
    drawnOpacity = opacity;
}

} // namespace

TEST(ImageGPU, DrawGoesToTheRegisteredDrawer)
{
    auto pixels = std::make_shared<const cg::Image>(cg::Image::create(2, 2, cg::PixelFormat::RGB8));
    const AppleImageProvider provider(pixels, "/nowhere.png", "");
    renderer::GPUTarget target(nullptr);
    drawnOn = nullptr; // a repeated run finds the last run's target here
    // A factory made by an earlier test of this program registered the real drawer.
    AppleImageProvider::setDrawer(nullptr);
    provider.draw(target, geom::Affinity<float>::identity(), 0.5f); // nothing registered: nothing happens
    EXPECT_EQ(drawnOn, nullptr);
    AppleImageProvider::setDrawer(&recordDraw);
    provider.draw(target, geom::Affinity<float>::identity(), 0.5f);
    AppleImageProvider::setDrawer(nullptr);
    EXPECT_EQ(drawnOn, &target);
    EXPECT_EQ(drawnOpacity, 0.5f);
}

// The drawing routine on the renderer's real target: the file's pixels land upright where the matrix puts
// pixel space.
TEST(ImageGPU, DrawsTheFileOnARealTarget)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    renderer::GPUTargetFactory factory;
    ASSERT_TRUE(factory.initialize());
    renderer::GPUTarget& target = factory.mainTarget();
    gpu::RenderContext& context = *target.renderContext();
    ASSERT_TRUE(context.makeCurrent());

    std::string dir = (fs::temp_directory_path() / "shapes-gpu-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string path = (fs::path(dir) / "two.png").string();
    // Top row red, bottom row blue, opaque.
    cg::writeImageFile(cg::Image::create(2, 2, cg::PixelFormat::RGBA8Premultiplied,
                                         {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255}),
                       path, cg::ImageType::PNG);
    const Image image = Image::createFromFile(path, "");
    const auto& provider = dynamic_cast<const AppleImageProvider&>(*image.provider());

    std::shared_ptr<gpu::Texture> destination = context.createTexture(2, 2, nullptr);
    ASSERT_TRUE(destination);
    // Pixel space (0..2, 0..2) onto the whole target.
    const geom::Affinity<float> toTarget{1, 0, 0, 1, -1, -1};
    struct Case {
        float opacity;
        Pixel red, blue;
    };
    for (const Case& c :
         {Case{1, {255, 0, 0, 255}, {0, 0, 255, 255}}, Case{0.5f, {128, 0, 0, 128}, {0, 0, 128, 128}}}) {
        SCOPED_TRACE(c.opacity);
        ASSERT_TRUE(context.bindBuffer(gpu::RenderContext::BufferName::Color, *destination, 0));
        context.setClearColor(0, 0, 0, 0);
        context.clear(gpu::RenderContext::BufferName::Color);
        drawAppleImageProvider(provider, target, toTarget, c.opacity);
        std::array<Pixel, 4> read{};
        destination->getPixels(context, 2, 2, read.data());
        context.unbindBuffer(gpu::RenderContext::BufferName::Color);
        // Rows come back from the bottom up: the picture stands upright, its top row at the top.
        for (int i = 0; i < 2; ++i) {
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(read[i][k], c.blue[k], 1) << "bottom row, pixel " << i;
                EXPECT_NEAR(read[2 + i][k], c.red[k], 1) << "top row, pixel " << i;
            }
        }
    }
    gpu::Texture::destroy(destination);
    (void)ns::testing::removeTree(dir);
}
