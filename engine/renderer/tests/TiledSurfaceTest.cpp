/*
 * Checks which tiles a view asks for, which finished tiles stand in meanwhile and which are let
 * go, without running a tile job. TiledSurface is tested with plain records, TiledGPUSurface with
 * scripted tiles on a manual queue, and the real tiles through their request bookkeeping alone. A
 * TileIndex is written level, column, row; on a surface of 256-unit tiles, a tile spans 256 *
 * 2^level content units.
 */
#include "TileTestSupport.h"

#include "engine/renderer/groups/AppleCGGPURenderGroupTile.h"
#include "engine/renderer/groups/GPURenderGroupUniverse.h"
#include "engine/renderer/groups/TexturedGPURenderGroupTile.h"
#include "engine/renderer/groups/TiledGPURenderGroup.h"
#include "engine/renderer/textured/TiledSurface.h"

#include "engine/base/jobs/JobQueue.h"
#include "engine/renderer/targets/GPUTargetFactory.h"

#include <gtest/gtest.h>

#include <vector>

namespace renderer {
namespace tiled_surface_test {

using Indices = std::vector<TileIndex>;
using Affine = geom::Affinity<float>;
using Box = geom::Box<float>;

struct Record {
    TileIndex index;
    bool ready = false;
    bool central = false;
};

TEST(TiledSurfaceTest, TileSizesAndLevelsFollowTheGroupsSize)
{
    GPUTargetFactory factory; // never initialised: these groups draw nothing
    ManualQueue queue;
    GPURenderGroupUniverse universe(factory, RenderGroup::Coordinator::instance(), queue);
    auto tiles = std::make_shared<ScriptedFactory>();
    struct Row {
        float width, height;
        float tileWidth, tileHeight;
        int highest;
    };
    // A positive size becomes one tile, rounded up to whole units, 299.5 by 10.2 giving 300 by 11,
    // with no coarser level. If a side is zero or negative, both tile sides are 256 and levels
    // reach 8; the height of 3 in the last row is ignored.
    for (const Row& r : {Row{300, 200, 300, 200, 0}, Row{299.5f, 10.2f, 300, 11, 0}, Row{0, 200, 256, 256, 8},
                         Row{-4, 3, 256, 256, 8}}) {
        TiledGPURenderGroup group(universe, kVectorContent, tiles, r.width, r.height, 1);
        const auto& surface = group.surface()->surface();
        EXPECT_EQ(surface.tileWidth(), r.tileWidth);
        EXPECT_EQ(surface.tileHeight(), r.tileHeight);
        EXPECT_EQ(surface.highestLevel(), r.highest);
    }
    // A 300×200 group anchored at the origin is one tile.
    TiledGPURenderGroup group(universe, kVectorContent, tiles, 300, 200, 1);
    group.layout(queue);
    EXPECT_EQ(group.countTiles(), 1);
}

TEST(TiledSurfaceTest, TheViewsScaleChoosesTheLevelAndTouchingTilesAreNotWanted)
{
    TiledSurface<Record> surface;
    surface.init(256, 256, 8);
    struct Row {
        Affine transform;
        Box view;
        std::int32_t level;
        Indices wanted;
    };
    const Box view{0, 256, 0, 256};
    // The level is the number of halvings, held between 0 and 8: scale 1/4 gives 2, scale 2 stays
    // at 0, and 1/1024 would give 10. In the third row the 300-wide view covers 600 units at half
    // scale while level-1 tiles span 512, so two columns are wanted.
    for (const Row& r : {
             Row{{0.25f, 0, 0, 0.25f, 0, 0}, view, 2, {{2, 0, 0}}}, // determinant 1/16
             Row{{2, 0, 0, 2, 0, 0}, view, 0, {{0, 0, 0}}},         // determinant 4
             Row{{0.5f, 0, 0, 0.5f, 0, 0}, {0, 300, 0, 100}, 1, {{1, 0, 0}, {1, 1, 0}}},
             Row{Affine::identity(), {256, 300, 0, 10}, 0, {{0, 1, 0}}},                  // touches tile 0 at x = 256
             Row{Affine::identity(), {-20, 0, 0, 10}, 0, {{0, -1, 0}}},                   // touches tile 0 at x = 0
             Row{{1.0f / 1024, 0, 0, 1.0f / 1024, 0, 0}, {0, 64, 0, 64}, 8, {{8, 0, 0}}}, // past the highest level
             Row{Affine::identity(), {10, 10, 0, 10}, 0, {}},                             // no area at all
         }) {
        Indices out;
        EXPECT_EQ(surface.tilearea(r.transform, r.view, out), r.level);
        EXPECT_EQ(out, r.wanted) << r.level;
    }
}

TEST(TiledSurfaceTest, ZoomingOutKeepsReadyTilesAsSubstitutesUntilTheNewOnesAreReady)
{
    TiledSurface<Record> surface;
    surface.init(256, 256, 8);
    const Box view{0, 512, 0, 256};
    std::vector<Record> retired;
    ASSERT_TRUE(surface.updateLayout(Affine::identity(), view, retired));
    EXPECT_EQ(surface.wanted(), (Indices{{0, 0, 0}, {0, 1, 0}}));
    EXPECT_TRUE(surface.tiles()[0].central);
    for (Record& r : surface.tiles()) {
        r.ready = true;
    }

    // Zoomed out twice: level-1 tiles wanted, the two ready level-0 tiles stand in for the first.
    const Affine half{0.5f, 0, 0, 0.5f, 0, 0};
    ASSERT_TRUE(surface.updateLayout(half, view, retired));
    EXPECT_EQ(surface.wanted(), (Indices{{1, 0, 0}, {1, 1, 0}}));
    EXPECT_EQ(surface.kept(), (Indices{{0, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(surface.tiles().size(), 4u);
    EXPECT_TRUE(retired.empty());
    EXPECT_FALSE(surface.find({1, 0, 0})->central);

    // Once it is ready, the substitutes retire.
    surface.find({1, 0, 0})->ready = true;
    // At half scale a height of 256.5 covers 513 units, just past the 512 of row 0, so the wanted
    // tiles differ from those of the last call.
    ASSERT_TRUE(surface.updateLayout(half, Box{0, 512, 0, 256.5f}, retired));
    EXPECT_EQ(surface.kept(), (Indices{{1, 0, 0}}));
    EXPECT_EQ(retired.size(), 2u);

    // A finer ready tile inside a coarser ready one is not kept as well.
    TiledSurfaceBase::Indices wanted, kept, result;
    // At a quarter scale the view covers 2048 by 1024 units. Tile {0, 0, 0} lies within the ready
    // {1, 0, 0} and is dropped; {0, 5, 0}, which starts at x = 1280, lies within no other ready
    // tile and is kept.
    surface.layout({0.25f, 0, 0, 0.25f, 0, 0}, Box{0, 512, 0, 256}, {{0, 0, 0}, {0, 5, 0}, {1, 0, 0}}, wanted, kept,
                   result);
    EXPECT_EQ(wanted, (Indices{{2, 0, 0}, {2, 1, 0}}));
    EXPECT_EQ(kept, (Indices{{0, 5, 0}, {1, 0, 0}}));
    EXPECT_EQ(result, (Indices{{0, 5, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}));

    // Indices are compared at the coarser level, rounded down: -3 / 4 becomes -1, where integer
    // division would give 0, and 5 / 4 becomes 1. Index 4 falls in column 1, not 0, and neighbours
    // on one level do not meet.
    EXPECT_TRUE(TileIndex::intersects({0, -3, 5}, {2, -1, 1}));
    EXPECT_FALSE(TileIndex::intersects({0, 4, 0}, {2, 0, 0}));
    EXPECT_FALSE(TileIndex::intersects({1, 0, 0}, {1, 0, 1}));
}

// A surface of scripted tiles under a manual queue.
class TiledGPUSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override { surface.init(tiles, 256, 256, 8); }

    std::shared_ptr<ScriptedFactory> tiles = std::make_shared<ScriptedFactory>();
    TiledGPUSurface surface;
    ManualQueue queue;
};

TEST_F(TiledGPUSurfaceTest, ContentUpdatesMakeTilesAndBatchOnlyWhatTheySchedule)
{
    const Box view{0, 300, 0, 100};
    surface.updateLayout(queue, Affine::identity(), view);
    EXPECT_EQ(surface.surface().wanted(), (Indices{{0, 0, 0}, {0, 1, 0}}));

    // Scripted tiles ignore the content, so null will do. The box touches only the first tile, but
    // a scripted tile accepts a box that is not empty, so both are queued, in one batch.
    surface.updateContents(queue, nullptr, Box{0, 10, 0, 10}, 0, 2, false);
    ASSERT_EQ(tiles->tiles.size(), 2u);
    EXPECT_EQ(tiles->boxes[1], (Box{256, 512, 0, 256}));
    // Both are central at level 0 and get the contents scale.
    EXPECT_EQ(tiles->scales[0], (geom::Vector<4, float>{1, 256, 256, 2}));
    EXPECT_EQ(queue.count(), 2);
    EXPECT_EQ(tiles->begins, 1);
    EXPECT_EQ(tiles->ends, 1);

    // The queue is emptied so that the next count shows what the second call pushes by itself. An
    // empty box schedules nothing, and then no batch is opened either.
    queue.take();
    surface.updateContents(queue, nullptr, Box::empty(), 0, 2, false);
    EXPECT_EQ(queue.count(), 0);
    EXPECT_EQ(tiles->begins, 1);
    EXPECT_EQ(tiles->ends, 1);

    // Nothing became ready and nothing moved: the layout stays as it was.
    const TiledGPUSurface::Tile* before = surface.surface().tiles().data();
    surface.updateLayout(queue, Affine::identity(), view);
    EXPECT_EQ(surface.surface().tiles().data(), before);
    for (auto& tile : tiles->tiles) {
        tile->complete = true;
    }
    surface.updateLayout(queue, Affine::identity(), view);
    EXPECT_TRUE(surface.surface().tiles()[0].ready);
    EXPECT_EQ(surface.surface().kept(), surface.surface().wanted());
    EXPECT_TRUE(surface.isValid());
    // The record's ready flag dates from the last layout and has not changed; isValid() turns
    // false because the tile itself is asked.
    tiles->tiles[1]->complete = false; // asked again
    EXPECT_FALSE(surface.isValid());
    tiles->tiles[1]->complete = true;

    // Retired tiles are discarded through the queue.
    surface.updateLayout(queue, {1, 0, 0, 1, -600, 0}, view);
    // Moved by -600, the view shows x from 600 to 900, which is columns 2 and 3, so the tiles of
    // columns 0 and 1 retire and the two queued jobs are theirs.
    EXPECT_TRUE(tiles->tiles[0]->discarded);
    EXPECT_TRUE(tiles->tiles[1]->discarded);
    EXPECT_EQ(queue.count(), 2);
}

// Records the region and positions it is asked to draw.
class PositionsContent : public Content {
public:
    using Content::draw;
    void draw(Context&, Context::StateMediator*, const Box& box, unsigned long from, const ResumeState&,
              unsigned long to) const override
    {
        boxes.push_back(box);
        froms.push_back(from);
        tos.push_back(to);
    }
    unsigned long end() const override { return 5; }
    mutable std::vector<Box> boxes;
    mutable std::vector<unsigned long> froms, tos;
};

TEST(TileRequestTest, InvalidationsBeforeARunScheduleOnceWithTheirUnion)
{
    const Box tileBox{0, 100, 0, 100};
    TexturedGPURenderGroupTile tile(tileBox, 1, 100, 100, 1, false);
    auto content = std::make_shared<PositionsContent>();
    // A box outside the tile still schedules the first rendering: the whole tile waits.
    EXPECT_TRUE(tile.invalidate(content, Box{200, 300, 0, 10}, 4));
    EXPECT_FALSE(tile.isComplete());
    // This takes over the waiting request, so the tile is running with nothing left waiting. The
    // outside box that was accepted as a first rendering is now refused.
    tile.setup();
    EXPECT_FALSE(tile.isComplete()); // running
    EXPECT_FALSE(tile.invalidate(content, Box{200, 300, 0, 10}, 4));

    AppleCGGPURenderGroupTile cg(std::make_shared<AppleQuartzContext::Cache>(), tileBox, 1, 100, 100, 1, false);
    // With the first rendering taken over, a box counts only if it overlaps the tile. Both
    // overlapping boxes return true, the second although a request already waits.
    cg.setup();
    EXPECT_FALSE(cg.invalidate(content, Box{-50, -10, 0, 10}, 0));
    EXPECT_TRUE(cg.invalidate(content, Box{10, 20, 10, 20}, 0));
    EXPECT_TRUE(cg.invalidate(content, Box{50, 150, 5, 15}, 0));

    ManualQueue queue;
    auto shared = std::make_shared<AppleCGGPURenderGroupTile>(std::make_shared<AppleQuartzContext::Cache>(), tileBox, 1,
                                                              100, 100, 1, false);
    // A tile may be pushed for each accepted request, since the queue does not add a job that is
    // already waiting.
    queue.push(shared);
    queue.push(shared);
    EXPECT_EQ(queue.count(), 1);
}

} // namespace tiled_surface_test
} // namespace renderer
