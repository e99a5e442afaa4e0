/*
 * Gives GPU tests a fixture with its own factory, so tests share no targets. Set-up points the
 * main bundle at the source tree's resources, initialises the factory and makes its main context
 * current; tear-down makes it current again before destroying the factory.
 */
#pragma once

#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "platform/foundation/files/Bundle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace renderer::test {

using Pixel = std::array<std::uint8_t, 4>;

inline void useProgramResources()
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
}

// With PELLOC_TEST_PNG_DIR set, writes RGBA rows (first row at the top of the picture) as <dir>/<name>.png.
void writeForInspection(const std::string& name, const std::uint8_t* rgba, int width, int height,
                        std::size_t bytesPerRow = 0);

// A factory of its own, initialised, with the main-thread target's context current.
class TargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The resource path is set before the factory initialises, so anything it loads from the
        // bundle is found.
        useProgramResources();
        factory = std::make_unique<GPUTargetFactory>();
        ASSERT_TRUE(factory->initialize());
        ASSERT_TRUE(target().renderContext()->makeCurrent());
    }
    void TearDown() override
    {
        // GoogleTest runs this even after a failed assertion in SetUp, so the factory or its
        // context may be missing.
        if (factory && target().renderContext()) {
            target().renderContext()->makeCurrent();
        }
        factory.reset();
    }

    GPUTarget& target() { return factory->mainTarget(); }
    gpu::RenderContext& context() { return *target().renderContext(); }

    std::vector<Pixel> read(gpu::Texture& texture)
    {
        // Pixel (x, row) is at row * width + x, and row 0 is the bottom one.
        std::vector<Pixel> pixels(std::size_t(texture.width()) * texture.height());
        texture.getPixels(context(), int(texture.width()), int(texture.height()), pixels.data());
        return pixels;
    }

    std::unique_ptr<GPUTargetFactory> factory;
};

} // namespace renderer::test
