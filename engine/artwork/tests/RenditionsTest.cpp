#include "engine/artwork/Renditions.h"

#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/renderer/Context.h"
#include "engine/renderer/ContentDescriptor.h"
#include "engine/renderer/groups/RenderGroup.h"
#include "engine/artwork/LayeredViewSource.h"

#include "engine/operators/pen/PenStroker.h"
#include "engine/operators/simple/SimpleStroker.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"
#include "engine/renderer/testing/RendererTestSupport.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace artwork;

namespace {

// Red pixels (straight red above half, little green) and pixels with any coverage.
struct Census {
    // Tells the painted buffer from the strokes: an opaque red pixel counts here and as covered,
    // an opaque black one only as covered.
    int red = 0;
    int covered = 0;
};

Census census(const cg::Image& image)
{
    // Textured and vector pages differ in channel order. Converting first makes p[0] red and p[3]
    // alpha for both.
    const cg::Image rgba = image.converted(cg::PixelFormat::RGBA8Premultiplied);
    Census c;
    for (int y = 0; y < rgba.height(); ++y) {
        for (int x = 0; x < rgba.width(); ++x) {
            const std::uint8_t* p = rgba.row(y) + x * 4;
            // The comparisons yield 0 or 1, so adding them counts pixels.
            c.covered += p[3] != 0;
            // Colour values are premultiplied, so faint pixels are excluded by the alpha test. At
            // alpha 128 or below a pixel does not count as red, whatever its colour.
            c.red += p[3] > 128 && p[0] > 128 && p[1] < 64;
        }
    }
    return c;
}

// Real targets: vector ones on cairo, textured ones on the process's GPU factory with the strokers.
struct RealTargets : ::testing::Test {
    void SetUp() override
    {
        renderer::SimpleStroker::require();
        renderer::TexturedContext::require();
        renderer::PenStroker::require();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // A fatal failure in SetUp keeps the test body from running without a GPU factory.
        ASSERT_TRUE(renderer::GPUTargetFactory::instance().initialize());
    }
};

// A group of the live view: only its backing store matters to the renditions.
struct PaintedGroup : renderer::RenderGroup::Impl {
    // Three strokes' worth of painted content.
    struct Painted : renderer::RenderGroup::BackingStore::Impl, renderer::Content {
        const renderer::ContentDescriptor* contentType() const override { return renderer::kTexturedContent; }
        // One object serves as both backing store and content, so the reference stays valid for as
        // long as the store does.
        const renderer::Content& acquireContent() const override { return *this; }
        void save(base::KeyValueStore&) const override {}
        using renderer::Content::draw;
        void draw(renderer::Context& c, renderer::Context::StateMediator*, const geom::Box<float>&, unsigned long,
                  const ResumeState&, unsigned long) const override
        {
            // A unit square of opaque red, a colour that addStroke does not use.
            c.fillRect(0, 0, 1, 1, {1, 0, 0, 1});
        }
    };

