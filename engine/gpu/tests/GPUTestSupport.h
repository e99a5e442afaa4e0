#pragma once

#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "platform/foundation/files/Bundle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace gpu::test {

using Pixel = std::array<std::uint8_t, 4>;

// A render context of its own share group, current on the test's thread, with the program's resources.
class GPUTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        context = RenderContextManager::create();
        ASSERT_TRUE(context);
    }
    void TearDown() override { RenderContext::destroy(context); }

    std::vector<Pixel> read(Texture& texture)
    {
        std::vector<Pixel> pixels(std::size_t(texture.width()) * texture.height());
        texture.getPixels(*context, int(texture.width()), int(texture.height()), pixels.data());
        return pixels;
    }

    std::shared_ptr<RenderContext> context;
};

} // namespace gpu::test
