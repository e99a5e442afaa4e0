/*
 * Draws the same pen strokes through an ImageRenderTarget and straight into a textured surface,
 * and compares the two results byte by byte. A second test checks which way up the image comes
 * out. Strokes is the content that both routes share, and the fixture supplies the main target of
 * the process's factory. Its context has to be current before the direct route creates, binds or
 * reads a surface.
 */
#include "StrokerTestSupport.h"
#include "SharedFactory.h"

#include "engine/renderer/Content.h"
#include "engine/renderer/ContentDescriptor.h"
#include "engine/renderer/targets/ImageRenderTarget.h"
#include "engine/renderer/textured/TexturedContextGroup.h"
#include "engine/shapes/BlendMode.h"

#include <algorithm>

namespace strokes_test {

namespace textured_image_target_test {
namespace {

using BufferName = gpu::RenderContext::BufferName;

// Ignores the clip box, the range and the resume state, so a draw always lays the full list in
// order.
struct Strokes : renderer::Content {
    std::vector<shapes::Figure> figures;
    using renderer::Content::draw;
    // The using-declaration keeps the base class's other draw overloads visible, which this
    // override would otherwise hide; the direct route calls the one with two arguments.
    void draw(renderer::Context& context, renderer::Context::StateMediator*, const geom::Box<float>&, unsigned long,
              const ResumeState&, unsigned long) const override
    {
        for (const shapes::Figure& f : figures) {
            context.draw(f);
        }
    }
};

Strokes someStrokes()
{
    Strokes s;
    for (int k = 0; k < 4; ++k) {
        std::vector<V2> points;
        for (int i = 0; i <= 10; ++i) {
            // x runs from -70 to 71, wider than the 80-unit view, so strokes are also cut at its
            // left and right edges.
            const float x = -70 + 14.1f * float(i);
            points.push_back(V2{x, -30 + 17 * float(k) + 8 * std::sin(x / 19 + float(k))});
        }
        // The third stroke is translucent, so partial alpha is compared as well as opaque ink.
        const V4 color{0.2f + 0.2f * float(k), 0.4f, 0.9f - 0.2f * float(k), k == 2 ? 0.6f : 1.0f};
        s.figures.push_back(penFigure(points, 3 + float(k), 0.8f, color, shapes::BlendModeNormal::get()));
    }
    return s;
}

// The process's factory, as the targets use it.
class TexturedImageTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderer::SimpleStroker::require();
        renderer::TexturedContext::require();
        renderer::PenStroker::require();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        renderer::GPUTargetFactory& factory = sharedFactory();
        ASSERT_TRUE(factory.initialize());
        renderer::PenStroker::configure(factory, 0, renderer::PenParameters::default_pen());
        // Configuring the stroker can leave a different context current, so the main one is made
        // current again last.
        ASSERT_TRUE(context().makeCurrent());
    }
    renderer::GPUTarget& target() { return renderer::GPUTargetFactory::instance().mainTarget(); }
    gpu::RenderContext& context() { return *target().renderContext(); }
};

// Rows bottom-up as GL reads them, turned top row first.
Picture fromBottomUp(const std::vector<std::uint8_t>& rgba, int w, int h)
{
    Picture p{w, h, {}};
    // Starts at the last source row: for 160 × 100 pixels the first pixel written comes from byte
    // 99 × 160 × 4 = 63360.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* q = &rgba[(std::size_t(y) * w + x) * 4];
            p.pixels.push_back({q[0], q[1], q[2], q[3]});
        }
    }
    return p;
}

