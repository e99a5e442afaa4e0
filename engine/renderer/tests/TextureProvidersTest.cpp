/*
 * Checks what the texture providers report about their pixels and how the mipmap provider derives
 * smaller levels from a source. Expected levels are worked out by hand or by a plain loop and
 * compared byte by byte, so block choice and rounding both matter. The last test uploads a whole
 * chain to a GL texture and reads each level back through a framebuffer, which ties the provider's
 * bytes to what the texture holds.
 */
#include "engine/renderer/textures/EmptyTextureProvider.h"
#include "engine/renderer/textures/MemoryTextureProvider.h"
#include "engine/renderer/textures/MipMapTextureProvider.h"
#include "engine/renderer/testing/RendererTestSupport.h"
#include "platform/gl/GL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace renderer::test {
namespace {

using Format = gpu::TextureProvider::Format;
using Type = gpu::TextureProvider::Type;

// Tightly packed RGBA bytes of a size.
class RGBASource : public gpu::TextureProvider {
public:
    // The caller must supply width * height * 4 bytes; the constructor does not check this.
    RGBASource(unsigned width, unsigned height, std::vector<std::uint8_t> bytes)
        : width_(width), height_(height), bytes_(std::move(bytes))
    {
    }
    const char* name() const override { return "rgba"; }
    unsigned levels() const override { return 1; }
    unsigned width() const override { return width_; }
    unsigned height() const override { return height_; }
    // The level is ignored, so each one gives the same base pixels. Reduced levels must come from
    // the provider wrapped around this one.
    const void* data(unsigned) const override { return bytes_.data(); }
    Format format() const override { return Format::RGBA; }
    Type type() const override { return Type::UnsignedByte; }

private:
    unsigned width_, height_;
    std::vector<std::uint8_t> bytes_;
};

// Copies count bytes so that they can be compared by value and outlast later calls to the
// provider. The caller has to know that count bytes are readable.
std::vector<std::uint8_t> bytesOf(const void* data, std::size_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(p, p + count);
}

TEST(TextureProvidersTest, MemoryAndEmptyProvidersDescribeTheirPixels)
{
    // Eight bytes fill both images exactly: 2 x 1 pixels of 4 bytes and 4 x 2 pixels of 1 byte.
    const std::uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const MemoryTextureProvider bgra = MemoryTextureProvider::BGRA8("paper", 2, 1, pixels);
    const MemoryTextureProvider gray = MemoryTextureProvider::LUMINANCE8("grain", 4, 2, pixels);
    const EmptyTextureProvider empty;
    struct Row {
        const gpu::TextureProvider& provider;
        const char* name;
        unsigned width, height;
        Format format;
        const void* level0;
        // Level 3 is asked for although there is a single level: the memory providers answer with
        // the base pixels again and the empty one with null.
        const void* level3;
    };
    for (const Row& r : {Row{bgra, "paper", 2, 1, Format::BGRA, pixels, pixels},
                         Row{gray, "grain", 4, 2, Format::Luminance, pixels, pixels},
                         Row{empty, "", 0, 0, Format::RGBA, nullptr, nullptr}}) {
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(r.provider.name(), r.name);
        EXPECT_EQ(r.provider.levels(), 1u);
        EXPECT_EQ(r.provider.width(), r.width);
        EXPECT_EQ(r.provider.height(), r.height);
        EXPECT_EQ(r.provider.format(), r.format);
        // Pins the numeric values of the enumerators, 2, 3 and 4, so that reordering the enum is
        // noticed.
        EXPECT_EQ(int(r.provider.format()), r.format == Format::BGRA ? 3 : r.format == Format::Luminance ? 4 : 2);
        EXPECT_EQ(r.provider.type(), Type::UnsignedByte);
        EXPECT_EQ(r.provider.data(0), r.level0);
        EXPECT_EQ(r.provider.data(3), r.level3);
    }
}

TEST(TextureProvidersTest, MipMapLevelsAreTruncatedMeans)
{
    // A 4×4 source whose bytes differ per pixel and channel, so a wrong block or rounding shows.
    std::vector<std::uint8_t> bytes(4 * 4 * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Since 251 is prime and there are only 64 steps, no value repeats. Index 0 gives 11,
        // index 6 gives 233 and index 7 wraps from 270 to 19.
        bytes[i] = std::uint8_t((i * 37 + 11) % 251);
    }
    const RGBASource source(4, 4, bytes);
    const MipMapTextureProvider mip(source);
    // A chain over power-of-two sizes reports the largest 32-bit signed integer as its count, so
    // levels past 1×1 may also be asked for.
    EXPECT_EQ(mip.levels(), 2147483647u);
    EXPECT_STREQ(mip.name(), "rgba");
    EXPECT_EQ(mip.format(), Format::RGBA);
    // Level 0 is the source's own pointer, not a copy.
    EXPECT_EQ(mip.data(0), source.data(0));

    auto at = [&](unsigned x, unsigned y, unsigned k) { return unsigned(bytes[(y * 4 + x) * 4 + k]); };
    std::vector<std::uint8_t> level1(2 * 2 * 4);
    for (unsigned y = 0; y < 2; ++y) {
        for (unsigned x = 0; x < 2; ++x) {
            for (unsigned k = 0; k < 4; ++k) {
                // The four values are summed before the one division, which drops the remainder.
                // For x = y = 0 and k = 1 that is 48 + 196 + 138 + 35 = 417, giving 104.
                level1[(y * 2 + x) * 4 + k] = std::uint8_t((at(2 * x, 2 * y, k) + at(2 * x + 1, 2 * y, k) +
                                                            at(2 * x, 2 * y + 1, k) + at(2 * x + 1, 2 * y + 1, k)) /
                                                           4);
            }
        }
    }
    std::vector<std::uint8_t> level2(4);
    for (unsigned k = 0; k < 4; ++k) {
        // Built from the already truncated level 1, not from the 16 source pixels, because
        // averaging those directly could round differently.
        level2[k] = std::uint8_t((unsigned(level1[k]) + level1[4 + k] + level1[8 + k] + level1[12 + k]) / 4);
    }

    EXPECT_EQ(bytesOf(mip.data(1), 16), level1);
    EXPECT_EQ(bytesOf(mip.data(2), 4), level2);
    // Going back down recomputes from the source rather than reading the reduced buffer.
    EXPECT_EQ(bytesOf(mip.data(1), 16), level1);
    EXPECT_EQ(bytesOf(mip.data(2), 4), level2);
    // Beyond 1×1 the pixel is carried on.
    EXPECT_EQ(bytesOf(mip.data(3), 4), level2);
}

TEST(TextureProvidersTest, MipMapReducesRowsAndColumnsPairwiseAndOnlyPowersOfTwo)
{
    const RGBASource row(4, 1, {10, 20, 30, 40, 11, 21, 31, 41, 0, 255, 1, 3, 255, 0, 2, 4});
    const MipMapTextureProvider mip(row);
    // Pixels are averaged in pairs per channel: (10 + 11) / 2 gives 10 and (0 + 255) / 2 gives
    // 127. The next level halves again, (10 + 127) / 2 giving 68.
    EXPECT_EQ(bytesOf(mip.data(1), 8), (std::vector<std::uint8_t>{10, 20, 30, 40, 127, 127, 1, 3}));
    EXPECT_EQ(bytesOf(mip.data(2), 4), (std::vector<std::uint8_t>{68, 73, 15, 21}));

    std::vector<std::uint8_t> gray = {9, 10, 200, 101};
    std::uint8_t column[2];
    // A one-pixel-wide column is averaged in vertical pairs: (9 + 10) / 2 gives 9 and (200 + 101)
    // / 2 gives 150.
    MipMapTextureProvider::downsample2x2(gray.data(), 1, 4, column, 1);
    EXPECT_EQ(column[0], 9);
    EXPECT_EQ(column[1], 150);

    // One side of 6 or 0 is enough to leave a single level. The sides may differ, though: 8 x 2
    // still gets a chain.
    for (auto [w, h, levels] : {std::tuple{6u, 4u, 1u}, std::tuple{4u, 6u, 1u}, std::tuple{0u, 4u, 1u},
                                std::tuple{8u, 2u, 2147483647u}, std::tuple{1u, 1u, 2147483647u}}) {
        const RGBASource source(w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4));
        EXPECT_EQ(MipMapTextureProvider(source).levels(), levels) << w << "x" << h;
    }
    struct Bpp {
        Format format;
        unsigned bytes;
    };
    for (const Bpp& b : {Bpp{Format::Alpha, 1}, Bpp{Format::RGB, 3}, Bpp{Format::RGBA, 4}, Bpp{Format::BGRA, 4},
                         Bpp{Format::Luminance, 1}, Bpp{Format::LuminanceAlpha, 2}, Bpp{Format(9), 0}}) {
        EXPECT_EQ(MipMapTextureProvider::bytesPerPixel(b.format), b.bytes);
    }
}

