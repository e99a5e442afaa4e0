/*
 * Checks render groups built on Core Animation layers: how a group splits into sublayers, which
 * tiles it draws, when animation messages arrive, and how a sequence orders its layers. The tests
 * create groups through the CA factory, reach the layer behind a group with a helper, force layout
 * or rendering, and compare the layer tree with expected values. Sublayers come into being at
 * layout, so bounds and scale are set before it. Animation time comes from a manual clock, which
 * the run loop advances without real waiting.
 */
#include "engine/renderer/groups/CARenderGroup.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/graphics/BitmapContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace renderer {
namespace {

// A descriptor that asks for direct GL, which the CA factory refuses with an exception.
struct DirectGL : ContentDescriptor {
    RenderAPI preferredAPI() const override { return RenderAPI::DirectGL; }
};

// A filled square at the origin; counts its drawings.
struct Square : Content {
    using Content::draw;
    void draw(Context& context, Context::StateMediator*, const geom::Box<float>&, unsigned long, const ResumeState&,
              unsigned long) const override
    {
        ++draws;
        context.fillRect(-5, -5, 20, 20, {0, 0, 1, 1});
    }
    // Mutable because draw is const; it lets a test see that the content was really asked to draw.
    mutable int draws = 0;
};

std::shared_ptr<ca::Layer> layerOf(const RenderGroup& group)
{
    // The cast is unchecked, so pass groups made by the CA factory only.
    return static_cast<AnyCALayerRenderGroup&>(*group.impl()).layer();
}

// The size is in points, and the frames are listed in sublayer order: row by row, left to right.
struct PieceCase {
    double w, h, scale;
    std::vector<cg::Rect> frames;
};

TEST(CARenderGroup, BoundedGroupsSplitIntoPiecesByArea)
{
    // The scale decides the split as well as the size: 480 × 320 stays whole at scale 1, but at
    // scale 2 it is 960 × 640 pixels and becomes six pieces. Where a side does not divide evenly
    // the last piece is smaller: 1024 / 3 gives two columns of 342 and one of 1024 - 684 = 340, so
    // the pieces leave no gap and do not overlap.
    const std::vector<PieceCase> cases = {
        {480, 320, 1, {{0, 0, 480, 320}}},
        {480,
         320,
         2,
         {{0, 0, 160, 160},
          {160, 0, 160, 160},
          {320, 0, 160, 160},
          {0, 160, 160, 160},
          {160, 160, 160, 160},
          {320, 160, 160, 160}}},
        {320,
         480,
         2,
         {{0, 0, 160, 160},
          {160, 0, 160, 160},
          {0, 160, 160, 160},
          {160, 160, 160, 160},
          {0, 320, 160, 160},
          {160, 320, 160, 160}}},
        {1024,
         768,
         2,
         {{0, 0, 342, 384},
          {342, 0, 342, 384},
          {684, 0, 340, 384},
          {0, 384, 342, 384},
          {342, 384, 342, 384},
          {684, 384, 340, 384}}},
    };
    for (const PieceCase& c : cases) {
        auto layer = BoundedRenderGroupLayer::create();
        layer->setContentsScale(c.scale);
        layer->setBounds({0, 0, c.w, c.h});
        layer->layoutIfNeeded();
        std::vector<cg::Rect> frames;
        for (const auto& sub : layer->sublayers()) {
            frames.push_back(sub->frame());
            EXPECT_EQ(sub->bounds(), sub->frame()); // the pieces draw in the group's coordinates
            EXPECT_EQ(sub->contentsScale(), c.scale);
        }
        EXPECT_EQ(frames, c.frames) << c.w << "x" << c.h << " at " << c.scale;
    }
}

TEST(CARenderGroup, UnboundedGroupsDrawOnlyTheTilesInView)
{
    auto root = ca::Layer::create();
    root->setBounds({0, 0, 300, 200});
    RenderGroup group = RenderGroupFactory::CA::createGroup(nullptr, kVectorContent, false);
    auto layer = layerOf(group);
    layer->setBounds({0, 0, 100, 60});
    layer->setPosition({100, 70});
    root->addSublayer(layer);
    auto content = std::make_shared<Square>();
    group.setContent(content);
    layer->layoutIfNeeded();

    // The start values lie far outside every expected frame, so the first sublayer replaces them.
    // The loop then finds the box around all sublayers.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const auto& sub : layer->sublayers()) {
        x0 = std::min(x0, sub->frame().minX());
        x1 = std::max(x1, sub->frame().maxX());
        y0 = std::min(y0, sub->frame().minY());
        y1 = std::max(y1, sub->frame().maxY());
    }
    // The sublayers together span 6500 × 6500 points centred on the layer's own 100 × 60: 50 ±
    // 3250 gives -3200 and 3300, and 30 ± 3250 gives -3220 and 3280.
    EXPECT_EQ(x0, -3200);
    EXPECT_EQ(x1, 3300);
    EXPECT_EQ(y0, -3220);
    EXPECT_EQ(y1, 3280);

