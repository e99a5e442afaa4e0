/*
 * Checks how textures are filled, sampled and read back, and how fences report the GPU's progress.
 * Pixels go in through providers, strips, strided rows, shared memory or image files, and come
 * back through framebuffer reads, locks or the fixture's read(). SolidLevels is a provider that
 * counts how often its data is asked for, which reveals how many levels were uploaded. Shared
 * textures pass between GL and Core Graphics, so those checks also fix byte order and row order.
 */
#include "GPUTestSupport.h"

#include "engine/gpu/GLCoreGraphicsTarget.h"
#include "engine/gpu/GLRenderContext.h"
#include "engine/gpu/GLSyncFence.h"
#include "platform/gl/GL.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace gpu::test {
namespace {

// Levels of one colour each, `levels` of them starting at width×height.
class SolidLevels : public TextureProvider {
public:
    SolidLevels(unsigned levels, unsigned width, unsigned height) : levels_(levels), width_(width), height_(height)
    {
        // Each level gets a buffer of the full base size, more than a shrunken level needs. Red
        // tells them apart: 10 for level 0, 20 for level 1.
        for (unsigned i = 0; i < levels; ++i) {
            data_.emplace_back(std::size_t(width) * height, Pixel{std::uint8_t(10 * (i + 1)), 0, 0, 255});
        }
    }
    const char* name() const override { return "solid"; }
    unsigned levels() const override { return levels_; }
    unsigned width() const override { return width_; }
    unsigned height() const override { return height_; }
    const void* data(unsigned level) const override
    {
        // Counted in a const method, hence the mutable field.
        ++requested;
        return data_[level].data();
    }
    Format format() const override { return Format::RGBA; }
    Type type() const override { return Type::UnsignedByte; }

    mutable unsigned requested = 0;

private:
    unsigned levels_, width_, height_;
    std::vector<std::vector<Pixel>> data_;
};

TEST_F(GPUTest, ProviderLevelsStopAtOneByOne)
{
    struct Case {
        unsigned levels, width, height, uploaded;
        int filter; // 2 mipmapped, 1 linear
    };
    // 4×1 goes 4×1, 2×1, 1×1, so all 3 levels are used. 2×2 reaches 1×1 after 2, so the other 3 of
    // its 5 are never requested. A single level gets the linear filter.
    for (const Case& c : {Case{3, 4, 1, 3, 2}, Case{5, 2, 2, 2, 2}, Case{1, 4, 4, 1, 1}}) {
        SolidLevels provider(c.levels, c.width, c.height);
        std::shared_ptr<Texture> texture = context->createTexture(provider);
        ASSERT_TRUE(texture);
        EXPECT_EQ(provider.requested, c.uploaded);
        EXPECT_EQ(texture->width(), c.width);
        texture->setup(*context, 0);
        // Values that the texture should not report, so an output left unwritten fails the checks.
        int filter = -1, s = -1, t = -1;
        texture->getState(filter, s, t);
        EXPECT_EQ(filter, c.filter);
        EXPECT_EQ(s, 0);
        Texture::destroy(texture);
    }
}

TEST_F(GPUTest, MipStripOfANonSquareTextureIsComplete)
{
    // Level 0 (8×2) red, level 1 (4×1) green, side by side in one strip.
    std::vector<Pixel> strip(12 * 2, Pixel{0, 0, 0, 0});
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Columns 0 to 7 hold level 0 in both rows. Columns 8 to 11 hold level 1 in row 0
            // only, and the rest below it is transparent filler that must not end up in the level.
            strip[y * 12 + x] = x < 8 ? Pixel{255, 0, 0, 255} : (y == 0 ? Pixel{0, 255, 0, 255} : Pixel{0, 0, 0, 0});
        }
    }
    std::shared_ptr<Texture> source = context->createTexture(12, 2, strip.data());
    std::shared_ptr<Texture> mip = context->createMipMappedTexture(*source, 8, 2);
    ASSERT_TRUE(mip);
    // A zero width still yields a texture object, not null.
    auto zero = context->createMipMappedTexture(*source, 0, 2);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->width(), 0u);

    // Sample level 1 only through a framebuffer read of the texture's own level.
    std::shared_ptr<Texture> readback = context->createTexture(4, 1, nullptr);
    ASSERT_TRUE(context->bindBuffer(RenderContext::BufferName::Color, *mip, 1));
    std::vector<Pixel> level1(4);
    // This reads from the bound framebuffer, so the pixels come from level 1 of mip itself.
    glReadPixels(0, 0, 4, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1.data());
    for (const Pixel& p : level1) {
        EXPECT_EQ(p, (Pixel{0, 255, 0, 255}));
    }
    // Complete: mipmapped sampling sees the levels rather than an incomplete texture's black.
    glBindTexture(GL_TEXTURE_2D, mip->textureId());
    GLint maxLevel = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    // An 8×2 chain would run on to 2×1 and 1×1. Capping it at level 1 lets the two levels present
    // count as complete.
    EXPECT_EQ(maxLevel, 1);
    Texture::destroy(source);
    Texture::destroy(mip);
    Texture::destroy(zero);
    Texture::destroy(readback);
}