TEST_F(TexturedImageTargetTest, TexturedContentMatchesTheSameContentInATexturedSurface)
{
    constexpr int kW = 160, kH = 100;
    constexpr float kScale = 2;
    const Strokes strokes = someStrokes();
    const geom::Affinity<float> t{0.9f, 0.1f, -0.1f, 0.9f, 4, 3};

    renderer::ImageRenderTarget image(true);
    // The size is given in units and the scale turns it into pixels: 80 × 50 units at 2 give 160 ×
    // 100.
    image.initialize(kW / 2, kH / 2, kScale);
    image.drawBackground();
    image.drawContent(renderer::kTexturedContent, strokes, t, geom::Affinity<float>::identity());
    std::vector<std::uint8_t> ours(kW * kH * 4);
    // A short read would leave zeros in the buffer, so the full 64000 bytes are required before
    // comparing.
    ASSERT_EQ(image.readPixels(ours.data(), ours.size()), ours.size());

    // The same strokes straight into a surface of the same size.
    context().makeCurrent();
    auto surface = renderer::TexturedContextGroup::instance().getSurfaceFactory().create(target(), kW, kH, false);
    ASSERT_TRUE(surface);
    const float o = context().ndcOrientation(*surface->colorBuffer());
    {
        renderer::TexturedContext textured(renderer::TexturedContextGroup::instance());
        // Maps 80 × 50 units centred on the origin to the range -1 to 1, with factors 2 / 80 and 2
        // / 50. The y factor takes its sign from o, so the picture follows the orientation the
        // context reports for this buffer.
        textured.setTarget(target(), *surface,
                           geom::Affinity<float>{2 / (kW / kScale), 0, 0, -o * 2 / (kH / kScale), 0, 0}, true);
        context().bindBuffer(BufferName::Color, *surface->colorBuffer(), 0);
        context().disableScissor();
        surface->clear(target(), false);
        // t goes on top of the base mapping, as drawContent received it; leaving it out would
        // shift and turn one picture only.
        textured.pushMatrix(t);
        strokes.draw(textured, geom::Box<float>::unbounded());
        textured.popMatrix();
        textured.finish();
        context().unbindBuffer(BufferName::Color);
    }
    std::vector<std::uint8_t> direct(kW * kH * 4);
    surface->colorBuffer()->getPixels(context(), kW, kH, direct.data());
    surface->destroy();

    const Picture a = fromBottomUp(ours, kW, kH), b = fromBottomUp(direct, kW, kH);
    writeForInspection("image_target_textured", a);
    writeForInspection("image_target_surface", b);
    int worst = 0, covered = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        covered += a.pixels[i][3] > 0;
        for (int k = 0; k < 4; ++k) {
            worst = std::max(worst, std::abs(int(a.pixels[i][k]) - int(b.pixels[i][k])));
        }
    }
    // Two blank pictures would match perfectly, so some ink is required too.
    EXPECT_GT(covered, 500);
    EXPECT_LE(worst, 1);
}

TEST_F(TexturedImageTargetTest, ImagesOfTexturedContentAreTheWayUpOfVectorContent)
{
    Strokes above;
    // The centre line stays between y = -22 and -20 and the width is 4, so all the ink belongs on
    // one side of the middle.
    above.figures.push_back(penFigure({V2{-30, -20}, V2{0, -22}, V2{30, -20}}, 4, 0.8f, V4{0.2f, 0.3f, 0.9f, 1},
                                      shapes::BlendModeNormal::get()));
    renderer::ImageRenderTarget image(true);
    // With the origin at the centre of 60 rows, y = -20 should land near row 50 from the top.
    image.initialize(80, 60, 1);
    image.drawBackground();
    image.drawContent(renderer::kTexturedContent, above, geom::Affinity<float>::identity(),
                      geom::Affinity<float>::identity());
    auto picture = image.getAppleImage(80, 60);
    ASSERT_TRUE(picture);
    // The conversion fixes the layout at four bytes a pixel, so alpha can be read at offset 3
    // below.
    const cg::Image rgba = picture->converted(cg::PixelFormat::RGBA8Premultiplied);
    int top = 0, bottom = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            (y < 30 ? top : bottom) += rgba.row(y)[x * 4 + 3] > 0;
        }
    }
    // As vector content lands on either kind of target (the bitmap's y grows upwards), so that a page's
    // textured and vector layers agree: negative y is the image's lower half.
    EXPECT_GT(bottom, 50);
    EXPECT_EQ(top, 0);
}

} // namespace

} // namespace textured_image_target_test
} // namespace strokes_test
