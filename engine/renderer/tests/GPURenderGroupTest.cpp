/*
 * Checks the bookkeeping of render groups without drawing anything: the dirty region, the pending
 * composite, the time stamps and the calls for a frame. Requests enter through setNeedsUpdate and
 * the property setters; update takes a retained group's dirty region, and render clears what is
 * pending. A new group starts with requests of its own, so most tests run update or render before
 * they measure.
 */
#include "TileTestSupport.h"

#include "engine/renderer/groups/DirectGPURenderGroup.h"
#include "engine/renderer/groups/GPURenderGroupUniverse.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/groups/TiledGPURenderGroup.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace renderer {
namespace {

using Box = geom::Box<float>;

// The clock moves only when a test sets now, so expected times are exact: at 5, waiting content
// reports 5 and a waiting composite 6.
struct Container : AnyGPURenderGroup::Container {
    std::int64_t time() const override { return now; }
    Box bounds() const override { return {0, 640, 0, 480}; }
    float contentsScale() const override { return 2; }
    void scheduleUpdate(AnyGPURenderGroup&) override { ++scheduled; }
    std::int64_t now = 5;
    int scheduled = 0;
};

class GPURenderGroupTest : public ::testing::Test {
protected:
    std::shared_ptr<TiledGPURenderGroup> tiled(float width, float height, float scale = 1)
    {
        auto group = std::make_shared<TiledGPURenderGroup>(universe, kVectorContent, tiles, width, height, scale);
        return group;
    }