    const renderer::ContentDescriptor* contentType() override { return renderer::kTexturedContent; }
    renderer::RenderGroup::BackingStore backingStore() override
    {
        return renderer::RenderGroup::BackingStore(std::make_shared<Painted>());
    }
    void lock(bool) override {}
    void unlock() override {}
    void setObserver(const renderer::RenderGroup::Observer&) override {}
    void setContent(const std::shared_ptr<renderer::Content>&) override {}
    bool hasContent() const override { return true; }
    void setNeedsUpdate() override {}
    void setNeedsUpdate(const geom::Box<float>&, unsigned long) override {}
    bool needsUpdate() const override { return false; }
    void setOpaque(bool, const geom::Vector<4, float>&) override {}
    bool opaque() const override { return false; }
    void setVisible(bool) override {}
    bool visible() const override { return true; }
    void setAlpha(float) override {}
    float alpha() const override { return 1; }
    void setTransform(const geom::Affinity<float>&) override {}
    geom::Affinity<float> transform() const override { return geom::Affinity<float>::identity(); }
};

// A view whose drawing layer has a painted buffer.
struct LiveView : Renditions::LayerGroupProvider {
    renderer::RenderGroup groupForLayer(int index) override
    {
        // Index 1 is the drawing layer; for other indices an empty group says there is no buffer
        // to take.
        return index == 1 ? renderer::RenderGroup(std::make_shared<PaintedGroup>()) : renderer::RenderGroup();
    }
    // Applied as it stands, this shift would put the unit square at x from -2 to -1, off the left
    // edge of the page. The red pixels expected in the live page therefore also depend on how the
    // rendition handles the transform.
    geom::Affinity<float> groupTransform(int) override { return {1, 0, 0, 1, -2, -1}; }
};

void addStroke(graphics::Group& layer)
{
    // Created in the layer's own collective, so addChild does not have to move it to another
    // partition.
    auto g = graphics::FigureGraphic::create(layer.collective());
    shapes::Figure f;
    // Black, so these strokes raise the covered count but leave the red count at zero.
    f.mutablePaint().setStroke(shapes::StrokeLayer({0, 0, 0, 1}, 2, false));
    f.mutablePath().push_back(shapes::Curve{1, {{0, 0}, {1, 1}}});
    g->setFigure(f);
    layer.addChild(*g);
}

} // namespace

TEST_F(RealTargets, ThePageIsDrawnLayerByLayer)
{
    Artwork artwork{ZintelConfiguration()};
    auto& drawing = static_cast<graphics::Group&>(artwork.layers().childAt(1));
    addStroke(drawing);
    addStroke(static_cast<graphics::Group&>(artwork.layers().childAt(2)));
    const ZintelConfiguration::FinalRendition final(artwork);
    const ZintelConfiguration::FullRendition full;
    // Scales by two, so the diagonal from (0, 0) to (1, 1) reaches (2, 2) on the page.
    const geom::Affinity<float> t{2, 0, 0, 2, 0, 0};

    // The drawing layer is textured, so the page goes onto the GPU; its pixels are handed back BGRA.
    Renditions plain(artwork, nullptr);
    EXPECT_TRUE(plain.useTexturedRendering(full));
    auto page = plain.getImage(t, 10, 10, 2, "", final);
    ASSERT_TRUE(page);
    // Size times scale: 10 x 2 = 20 pixels each way.
    EXPECT_EQ(page->width(), 20);
    EXPECT_EQ(page->height(), 20);
    EXPECT_EQ(page->format(), cg::PixelFormat::BGRA8Premultiplied);
    const Census strokes = census(*page);
    EXPECT_GT(strokes.covered, 0);
    // Without a view there is no painted buffer, so the strokes are drawn from the artwork and
    // stay black.
    EXPECT_EQ(strokes.red, 0);

    // With a live view the drawing layer comes from its painted buffer (red), under the view's transform.
    LiveView view;
    Renditions live(artwork, &view);
    auto painted = live.getImage(t, 10, 10, 1, "no-such-paper.png", full);
    ASSERT_TRUE(painted);
    renderer::test::writeForInspection("renditions_live",
                                       painted->converted(cg::PixelFormat::RGBA8Premultiplied).data(), 10, 10);
    EXPECT_GT(census(*painted).red, 0);

    // One graphic that is not a layer is drawn as given, on a vector target.
    auto one = live.getImage(drawing.getFirstChild(), renderer::kVectorContent, t, 4, 4, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->format(), cg::PixelFormat::RGBA8Premultiplied);
    EXPECT_GT(census(*one).covered, 0);
    EXPECT_EQ(census(*one).red, 0);

    struct NotTheDrawingLayer : graphics::GraphicPredicate {
        const graphics::Graphic* drawing;
        // Compares addresses, so exactly this one layer is refused and the others pass.
        bool operator()(const graphics::Graphic& g) const override { return &g != drawing; }
    } rejects;
    rejects.drawing = &drawing;
    // The same artwork answered true for the full rendition, so the choice depends on the layers
    // the predicate lets through.
    EXPECT_FALSE(plain.useTexturedRendering(rejects));
    // Without the drawing layer nothing is textured: a vector page.
    auto vectorPage = plain.getImage(t, 10, 10, 1, "", rejects);
    ASSERT_TRUE(vectorPage);
    EXPECT_EQ(vectorPage->format(), cg::PixelFormat::RGBA8Premultiplied);
}