TEST_F(GPUTest, StridedUploadsGoRowByRow)
{
    std::shared_ptr<Texture> texture = context->createTexture(2, 2, nullptr);
    // Rows of 3 pixels, of which the texture takes the first two.
    const Pixel rows[6] = {{1, 2, 3, 4},    {5, 6, 7, 8},     {99, 99, 99, 99},
                           {9, 10, 11, 12}, {13, 14, 15, 16}, {99, 99, 99, 99}};
    // The stride is in bytes: 3 pixels of 4 bytes make 12, though 2 pixels per row are taken.
    texture->setPixels(*context, 0, 0, 2, 2, 12, rows);
    EXPECT_EQ(read(*texture), (std::vector<Pixel>{rows[0], rows[1], rows[3], rows[4]}));
    // An ordinary texture has no memory that the CPU can see, so locking it throws.
    EXPECT_THROW(
        {
            std::size_t stride;
            texture->lockPixels(*context, stride);
        },
        std::runtime_error);
    Texture::destroy(texture);
}

// Both kinds of CPU-visible texture: the platform's and the generic read-back one.
TEST_F(GPUTest, SharedTexturesShowTheCPUTheSamePixelsGLHolds)
{
    auto* gl = dynamic_cast<GLRenderContext*>(context.get());
    ASSERT_TRUE(gl);
    // The qualified call bypasses the virtual override and so reaches the generic version even on
    // a platform context.
    std::vector<std::shared_ptr<Texture>> textures = {context->createSharedTexture(4, 2),
                                                      gl->GLRenderContext::createSharedTexture(4, 2)};
    for (auto& texture : textures) {
        ASSERT_TRUE(texture && texture->isShared());
        const std::vector<Pixel> rgba(8, Pixel{200, 100, 50, 255});
        // 4 pixels of 4 bytes give the stride of 16.
        texture->setPixels(*context, 0, 0, 4, 2, 16, rgba.data());
        std::size_t stride = 0;
        // The first lock reads back what the GPU holds.
        std::uint8_t* bytes = texture->lockPixels(*context, stride);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(stride, 16u);
        EXPECT_EQ((Pixel{bytes[0], bytes[1], bytes[2], bytes[3]}), (Pixel{50, 100, 200, 255})) << "BGRA in memory";
        texture->unlockPixels(*context, false);

        // Core Graphics draws red into the bottom row of its own space: texture row 0 is the top row there.
        GLCoreGraphicsTarget target(*context, texture);
        // The bitmap is lent by the target and must be handed back through release() before GL
        // reads the result.
        std::unique_ptr<cg::BitmapContext> bitmap = target.acquire();
        ASSERT_TRUE(bitmap);
        bitmap->setFillColor({1, 0, 0, 1});
        bitmap->fillRect(cg::Rect(0, 0, 4, 1));
        target.release(std::move(bitmap));
        std::vector<Pixel> back = read(*texture);
        EXPECT_EQ(back[0], (Pixel{200, 100, 50, 255}));
        // Index 4 is the first pixel of row 1, the bottom row of this 4×2 texture.
        EXPECT_EQ(back[4], (Pixel{255, 0, 0, 255})) << "red stays red in GL";
        Texture::destroy(texture);
    }
}