using MipMapTextureTest = TargetTest;

TEST_F(MipMapTextureTest, TextureLevelsReadBackTheProvidersBytes)
{
    std::vector<std::uint8_t> bytes(64 * 64 * 4);
    for (unsigned y = 0; y < 64; ++y) {
        for (unsigned x = 0; x < 64; ++x) {
            std::uint8_t* p = &bytes[(y * 64 + x) * 4];
            // The largest values are 63 * 4 = 252 and 63 * 3 = 189, so no channel wraps. The
            // constant alpha stays 255 through all the averaging.
            p[0] = std::uint8_t(x * 4);
            p[1] = std::uint8_t(y * 4);
            p[2] = std::uint8_t((x ^ y) * 3);
            p[3] = 255;
        }
    }
    const RGBASource source(64, 64, bytes);
    const MipMapTextureProvider mip(source);
    std::shared_ptr<gpu::Texture> texture = context().createTexture(mip);
    ASSERT_TRUE(texture);

    // The framebuffer bound on entry is remembered and bound again before the temporary one is
    // deleted, so later code finds the binding it had.
    GLint savedFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFramebuffer);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Runs from level 0 at 64 pixels to level 6 at 1 pixel; halving 1 gives 0 and ends the loop.
    for (unsigned level = 0, size = 64; size >= 1; ++level, size /= 2) {
        SCOPED_TRACE(level);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->textureId(), GLint(level));
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        std::vector<std::uint8_t> read(std::size_t(size) * size * 4);
        // Rows are then written without padding, which the tightly sized vector and the comparison
        // both need.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GLsizei(size), GLsizei(size), GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        EXPECT_EQ(read, bytesOf(mip.data(level), read.size()));
        if (level == 3) {
            writeForInspection("mipmap_level3", read.data(), int(size), int(size));
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(savedFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);
    texture->destroy();
}

} // namespace
} // namespace renderer::test
