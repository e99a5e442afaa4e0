/*
 * Tests how a page is cut into parts and how those parts are kept in step with render groups. A
 * Partition lists drawables and divides them into parts; PartitionView.update compares a new
 * partition with the last one, reuses, inserts or removes groups, and marks the areas to redraw
 * from the damage collector. Recording groups note these calls instead of drawing. The tests at
 * the end take a PartSnapshot of a single part and check its drawing, including checkpoints saved
 * on the way and restored later.
 */
#include "engine/view/Partition.h"

#include "engine/graphics/Collective.h"
#include "engine/graphics/Damage.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/renderer/ContentDescriptor.h"
#include "engine/view/Drawables.h"
#include "engine/view/TiledLayerStates.h"
#include "engine/view/tests/RecordingContext.h"
#include "engine/view/tests/RecordingGroups.h"
#include "engine/view/tests/StateImages.h"
#include "engine/view/tests/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <stdexcept>

namespace {

using view::testing::line;
using namespace view::impl;
using view::testing::RecordingContext;
using view::testing::RecordingGroup;
using view::testing::RecordingSequence;
using Affinity = geom::Affinity<float>;
using Box = geom::Box<float>;

// A page of three layer groups, one stroke each, watched by a damage collector.
struct Page {
    Page()
    {
        root = graphics::Group::create(&collective);
        for (int i = 0; i < 3; ++i) {
            layers.push_back(graphics::Group::create(&collective));
            strokes.push_back(graphics::FigureGraphic::create(&collective));
            strokes.back()->setFigure(line(0, 10, float(10 * i)));
            layers.back()->addChild(*strokes.back());
            root->addChild(*layers.back());
        }
        // The reset comes after the root is set, so building the page does not count as damage.
        collector.listener().setRoot(root.get());
        collector.listener().reset();
    }
    // Clears what the last update consumed.
    void settle() { collector.listener().reset(); }

    graphics::Collective collective;
    std::shared_ptr<graphics::Group> root;
    std::vector<std::shared_ptr<graphics::Group>> layers;
    std::vector<std::shared_ptr<graphics::FigureGraphic>> strokes;
    // Declared last and so destroyed first, while the graphics it watches still exist.
    graphics::Damage::ChildCollector collector;
};

// A partition of the given layers, one part each.
std::unique_ptr<Partition> partsOf(Page& page, std::initializer_list<int> layers)
{
    auto partition = std::make_unique<Partition>();
    for (int i : layers)
        partition->add(DrawableGraphic(*page.layers[i], DrawableGraphic::All));
    // After finish the drawables form one part. The loop then cuts before each position from 1 on:
    // three layers are cut at 1 and 2 and give three parts.
    partition->finish();
    for (int p = 1; p < partition->contentsSize(); ++p)
        partition->split(p);
    return partition;
}

class PartitionViewTest : public ::testing::Test {
protected:
    void clearMarks()
    {
        for (auto& group : groups->made)
            group->clearMarks();
    }
    // The sequence lists its groups twice: made in order of creation, groups in their present
    // order. Comparing the two shows whether a group was reused, moved or newly made.
    std::shared_ptr<RecordingSequence> groups = std::make_shared<RecordingSequence>();
    PartitionView view{renderer::RenderGroup::Sequence(groups), {}};
    Page page;
};

TEST(PartitionTest, SplittingCutsOnePartInTwo)
{
    Page page;
    Partition partition;
    // The root's three layers become three items, at positions 0 to 2. Position 3 is the end, so a
    // split there finds no part, while a split at 2 leaves parts of two items and one.
    partition.add(*page.root, 3, nullptr, false);
    partition.finish();
    ASSERT_EQ(partition.numParts(), 1u);
    EXPECT_EQ(partition.split(0), partition.begin_parts()) << "a part's first position changes nothing";
    EXPECT_EQ(partition.split(3), partition.end_parts());
    EXPECT_EQ(partition.numParts(), 1u);
    auto second = partition.split(2);
    EXPECT_EQ(second->first(), 2);
    EXPECT_EQ(partition.begin_parts()->size(), 2);
    EXPECT_EQ(partition.numParts(), 2u);
}

TEST(PartitionTest, ActiveGroupIsCutBeforeItsLastChild)
{
    Page page;
    auto empty = graphics::Group::create(&page.collective);
    page.root->addChild(*empty);
    Partition partition;
    // Layer 1 is the active group and gives two items, with filters 2 and 1, where its neighbours
    // give one each with filter 0. The childless fourth group gives a placeholder that carries its
    // position, 3.
    partition.add(*page.root, 10, page.layers[1].get(), true);
    std::vector<std::string> kinds;
    for (const DrawableHolder& holder : partition) {
        if (auto* graphic = dynamic_cast<const DrawableGraphic*>(holder.value()))
            kinds.push_back("graphic " + std::to_string(graphic->filter()));
        else if (auto* placeholder = dynamic_cast<const EmptyGraphic*>(holder.value()))
            kinds.push_back("empty " + std::to_string(placeholder->index()));
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"graphic 0", "graphic 2", "graphic 1", "graphic 0", "empty 3"}));
}