    group.setNeedsUpdate();
    ca::Compositor::renderImage(*root);
    std::uint64_t tiles = 0;
    std::size_t cached = 0;
    // Entries 1 to 4 are the tiled strips and entry 0 is left out. The cast is unchecked, so this
    // relies on the order in which the layout adds its sublayers.
    for (std::size_t i = 1; i < 5; ++i) {
        auto& strip = static_cast<TiledRenderGroupLayer&>(*layer->sublayers()[i]);
        tiles += strip.tilesDrawn();
        cached += strip.cachedTileCount();
    }
    // Each strip shows a little of itself: one or two tiles each, not the 25 × 13 of a strip drawn whole.
    EXPECT_GE(tiles, 4u);
    EXPECT_LE(tiles, 8u);
    EXPECT_GT(content->draws, 0);

    auto& top = static_cast<TiledRenderGroupLayer&>(*layer->sublayers()[1]);
    const std::size_t topTiles = top.cachedTileCount();
    ASSERT_GT(topTiles, 0u);
    // A partial update leaves the tiles in the cache until the next rendering, while the full
    // update below empties it immediately. Rendering the same view then brings back the same
    // number of tiles.
    top.setNeedsUpdateInRect({-5, -5, 10, 4});
    EXPECT_EQ(top.cachedTileCount(), topTiles); // kept until redrawn
    top.setNeedsUpdate();
    EXPECT_EQ(top.cachedTileCount(), 0u); // dropped at once
    ca::Compositor::renderImage(*root);
    EXPECT_EQ(top.cachedTileCount(), topTiles);
    (void)cached;
}

TEST(CARenderGroup, AnimatedTransformsTellTheObserverOnTheClock)
{
    // Declared first so that it is destroyed last, after the group whose animation runs on it. The
    // messages object likewise precedes the group, because the observer holds a bare pointer to
    // it.
    ns::testing::ManualClockScope clock;
    struct Messages {
        std::vector<std::int32_t> kinds;
        void observe(const RenderGroup::ObserverMsg& m) { kinds.push_back(m.kind); }
    } messages;
    RenderGroup group = RenderGroupFactory::CA::createGroup(nullptr, kVectorContent, false);
    group.setObserver(RenderGroup::Observer(
        base::Closure<Messages, RenderGroup::ObserverMsg, RenderGroup::ObserverMsg>(&messages, &Messages::observe)));

    // A change made under lock(false) is not animated, so even 200 ms later no message has come.
    group.lock(false);
    group.setTransform({2, 0, 0, 2, 0, 0});
    group.unlock();
    ns::RunLoop::main().runFor(200ms);
    EXPECT_TRUE(messages.kinds.empty());

    group.lock(true);
    group.setTransform({1, 0, 0, 1, 5, 0});
    // The start is reported by unlock, not by the setter, and by then transform() already returns
    // the final value.
    EXPECT_TRUE(messages.kinds.empty());
    group.unlock();
    EXPECT_EQ(messages.kinds, (std::vector<std::int32_t>{RenderGroup::ObserverMsg::kAnimationBegan}));
    EXPECT_EQ(group.transform(), (geom::Affinity<float>{1, 0, 0, 1, 5, 0}));
    // After 90 ms the animation is still running, and after 110 ms it has ended, so its length
    // lies between the two.
    ns::RunLoop::main().runFor(90ms);
    EXPECT_EQ(messages.kinds.size(), 1u);
    ns::RunLoop::main().runFor(20ms);
    EXPECT_EQ(messages.kinds, (std::vector<std::int32_t>{RenderGroup::ObserverMsg::kAnimationBegan,
                                                         RenderGroup::ObserverMsg::kAnimationEnded}));
}