TEST_F(RealTargets, AStrokeOnAVectorLayerAloneIsDrawn)
{
    // Empty layers are passed over; one that holds a stroke, the drawing layer empty, still shows it.
    Artwork artwork{ZintelConfiguration()};
    // Index 2 is a layer other than the drawing layer, which stays empty here.
    addStroke(static_cast<graphics::Group&>(artwork.layers().childAt(2)));
    const ZintelConfiguration::FullRendition full;
    Renditions plain(artwork, nullptr);
    auto page = plain.getImage(geom::Affinity<float>{2, 0, 0, 2, 0, 0}, 10, 10, 2, "", full);
    ASSERT_TRUE(page);
    EXPECT_GT(census(*page).covered, 0);
    EXPECT_EQ(census(*page).red, 0);
}

TEST(Renditions, TheApplicationTakesOnlyTheDrawingLayerFromTheView)
{
    struct Sequence : renderer::RenderGroup::Sequence::Impl {
        // The test changes this count while the provider is in use, to check when index 1 becomes
        // available.
        int groups = 1;
        void setObserver(const renderer::RenderGroup::Observer&) override {}
        using renderer::RenderGroup::Sequence::Impl::createGroup;
        renderer::RenderGroup createGroup(const renderer::ContentDescriptor*, float, float, float) override
        {
            return {};
        }
        void setBackgroundColor(const geom::Vector<4, float>&) override {}
        geom::Vector<4, float> backgroundColor() const override { return {0, 0, 0, 0}; }
        void setAsyncHint(bool) override {}
        bool asyncHint() const override { return false; }
        std::int32_t mark() override { return 0; }
        int count() const override { return groups; }
        // Hands out a group whatever the index, so a refusal seen below comes from the provider
        // and not from this sequence.
        renderer::RenderGroup groupAt(int) override { return renderer::RenderGroup(std::make_shared<PaintedGroup>()); }
        int indexOf(const renderer::RenderGroup&) const override { return groups; }
        void append(renderer::RenderGroup&) override {}
        void erase(int) override {}
        void move(int, int) override {}
    };
    struct Extent : view::LayerExtent, view::LayerExtents {
        // The x range comes first, then the y range: 3 to 50 and 4 to 60.
        geom::Box<float> extent() const override { return {3, 50, 4, 60}; }
        // Reports the same extent for all layers, so a differing transform between layers 1 and 2
        // is the provider's own decision.
        const view::LayerExtent& at(int) const override { return *this; }
    };
    struct View : view::LayeredViewSource {
        // Shared with the sequences handed out, so a later change to the count is seen without
        // setting the view again.
        std::shared_ptr<Sequence> groups = std::make_shared<Sequence>();
        Extent extents;
        renderer::RenderGroup::Sequence sequence() const override { return renderer::RenderGroup::Sequence(groups); }
        const view::LayerExtents& layers() const override { return extents; }
    } view;
    ZintelConfiguration::LayerGroupProvider provider;
    EXPECT_FALSE(provider.groupForLayer(1).valid()); // no view yet
    provider.setView(&view);
    // With a count of 1 the valid indices end at 0, so the drawing layer's index 1 is out of
    // range.
    EXPECT_FALSE(provider.groupForLayer(1).valid()); // one render group only
    view.groups->groups = 2;
    EXPECT_TRUE(provider.groupForLayer(1).valid());
    EXPECT_FALSE(provider.groupForLayer(0).valid());
    EXPECT_FALSE(provider.groupForLayer(2).valid());
    // The lower edges of the extent, 3 and 4, become the translation.
    EXPECT_EQ(provider.groupTransform(1), (geom::Affinity<float>{1, 0, 0, 1, 3, 4}));
    // Layer 2 has the same extent but is not taken from the view, so its transform stays the
    // identity.
    EXPECT_EQ(provider.groupTransform(2), geom::Affinity<float>::identity());
}
