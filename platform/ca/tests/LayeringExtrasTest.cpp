#include "platform/ca/Animation.h"
#include "platform/ca/Compositor.h"
#include "platform/ca/GLBackedLayer.h"
#include "platform/ca/Layer.h"
#include "platform/ca/TiledLayer.h"
#include "platform/gl/Context.h"
#include "platform/gl/GL.h"
#include "platform/graphics/BitmapContext.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Draws its bounds' fill colour and counts what it was asked to draw.
class Painter : public ca::TiledLayer {
public:
    static std::shared_ptr<Painter> make() { return std::shared_ptr<Painter>(new Painter()); }
    bool drawsInContext() const override { return true; }
    void drawInContext(cg::BitmapContext& context) override
    {
        ++draws;
        context.setFillColor({1, 0, 0, 1});
        context.fillRect(bounds());
    }
    int draws = 0;
};

class LaidOut : public ca::Layer {
public:
    static std::shared_ptr<LaidOut> make() { return std::shared_ptr<LaidOut>(new LaidOut()); }
    void layoutSublayers() override
    {
        order.push_back("layout");
        if (sublayers().empty()) {
            addSublayer(ca::Layer::create());
        }
        sublayers()[0]->setFrame(bounds());
    }
    bool drawsInContext() const override { return true; }
    void drawInContext(cg::BitmapContext& context) override
    {
        order.push_back("draw");
        rects.push_back(context.cairo() ? needsDisplayRectSeen : cg::Rect());
        context.setFillColor(colour);
        context.fillRect(bounds());
    }
    void display() override
    {
        needsDisplayRectSeen = needsDisplayRect();
        ca::Layer::display();
    }
    std::vector<std::string> order;
    std::vector<cg::Rect> rects;
    cg::Rect needsDisplayRectSeen;
    cg::Color colour{0, 0, 1, 1};
};

TEST(LayoutPass, RunsBeforeDisplayAndPartialDisplayKeepsTheRest)
{
    auto layer = LaidOut::make();
    layer->setBounds({0, 0, 20, 10});
    EXPECT_TRUE(layer->needsLayout()); // a new size
    layer->setNeedsDisplay();
    cg::Image first = ca::Compositor::renderImage(*layer);
    EXPECT_EQ(layer->order, (std::vector<std::string>{"layout", "draw"}));
    ASSERT_EQ(layer->sublayers().size(), 1u);
    EXPECT_EQ(layer->sublayers()[0]->frame(), (cg::Rect{0, 0, 20, 10}));

    // Only the marked part is redrawn; the rest keeps the earlier pixels.
    layer->colour = {0, 1, 0, 1};
    layer->setNeedsDisplayInRect({0, 0, 5, 10});
    layer->setNeedsDisplayInRect({2, 0, 4, 10});
    cg::Image second = ca::Compositor::renderImage(*layer);
    EXPECT_EQ(layer->rects.back(), (cg::Rect{0, 0, 6, 10}));
    const auto rgba = second.converted(cg::PixelFormat::RGBA8Premultiplied);
    EXPECT_EQ(rgba.row(5)[1 * 4 + 1], 255);  // green inside
    EXPECT_EQ(rgba.row(5)[15 * 4 + 2], 255); // still blue outside
    EXPECT_EQ(rgba.row(5)[15 * 4 + 1], 0);
    layer->setOpaque(true);
    EXPECT_TRUE(layer->isOpaque());
}