TEST(CARenderGroup, SequencesKeepTheirLayersInOrder)
{
    auto host = ca::Layer::create();
    host->setBounds({0, 0, 50, 40});
    host->setContentsScale(2);
    RenderGroup::Sequence sequence = RenderGroupFactory::CA::createSequence(host, true);
    EXPECT_EQ(sequence.mark(), 0);
    std::vector<RenderGroup> groups;
    for (int i = 0; i < 3; ++i) {
        groups.push_back(sequence.createGroup(kVectorContent, 0, 0, 0));
        sequence.append(groups.back());
    }
    EXPECT_EQ(layerOf(groups[0])->bounds(), host->bounds());
    EXPECT_EQ(layerOf(groups[0])->contentsScale(), 2);
    // The target index counts positions before the move: group 0 goes in front of what was at
    // index 2, giving 1, 0, 2. That is why it is then found, and erased, at index 1.
    sequence.move(0, 2);
    EXPECT_EQ(host->sublayers()[1], layerOf(groups[0]));
    EXPECT_EQ(sequence.groupAt(1), groups[0]);
    sequence.erase(1);
    EXPECT_EQ(host->sublayers().size(), 2u);
    EXPECT_EQ(layerOf(groups[0])->superlayer(), nullptr);

    sequence.setBackgroundColor({1, 1, 1, 1});
    // The host is opaque when the background alpha is 1, and a translucent colour must take that
    // back, or what lies behind would not be blended in.
    EXPECT_TRUE(host->isOpaque());
    sequence.setBackgroundColor({1, 1, 1, 0.5f});
    EXPECT_FALSE(host->isOpaque());

    DirectGL direct;
    try {
        sequence.createGroup(&direct, 0, 0, 0);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "RenderGroupFactory::CA::createGroup DirectGL unsupported");
    }
    // A group given a parent takes its geometry and joins it.
    RenderGroup child = RenderGroupFactory::CA::createGroup(host, kTexturedContent, true);
    EXPECT_EQ(host->sublayers().back(), layerOf(child));
    EXPECT_EQ(child.contentType(), kTexturedContent);
}

TEST(CARenderGroup, PartialUpdatesAreClippedWidenedAndGrown)
{
    RenderGroup group = RenderGroupFactory::CA::createGroup(nullptr, kVectorContent, true);
    auto layer = layerOf(group);
    layer->setBounds({0, 0, 100, 80});
    layer->layoutIfNeeded();
    auto& piece = *layer->sublayers()[0];
    // Displaying clears the initial request to draw; without it the group would already need an
    // update and the check below would prove nothing.
    piece.displayIfNeeded();
    EXPECT_FALSE(group.needsUpdate());
    group.setNeedsUpdate(geom::Box<float>{10.5f, 20.2f, 30.7f, 40}, 0);
    EXPECT_TRUE(group.needsUpdate());
    // The box lists xmin, xmax, ymin, ymax. Each side moves out by one point and to a whole
    // number: 10.5 to 9, 20.2 to 22, 30.7 to 29 and 40 to 41, hence a rectangle 13 wide and 12
    // high.
    EXPECT_EQ(piece.needsDisplayRect(), (cg::Rect{9, 29, 13, 12}));
}

} // namespace
} // namespace renderer