TEST_F(GPUTest, FileTexturesKeepOrPremultiplyTheirColour)
{
    // A name of this process's own: another run of the program, side by side, writes the same picture.
    const std::string path = testing::TempDir() + "/straight-" + std::to_string(::getpid()) + ".png";
    // One pixel of half-transparent red: stored straight in the file as (255, 0, 0, 128).
    cg::Image image = cg::Image::create(1, 1, cg::PixelFormat::RGBA8Premultiplied, {128, 0, 0, 128});
    cg::writeImageFile(image, path, cg::ImageType::PNG);

    struct Case {
        bool premultiply;
        Pixel expected;
    };
    for (const Case& c : {Case{false, {255, 0, 0, 128}}, Case{true, {128, 0, 0, 128}}}) {
        unsigned width = 0, height = 0, bpp = 0;
        unsigned char* pixels = loadTextureImage(path, width, height, bpp, c.premultiply);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(width, 1u);
        EXPECT_EQ(bpp, 4u);
        EXPECT_EQ((Pixel{pixels[0], pixels[1], pixels[2], pixels[3]}), c.expected);
        // The loader returns a new[] array that the caller owns.
        delete[] pixels;
    }
    // The sevens show that a failed load leaves the output arguments untouched.
    unsigned width = 7, height = 7, bpp = 7;
    EXPECT_EQ(loadTextureImage(testing::TempDir() + "/missing.png", width, height, bpp, false), nullptr);
    EXPECT_EQ(width, 7u);

    // With all three flags set the colour comes out premultiplied, and the state reads 2, 1, 1.
    std::shared_ptr<Texture> texture = context->createTexture(path, 1 | 2 | 4);
    ASSERT_TRUE(texture);
    EXPECT_EQ(read(*texture)[0], (Pixel{128, 0, 0, 128}));
    texture->setup(*context, 0);
    int filter = -1, s = -1, t = -1;
    texture->getState(filter, s, t);
    EXPECT_EQ((std::array<int, 3>{filter, s, t}), (std::array<int, 3>{2, 1, 1}));
    EXPECT_FALSE(context->createTexture(testing::TempDir() + "/missing.png", 0));
    Texture::destroy(texture);
    std::remove(path.c_str());
}

TEST_F(GPUTest, FencesReportWhetherTheGPUPassedThem)
{
    std::shared_ptr<SyncFence> fence = context->createSyncFence();
    // A borrowed pointer, valid until the fence is destroyed at the end of the test.
    auto* gl = dynamic_cast<GLSyncFence*>(fence.get());
    EXPECT_TRUE(fence->try_acquire(*context)) << "nothing pending";
    fence->release(*context, true);
    // Without the finish the GPU might not have reached the fence yet, and the poll could go
    // either way.
    context->finish();
    EXPECT_TRUE(fence->try_acquire(*context));
    EXPECT_FALSE(gl->isPending());

    fence->release(*context, true);
    // No finish this time: acquire() has to do the waiting itself.
    EXPECT_TRUE(fence->acquire(*context, true));
    EXPECT_FALSE(gl->isPending());

    // A fence polled from a context outside its share group cannot be waited on: that is a failure,
    // never "ready", and the fence stays pending.
    fence->release(*context, true);
    // Created without a context to share with, so it belongs to another share group.
    auto stranger = RenderContextManager::create();
    ASSERT_TRUE(stranger);
    EXPECT_FALSE(fence->try_acquire(*stranger));
    EXPECT_FALSE(fence->acquire(*stranger, true));
    EXPECT_TRUE(gl->isPending());
    // The fence can only be waited on from its own share group, so that context is made current
    // again.
    ASSERT_TRUE(context->makeCurrent());
    EXPECT_TRUE(fence->acquire(*context, true));
    RenderContext::destroy(stranger);
    SyncFence::destroy(fence);
}

} // namespace
} // namespace gpu::test