TEST_F(PartitionViewTest, EqualPartitionReusesEveryPartViewAndMarksNothing)
{
    auto first = partsOf(page, {0, 1, 2});
    view.update(*first, page.collector, Affinity::identity(), true, true);
    ASSERT_EQ(view.size(), 3);
    ASSERT_EQ(groups->made.size(), 3u);
    for (auto& group : groups->made) {
        EXPECT_EQ(group->marks.size(), 2u) << "marked at creation and fully by its first snapshot";
        // Locks taken during the update must be given back by its end, or the count would stay
        // above zero.
        EXPECT_EQ(group->locks, 0);
        EXPECT_TRUE(group->observed);
    }
    page.settle();
    clearMarks();
    // This is a new Partition object with equal content, so reuse has to rest on comparing the
    // content and not the address.
    auto second = partsOf(page, {0, 1, 2});
    view.update(*second, page.collector, Affinity::identity(), true, true);
    EXPECT_EQ(groups->made.size(), 3u);
    for (auto& group : groups->made) {
        EXPECT_TRUE(group->marks.empty());
        EXPECT_EQ(group->contents, 0);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(groups->groups[i].impl(), groups->made[i]);
}

TEST_F(PartitionViewTest, NewPartBetweenTwoGetsOneGroupAtItsPlace)
{
    auto outer = partsOf(page, {0, 2});
    view.update(*outer, page.collector, Affinity::identity(), true, true);
    page.settle();
    clearMarks();
    // Layers 0 and 2 got made[0] and made[1] in the first update, so the new part for layer 1 gets
    // made[2]. In sequence order that gives 0, 2, 1.
    auto all = partsOf(page, {0, 1, 2});
    view.update(*all, page.collector, Affinity::identity(), true, true);
    ASSERT_EQ(groups->made.size(), 3u);
    ASSERT_EQ(groups->count(), 3);
    EXPECT_EQ(groups->groups[0].impl(), groups->made[0]);
    EXPECT_EQ(groups->groups[1].impl(), groups->made[2]) << "the new group moves between the two";
    EXPECT_EQ(groups->groups[2].impl(), groups->made[1]);
    EXPECT_TRUE(groups->made[0]->marks.empty());
    EXPECT_TRUE(groups->made[1]->marks.empty());
    EXPECT_FALSE(groups->made[2]->marks.empty());

    // And out again: the neighbours stay.
    auto again = partsOf(page, {0, 2});
    view.update(*again, page.collector, Affinity::identity(), true, true);
    EXPECT_EQ(groups->count(), 2);
    EXPECT_EQ(groups->groups[1].impl(), groups->made[1]);
    // The view shrinks with the partition: two parts are left, so index 2 is out of range.
    EXPECT_THROW(view.at(2), std::out_of_range);
}

TEST_F(PartitionViewTest, DamageMarksOnlyTheChangedPartFromItsFirstChange)
{
    auto first = partsOf(page, {0, 1, 2});
    // This maps x to 2x + 5. The stroke grows from 0 to 10 into 0 to 20, so the damage must reach
    // from 5 to 45 in pixels.
    const Affinity zoom{2, 0, 0, 2, 5, 0};
    view.update(*first, page.collector, zoom, true, true);
    page.settle();
    clearMarks();
    page.strokes[1]->setFigure(line(0, 20, 10));
    // The collector has to gather the change before the view update reads it; settle above has
    // already cleared what came from the first update.
    page.collector.listener().update();
    auto second = partsOf(page, {0, 1, 2});
    view.update(*second, page.collector, zoom, true, true);
    EXPECT_TRUE(groups->made[0]->marks.empty());
    EXPECT_TRUE(groups->made[2]->marks.empty());
    ASSERT_EQ(groups->made[1]->marks.size(), 1u);
    const Box pixels = groups->made[1]->marks[0];
    EXPECT_LE(pixels.xmin, 5);
    EXPECT_GE(pixels.xmax, 45) << "the damage is mapped into pixels by the view transform";
    // The part holds one layer, so its redraw may start no later than item 1.
    EXPECT_LE(groups->made[1]->froms[0], 1u);
}

TEST_F(PartitionViewTest, TransformChangeRedrawsBakedPartsAndMovesOthers)
{
    auto partition = partsOf(page, {0});
    view.update(*partition, page.collector, Affinity::identity(), true, true);
    page.settle();
    clearMarks();
    const Affinity pan{1, 0, 0, 1, 30, 40};
    auto baked = partsOf(page, {0});
    view.update(*baked, page.collector, pan, true, true);
    RecordingGroup& group = *groups->made[0];
    ASSERT_EQ(group.marks.size(), 1u);
    EXPECT_EQ(group.marks[0].xmax, FLT_MAX) << "a baked part is redrawn whole";
    // For a baked part the pan goes into the content and the group itself stays in place. The
    // second half of this test expects the reverse: the group takes the pan and no pixels are
    // redrawn.
    EXPECT_TRUE(view.at(0).contentTransform() == pan);
    EXPECT_TRUE(group.transformValue == Affinity::identity());

    // Not baked: the first update keeps the content where it is and moves the group.
    PartitionView moved(renderer::RenderGroup::Sequence(groups), {});
    auto once = partsOf(page, {1});
    moved.update(*once, page.collector, Affinity::identity(), false, true);
    // The second view shares the sequence with the first, so its group is the one made last.
    RecordingGroup& other = *groups->made.back();
    other.clearMarks();
    auto twice = partsOf(page, {1});
    moved.update(*twice, page.collector, pan, false, true);
    EXPECT_TRUE(other.marks.empty());
    EXPECT_EQ(other.contents, 0);
    EXPECT_TRUE(other.transformValue == pan);
    EXPECT_FALSE(moved.at(0).baked());
}

TEST_F(PartitionViewTest, PartsWithAnExtentDrawInTheirOwnPixels)
{
    auto partition = partsOf(page, {0});
    view::Layer::Traits traits;
    traits.descriptor = renderer::kTexturedContent;
    traits.extent = {-512, 512, -384, 384};
    traits.scale = 2;
    // The traits must be set before the update, which sizes the group from them: -512 to 512 gives
    // 1024 and -384 to 384 gives 768.
    partition->begin_parts()->setTraits(traits);
    view.update(*partition, page.collector, Affinity{1, 0, 0, -1, 512, 384}, true, true);
    RecordingGroup& group = *groups->made[0];
    EXPECT_EQ(group.width, 1024);
    EXPECT_EQ(group.height, 768);
    EXPECT_EQ(group.scale, 2);
    EXPECT_EQ(group.descriptor, renderer::kTexturedContent);
    // The content transform moves the lower corner of the extent, -512 and -384, to pixel 0 0. The
    // vertical flip of the view transform is not part of it, and the part is not baked although
    // the update was called with true.
    EXPECT_TRUE(view.at(0).contentTransform() == (Affinity{1, 0, 0, 1, 512, 384}));
    EXPECT_FALSE(view.at(0).baked());
}

TEST(PartSnapshotTest, EmptyPartPaintsLightGrey)
{
    Partition partition;
    partition.finish();
    // Finishing an empty partition still gives one part, so begin_parts can be dereferenced here.
    PartitionView::PartSnapshot snapshot(*partition.begin_parts(), Affinity::identity(), false);
    RecordingContext context;
    // The box is given as xmin, xmax, ymin, ymax, while the recorded call lists both minima before
    // both maxima. The part has no items, so the end of 5 lies past its content and must do no
    // harm.
    snapshot.draw(context, nullptr, {0, 10, 0, 20}, 0, {}, 5);
    EXPECT_EQ(context.calls, (std::vector<std::string>{"fill 0 0 10 20 0.75"}));
}

// Saves a small image as the surface and remembers what it was given back.
class RecordingMediator : public renderer::Context::StateMediator {
public:
    void reset() override {}
    void save(base::KeyValueStore& store) const override
    {
        // The count is raised before it selects the pattern, so the first image saved is pattern
        // 1, which the test below compares with. It is mutable because save is const.
        ++saves;
        store.put("color.tiff", view::testing::patternImage(8, 8, saves));
    }
    void restore(const base::KeyValueStore& store) override { restored = store.get("color.tiff"); }
    mutable int saves = 0;
    std::shared_ptr<base::ImageDataProvider> restored;
};

TEST(PartSnapshotTest, CheckpointsAreSavedWhileDrawingAndRestoredBeforeRedrawing)
{
    Page page;
    Partition partition;
    // The strokes are added as three items of one part, so item positions and state indices run
    // from 0 to 3.
    for (int i = 0; i < 3; ++i)
        partition.add(DrawableGraphic(*page.strokes[i], DrawableGraphic::All));
    partition.finish();
    view::LayerStates states;
    // A checkpoint at 2 holds the surface after items 0 and 1 and before item 2. It starts
    // undefined, which is what asks the drawing to save it.
    auto checkpoint = states.put(2, std::make_shared<base::MemoryKeyValueStore>(), false, false);
    partition.begin_parts()->setStates(states);
    PartitionView::PartSnapshot snapshot(*partition.begin_parts(), Affinity::identity(), false);
    ASSERT_EQ(snapshot.end(), 3u);

    RecordingContext context;
    RecordingMediator mediator;
    snapshot.draw(context, &mediator, Box::unbounded(), 0, {}, 3);
    // The checkpoint is stored on a background queue, so its flag may be read only once that queue
    // is empty.
    static_cast<volatile base::AsynchronousJobQueue&>(write_queue()).wait_empty();
    EXPECT_EQ(mediator.saves, 1);
    EXPECT_TRUE(checkpoint->defined());
    // Saving in the middle must not disturb the drawing: each of the three strokes appears once,
    // between its own push and pop.
    EXPECT_EQ(context.calls, (std::vector<std::string>{"push 1 0 0 1 0 0", "figure 1", "pop", "push 1 0 0 1 0 0",
                                                       "figure 1", "pop", "push 1 0 0 1 0 0", "figure 1", "pop"}));

    // A redraw from 0 starts at the checkpoint instead.
    EXPECT_EQ(snapshot.restore(context, mediator, 3, 0, 3), 2u);
    ASSERT_NE(mediator.restored, nullptr);
    EXPECT_TRUE(base::equal(mediator.restored, view::testing::patternImage(8, 8, 1)));
    EXPECT_EQ(snapshot.restore(context, mediator, 3, 2, 3), 2u) << "nothing newer than the start";
}

} // namespace
