/*
 * Runs the blit and blend programs on tiny textures and compares the resulting bytes, the GL blend
 * state and the mip level that gets sampled. Each test binds a target texture where it draws,
 * selects a program, sets its matrix and mode, draws over the whole clip space and reads the
 * pixels back. Colours are premultiplied, so the expected values follow from source + destination
 * · (1 - source alpha). The GL state is shared between cases, so the drawing loop sets it up
 * afresh each time.
 */
#include "engine/renderer/testing/RendererTestSupport.h"

#include "platform/gl/GL.h"

namespace renderer::test {
namespace {

using gpu::RenderContext;

constexpr Pixel kClear{0, 0, 0, 0};
constexpr Pixel kSource{102, 0, 0, 102}; // red at 0.4, premultiplied
constexpr Pixel kBlue{0, 0, 255, 255};

// Blend goes through the blend program at alpha 0.5. The others use the blit program with its
// opaque and erase flags; Over is the case with neither.
enum class Mode { Opaque, Over, Erase, Blend };

struct Case {
    const char* name;
    Mode mode;
    // 1 keeps the rows in texture order and -1 swaps them top to bottom.
    float orientation;
    // Over keeps 255 · (1 - 0.4) = 153 of the blue and adds red 102. Erase keeps the same 153 of
    // blue and of alpha but adds nothing. Blend at half scales the source to 51, so 255 · (1 -
    // 0.2) = 204 of the blue stays. Under a clear source pixel the blue survives, except in the
    // opaque mode, which copies the clear pixel.
    std::array<Pixel, 4> expected; // GL rows: row 0 first
};

// The source has kSource in texture row 0 and nothing in row 1; the destination starts opaque blue.
const Case kCases[] = {
    {"opaque", Mode::Opaque, 1, {kSource, kSource, kClear, kClear}},
    {"over", Mode::Over, 1, {Pixel{102, 0, 153, 255}, Pixel{102, 0, 153, 255}, kBlue, kBlue}},
    {"erase", Mode::Erase, 1, {Pixel{0, 0, 153, 153}, Pixel{0, 0, 153, 153}, kBlue, kBlue}},
    {"blend_half", Mode::Blend, 1, {Pixel{51, 0, 204, 255}, Pixel{51, 0, 204, 255}, kBlue, kBlue}},
    {"opaque_flipped", Mode::Opaque, -1, {kClear, kClear, kSource, kSource}},
    {"blend_flipped", Mode::Blend, -1, {kBlue, kBlue, Pixel{51, 0, 204, 255}, Pixel{51, 0, 204, 255}}},
};

TEST_F(TargetTest, BlitAndBlendGiveExactPremultipliedBytes)
{
    const Pixel sourcePixels[4] = {kSource, kSource, kClear, kClear};
    std::shared_ptr<gpu::Texture> source = context().createTexture(2, 2, sourcePixels);
    std::shared_ptr<gpu::Texture> destination = context().createTexture(2, 2, nullptr);
    ASSERT_TRUE(source && destination);
    // Source and target are both 2 × 2, so without filtering a pixel takes exactly one texel and
    // the bytes can be compared without a tolerance.
    source->disableFiltering();

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(context().bindBuffer(RenderContext::BufferName::Color, *destination, 0));
        // The previous case left its blend state and its pixels behind, so the target goes back to
        // opaque blue first.
        context().disableBlending();
        context().setClearColor(0, 0, 1, 1);
        context().clear(RenderContext::BufferName::Color);
        const geom::Box<float> all{-1, 1, -1, 1};
        if (c.mode == Mode::Blend) {
            GPUBlendProgram& blend = target().blendProgram();
            target().useProgram(blend);
            blend.setBlendMatrix(geom::Affinity<float>::identity());
            blend.setBlendAlpha(0.5f);
            ASSERT_TRUE(blend.draw(all, c.orientation, *source));
        } else {
            GPUBlitProgram& blit = target().blitProgram();
            target().useProgram(blit);
            blit.setBlitMatrix(geom::Affinity<float>::identity(), c.mode == Mode::Opaque, c.mode == Mode::Erase);
            ASSERT_TRUE(blit.draw(all, c.orientation, *source));
        }
        const std::vector<Pixel> pixels = read(*destination);
        writeForInspection(std::string("blit_") + c.name, pixels[0].data(), 2, 2);
        EXPECT_EQ(pixels, std::vector<Pixel>(c.expected.begin(), c.expected.end()));
    }
    gpu::Texture::destroy(source);
    gpu::Texture::destroy(destination);
}

TEST_F(TargetTest, BlitModesSetTheirBlendFactors)
{
    GPUBlitProgram& blit = target().blitProgram();
    target().useProgram(blit);
    struct Factors {
        bool opaque, erase;
        GLboolean enabled;
        GLint source;
    };
    // Erase drops the source colour with a factor of zero and scales the destination by one minus
    // source alpha; the plain mode adds the premultiplied source at full strength. For the opaque
    // mode what counts is that blending is off, as the factors then have no effect on the output.
    for (const Factors& f : {Factors{true, false, GL_FALSE, GL_SRC_ALPHA}, Factors{false, true, GL_TRUE, GL_ZERO},
                             Factors{false, false, GL_TRUE, GL_ONE}}) {
        blit.setBlitMatrix(geom::Affinity<float>::identity(), f.opaque, f.erase);
        GLint source = 0, destination = 0;
        glGetIntegerv(GL_BLEND_SRC_RGB, &source);
        glGetIntegerv(GL_BLEND_DST_RGB, &destination);
        EXPECT_EQ(glIsEnabled(GL_BLEND), f.enabled);
        EXPECT_EQ(source, f.source);
        EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    }
}

TEST_F(TargetTest, MipStripOfANonSquareTextureSamplesItsLastLevel)
{
    // Level 0 (8×2) red and level 1 (4×1) green, side by side in one 12×2 strip.
    std::vector<Pixel> strip(24, kClear);
    for (int x = 0; x < 12; ++x) {
        // The upper half of the strip, index 0 to 11, holds 8 red and 4 green pixels. The second
        // row holds 8 red and then clear ones, because level 1 is just one pixel high.
        strip[x] = x < 8 ? Pixel{255, 0, 0, 255} : Pixel{0, 255, 0, 255};
        strip[12 + x] = x < 8 ? Pixel{255, 0, 0, 255} : kClear;
    }
    std::shared_ptr<gpu::Texture> source = context().createTexture(12, 2, strip.data());
    // 8 × 2 is the size of level 0. The strip holds two levels, although halving could go on to 2
    // × 1 and 1 × 1, so level 1 has to be the last one that is sampled.
    std::shared_ptr<gpu::Texture> mip = context().createMipMappedTexture(*source, 8, 2);
    std::shared_ptr<gpu::Texture> small = context().createTexture(4, 1, nullptr);
    ASSERT_TRUE(mip && small);
    mip->setFiltering(true);

    // Drawn at half size the texture samples level 1; an incomplete chain would sample black.
    ASSERT_TRUE(context().bindBuffer(RenderContext::BufferName::Color, *small, 0));
    GPUBlitProgram& blit = target().blitProgram();
    target().useProgram(blit);
    blit.setBlitMatrix(geom::Affinity<float>::identity(), true, false);
    ASSERT_TRUE(blit.draw(geom::Box<float>{-1, 1, -1, 1}, 1, *mip));
    for (const Pixel& p : read(*small)) {
        EXPECT_EQ(p, (Pixel{0, 255, 0, 255}));
    }
    gpu::Texture::destroy(source);
    gpu::Texture::destroy(mip);
    gpu::Texture::destroy(small);
}

} // namespace
} // namespace renderer::test
