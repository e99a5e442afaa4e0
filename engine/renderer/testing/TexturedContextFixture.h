#pragma once

#include "engine/renderer/textured/TexturedContext.h"
#include "engine/renderer/textured/TexturedSurface.h"
#include "engine/renderer/testing/RendererTestSupport.h"

#include <memory>
#include <utility>
#include <vector>

namespace renderer::test {

// A textured context over a cleared 100-pixel square surface of the main target.
class TexturedContextFixture : public TargetTest {
protected:
    // The drawing media a test needs, required before the context.
    virtual void requireMedia() {}

    void SetUp() override
    {
        // Before the factory, so it loads the media's programs; the media hand themselves in first.
        requireMedia();
        TexturedContext::require();
        TargetTest::SetUp();
        group = std::make_unique<TexturedContextGroup>();
        surface = TexturedSurface::Factory().create(target(), kSize, kSize, false);
        ASSERT_TRUE(surface);
        context().bindBuffer(gpu::RenderContext::BufferName::Color, *surface->colorBuffer(), 0);
        surface->clear(target(), false);
        textured = std::make_unique<TexturedContext>(*group);
        textured->setTarget(target(), *surface, kSize, kSize, true);
    }
    void TearDown() override
    {
        textured.reset();
        if (surface) {
            surface->destroy();
        }
        TargetTest::TearDown();
    }

    // Surface coordinates (y down) of the pixels whose alpha is set.
    std::vector<std::pair<int, int>> covered()
    {
        const auto pixels = read(*surface->colorBuffer());
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (pixels[std::size_t(kSize - 1 - y) * kSize + x][3] != 0) {
                    out.emplace_back(x, y);
                }
            }
        }
        return out;
    }
    static std::vector<std::pair<int, int>> boxPixels(int x0, int y0, int x1, int y1, bool outline)
    {
        std::vector<std::pair<int, int>> out;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (!outline || x == x0 || x == x1 || y == y0 || y == y1) {
                    out.emplace_back(x, y);
                }
            }
        }
        return out;
    }

    static constexpr int kSize = 100;
    std::unique_ptr<TexturedContextGroup> group;
    std::shared_ptr<TexturedSurface> surface;
    std::unique_ptr<TexturedContext> textured;
};

} // namespace renderer::test