    GPUTargetFactory factory; // not initialised: nothing here draws
    ManualQueue queue;
    // Built from factory and queue, so it must stay declared after them: members are constructed
    // in this order and destroyed in reverse.
    GPURenderGroupUniverse universe{factory, RenderGroup::Coordinator::instance(), queue};
    std::shared_ptr<ScriptedFactory> tiles = std::make_shared<ScriptedFactory>();
    Container container;
};

TEST_F(GPURenderGroupTest, RegionRequestsAreWidenedBeforeTheyAreTested)
{
    struct Row {
        Box request;
        Box dirty; // empty: nothing scheduled
    };
    // Edges go out to whole units, then one further, and are cut to the bounds grown by 1. In the
    // first row 10.2 becomes 10, then 9, and 20.7 becomes 21, then 22. For a width of 100 the
    // limit is 101: 102.5 becomes 102, then 101, and still touches it; 103 becomes 102 and misses.
    for (const Row& r : {
             Row{{10.2f, 20.7f, 30.5f, 40.5f}, {9, 22, 29, 42}},
             Row{{102.5f, 110, 10, 20}, {101, 101, 9, 21}}, // 2.5 outside: a thin edge
             Row{{103, 110, 10, 20}, Box::empty()},         // 3 outside: nothing
             Row{{-10, -2.5f, 10, 20}, {-1, -1, 9, 21}},
             Row{{-10, -3, 10, 20}, Box::empty()},
             Row{Box::unbounded(), {-1, 101, -1, 51}},
             Row{Box::empty(), Box::empty()},
         }) {
        auto group = tiled(100, 50);
        group->setContainer(&container);
        group->update(queue); // takes the initial whole-group request
        container.scheduled = 0;
        group->setNeedsUpdate(r.request, 7);
        EXPECT_EQ(group->dirty(), r.dirty) << r.request.xmin << " " << r.request.xmax;
        EXPECT_EQ(container.scheduled, r.dirty.isEmpty() ? 0 : 1);
        EXPECT_EQ(group->needsUpdate(), !r.dirty.isEmpty());
    }
    // Requests between frames make one box and the lowest position.
    auto group = tiled(100, 50);
    group->update(queue);
    // The two boxes widen to {9, 21, 9, 21} and {49, 61, 4, 7}; their union is {9, 61, 4, 21}, and
    // position 3 wins over 9.
    group->setNeedsUpdate(Box{10, 20, 10, 20}, 9);
    group->setNeedsUpdate(Box{50, 60, 5, 6}, 3);
    EXPECT_EQ(group->dirty(), (Box{9, 61, 4, 21}));
    EXPECT_EQ(group->dirtyFrom(), 3u);
    // Without a sequence the time is 0 and nobody is asked for a frame.
    EXPECT_EQ(group->contentTime(), 0);
}

TEST_F(GPURenderGroupTest, EqualPropertiesScheduleNothingAndChangedOnesWaitForARender)
{
    DirectGPURenderGroup direct(universe, kVectorContent, 0, 0, 0);
    auto group = tiled(100, 50);
    for (AnyGPURenderGroup* g :
         {static_cast<AnyGPURenderGroup*>(&direct), static_cast<AnyGPURenderGroup*>(group.get())}) {
        g->setContainer(&container);
        g->render(queue, Box::unbounded()); // clears the first frame's composite
        container.scheduled = 0;
        g->setAlpha(1);
        g->setVisible(true);
        g->setTransform(geom::Affinity<float>::identity());
        g->setOpaque(false, {1, 1, 1, 1});
        EXPECT_EQ(container.scheduled, 0);

        g->setAlpha(0.5f);
        EXPECT_EQ(g->pending(), Box::unbounded());
        EXPECT_EQ(g->compositeTime(), 6);
        EXPECT_EQ(container.scheduled, 1);
        // An invisible group keeps what waits.
        g->setVisible(false);
        // If a hidden render cleared the pending box, the alpha change would never be composited
        // once the group is shown again.
        g->render(queue, Box::unbounded());
        EXPECT_EQ(g->pending(), Box::unbounded());
        g->setVisible(true);
        g->render(queue, Box::unbounded());
    }
    // The direct group clears its pending state although it has no content to draw.
    EXPECT_FALSE(direct.hasContent());
    EXPECT_TRUE(direct.pending().isEmpty());
    EXPECT_EQ(direct.bounds(), container.bounds());
    EXPECT_EQ(direct.contentsScale(), 2);

    // Changing opaque redraws the whole group.
    group->update(queue);
    // The box is the exact bounds, not grown by 1 as for a region request, and position 0 makes
    // the redraw start from the beginning.
    group->setOpaque(true, {1, 1, 1, 1});
    EXPECT_EQ(group->dirty(), (Box{0, 100, 0, 50}));
    EXPECT_EQ(group->dirtyFrom(), 0u);
}

TEST_F(GPURenderGroupTest, TimeStampsKeepCompositesConsistentAcrossGroups)
{
    auto retained = tiled(100, 50);
    DirectGPURenderGroup direct(universe, kVectorContent, 100, 50, 1);
    retained->setContainer(&container);
    direct.setContainer(&container);
    retained->update(queue);
    retained->render(queue, Box::unbounded());
    direct.render(queue, Box::unbounded());

    retained->setNeedsUpdate(Box{0, 10, 0, 10}, 0);
    direct.setNeedsUpdate(Box{0, 10, 0, 10}, 0);
    EXPECT_EQ(retained->contentTime(), 5);
    EXPECT_EQ(direct.compositeTime(), 6);
    EXPECT_EQ(direct.pending(), (Box{-1, 11, -1, 11}));
    // Starts as the widest range, which the calls narrow in place. The retained content waits at 5
    // and the direct composite at 6, so no common time is left.
    std::int64_t lo = std::numeric_limits<std::int64_t>::min(), hi = std::numeric_limits<std::int64_t>::max();
    retained->intersectTime(queue, lo, hi);
    direct.intersectTime(queue, lo, hi);
    EXPECT_GT(lo, hi); // not until the content change has started

    container.now = 6;
    // Starting the update turns the content change into a pending composite at 6, the direct
    // group's time, so the range below is no longer empty.
    retained->update(queue);
    EXPECT_EQ(retained->compositeTime(), 6);
    EXPECT_EQ(retained->contentTime(), std::numeric_limits<std::int64_t>::max());
    // The started region, in whole units inside the bounds, now waits for the composite.
    EXPECT_EQ(retained->pending(), (Box{0, 11, 0, 11}));
    lo = std::numeric_limits<std::int64_t>::min(), hi = std::numeric_limits<std::int64_t>::max();
    retained->intersectTime(queue, lo, hi);
    direct.intersectTime(queue, lo, hi);
    EXPECT_LE(lo, hi);
    // A direct group has nothing to update.
    direct.update(queue);
    EXPECT_EQ(direct.pending(), (Box{-1, 11, -1, 11}));
}

TEST_F(GPURenderGroupTest, OnlySizedRetainedGroupsWithAScaleHaveABackingStore)
{
    // Each temporary group lives to the end of its statement, so its store is read while the group
    // still exists.
    EXPECT_TRUE(tiled(100, 50)->backingStore().valid());
    EXPECT_EQ(tiled(100, 50)->backingStore().contentType(), kTexturedContent);
    EXPECT_FALSE(tiled(0, 50)->backingStore().valid());
    EXPECT_FALSE(tiled(100, 50, 0)->backingStore().valid());
    EXPECT_FALSE(DirectGPURenderGroup(universe, kVectorContent, 100, 50, 1).backingStore().valid());
}

} // namespace
} // namespace renderer