TEST(TiledLayer, DrawsOnlyTheVisibleTilesAndDropsThemWithItsContents)
{
    auto root = ca::Layer::create();
    root->setBounds({0, 0, 300, 200});
    auto strip = Painter::make();
    strip->setLevelsOfDetail(8);
    strip->setAnchorPoint({0, 0});
    strip->setBounds({-3200, -3220, 6500, 3220}); // far larger than the view
    strip->setPosition({-3200, -3220 + 100});
    root->addSublayer(strip);

    ca::Compositor::renderImage(*root);
    // The view shows 300 × 100 points of it: two 256-point tiles by one.
    EXPECT_EQ(strip->tilesDrawn(), 2u);
    EXPECT_EQ(strip->cachedTileCount(), 2u);
    ca::Compositor::renderImage(*root);
    EXPECT_EQ(strip->tilesDrawn(), 2u); // cached

    strip->setNeedsDisplayInRect({-1, -1, 2, 2}); // one tile: marked, kept, redrawn
    ca::Compositor::renderImage(*root);
    EXPECT_EQ(strip->tilesDrawn(), 3u);
    EXPECT_EQ(strip->cachedTileCount(), 2u);

    strip->setContents(cg::Image());
    EXPECT_EQ(strip->cachedTileCount(), 0u);

    // Seen from afar, a coarser level: fewer pixels per tile, still only what is shown.
    root->setAffineTransform(cg::AffineTransform::scale(0.25, 0.25));
    ca::Compositor::renderImage(*root);
    EXPECT_LE(strip->cachedTileCount(), 2u);
}

TEST(GLBackedLayer, PresentsItsRetainedPixelsUpright)
{
    auto context = gles::Context::create();
    ASSERT_TRUE(context);
    ASSERT_TRUE(gles::Context::setCurrentContext(context));
    auto layer = ca::GLBackedLayer::create();
    layer->setBounds({0, 0, 8, 4});
    layer->setContentsScale(2);
    ASSERT_EQ(layer->createFramebuffer(), unsigned(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(layer->backingWidth(), 16);
    EXPECT_EQ(layer->backingHeight(), 8);
    layer->bindFramebuffer();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 16, 2); // the bottom two rows red
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_TRUE(layer->presentFramebuffer());
    EXPECT_EQ(layer->presentCount(), 1);
    const cg::Image rgba = layer->contents().converted(cg::PixelFormat::RGBA8Premultiplied);
    EXPECT_EQ(rgba.row(7)[0], 255);
    EXPECT_EQ(rgba.row(0)[2], 255);
    EXPECT_EQ(layer->contents().size().width, 8);

    // The pixels stay between frames.
    ASSERT_TRUE(layer->presentFramebuffer());
    EXPECT_EQ(layer->contents().converted(cg::PixelFormat::RGBA8Premultiplied).row(7)[0], 255);
    std::vector<std::uint8_t> px(4);
    layer->readPixels(px.data(), 0, 0, 1, 1);
    EXPECT_EQ(px, (std::vector<std::uint8_t>{255, 0, 0, 255}));
    layer->destroyFramebuffer();
    EXPECT_FALSE(layer->hasFramebuffer());
    gles::Context::setCurrentContext(nullptr);
}

// A GL layer as the engine's: its presents are not animated.
struct UnanimatedGLLayer : ca::GLBackedLayer {
    std::optional<std::shared_ptr<ca::Animation>> actionForKey(const std::string&) override
    {
        return std::shared_ptr<ca::Animation>();
    }
};

// The layer's two frames take turns, each written in place: what the compositor knows of a frame it showed (whether
// it is opaque, which it asks of an opaque first sublayer covering what is under it) does not hold that frame once
// the layer shows the other, which would have each present copy it.
TEST(GLBackedLayer, ItsFramesAreWrittenInPlaceBetweenComposites)
{
    auto context = gles::Context::create();
    ASSERT_TRUE(context);
    ASSERT_TRUE(gles::Context::setCurrentContext(context));
    auto root = ca::Layer::create();
    root->setBounds({0, 0, 8, 4});
    root->setBackgroundColor(cg::Color{1, 1, 1, 1});
    auto layer = std::make_shared<UnanimatedGLLayer>();
    layer->setFrame({0, 0, 8, 4});
    layer->setContentsScale(2);
    layer->setOpaque(true);
    root->addSublayer(layer);
    ASSERT_EQ(layer->createFramebuffer(), unsigned(GL_FRAMEBUFFER_COMPLETE));
    layer->bindFramebuffer();
    std::set<const std::uint8_t*> frames;
    for (int i = 0; i < 6; ++i) {
        // Twice between composites, as the engine may present: the frame shown before the last is written too.
        for (int k = 0; k < 2; ++k) {
            glClearColor(0, float(k), float(i) / 5, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            ASSERT_TRUE(layer->presentFramebuffer(cg::Rect(0, 0, 16, 8)));
            frames.insert(layer->contents().data());
        }
        const cg::Image shown = ca::Compositor::renderImage(*root, 2);
        EXPECT_EQ(shown.row(3)[4 * 5], (255 * i + 2) / 5) << "present " << i;
    }
    EXPECT_EQ(frames.size(), 2u);
    layer->destroyFramebuffer();
    gles::Context::setCurrentContext(nullptr);
}

} // namespace

// What a full read-back would show: the frame buffer upright in BGRA.
std::vector<std::uint8_t> uprightBGRA(ca::GLBackedLayer& layer)
{
    const int w = layer.backingWidth(), h = layer.backingHeight();
    std::vector<std::uint8_t> bottomUp(std::size_t(w) * h * 4), rows(bottomUp.size());
    layer.readPixels(bottomUp.data(), 0, 0, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                rows[(std::size_t(y) * w + x) * 4 + c] =
                    bottomUp[(std::size_t(h - 1 - y) * w + x) * 4 + (c == 3 ? 3 : 2 - c)];
    return rows;
}

std::vector<std::uint8_t> contentBytes(const ca::GLBackedLayer& layer)
{
    const cg::Image& image = layer.contents();
    return {image.data(), image.data() + image.byteCount()};
}

TEST(GLBackedLayer, APresentOfItsDamageShowsWhatAFullOneWould)
{
    auto context = gles::Context::create();
    ASSERT_TRUE(context);
    ASSERT_TRUE(gles::Context::setCurrentContext(context));
    auto layer = ca::GLBackedLayer::create();
    layer->setBounds({0, 0, 12, 6});
    layer->setContentsScale(2);
    ASSERT_EQ(layer->createFramebuffer(), unsigned(GL_FRAMEBUFFER_COMPLETE));
    layer->bindFramebuffer();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(layer->presentFramebuffer());

    // Rectangles in backing pixels from the top, drawn and presented one at a time: the two copies the layer keeps
    // take turns, so each must catch up with what the other was given; the last is empty, one runs off the edge.
    struct Damage {
        int x, y, w, h;
        float r, g, b, a;
    };
    cg::Image held;
    for (const Damage& d :
         {Damage{2, 1, 5, 3, 1, 0, 0, 1}, Damage{10, 6, 8, 4, 0, 1, 0, 0.5f}, Damage{0, 0, 3, 12, 1, 1, 0, 1},
          Damage{20, 9, 10, 10, 0, 0.5f, 0.5f, 1}, Damage{4, 4, 0, 0, 1, 1, 1, 1}}) {
        SCOPED_TRACE(d.x * 100 + d.y);
        glEnable(GL_SCISSOR_TEST);
        glScissor(d.x, layer->backingHeight() - d.y - d.h, d.w, d.h);
        glClearColor(d.r, d.g, d.b, d.a);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        const auto before = contentBytes(*layer);
        ASSERT_TRUE(layer->presentFramebuffer(cg::Rect(d.x, d.y, d.w, d.h)));
        EXPECT_EQ(contentBytes(*layer), uprightBGRA(*layer));
        // A frame someone still holds is theirs: the next presents leave it as it was.
        if (!held)
            held = layer->contents();
        if (d.w > 0) {
            EXPECT_NE(contentBytes(*layer), before) << "the damage was shown";
        }
    }
    EXPECT_EQ(held.row(1)[4 * 2 + 2], 255) << "red where the first damage was";
    EXPECT_EQ(held.row(6)[4 * 10 + 1], 0) << "not yet green";
    EXPECT_EQ(layer->presentCount(), 6);
    layer->destroyFramebuffer();
    gles::Context::setCurrentContext(nullptr);
}
