/*
 * The composited strategy spreads a target over a sequence of render groups, so that the active
 * child can be redrawn apart from its neighbours. The tests change one setting, run scheduleUpdate
 * and count the groups in the recording sequence. A second counter shows which setters ask the
 * listener for an update and which wait silently for the next one. Frame, grid, active child,
 * stroking state and partition strategy together decide the number of parts.
 */
#include "engine/view/CompositedViewStrategy.h"

#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/view/tests/RecordingGroups.h"
#include "engine/view/tests/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using view::CompositedViewStrategy;
using view::testing::Counter;
using view::testing::line;
using view::testing::RecordingSequence;

// A target of four children, each a group with two strokes, shown with strategy 1 over a page frame.
class CompositedViewStrategyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = graphics::Group::create(&collective);
        for (int i = 0; i < 4; ++i) {
            children.push_back(graphics::Group::create(&collective));
            for (int j = 0; j < 2; ++j) {
                strokes.push_back(graphics::FigureGraphic::create(&collective));
                // Each stroke gets its own height: those of child 2 lie at y = 20 and 21, so no
                // two strokes of the target coincide.
                strokes.back()->setFigure(line(0, 10, float(10 * i + j)));
                children.back()->addChild(*strokes.back());
            }
            root->addChild(*children.back());
        }
        strategy.setListener(base::closure<view::GraphicViewStrategy>(
            base::Closure<Counter, view::GraphicViewStrategy, view::GraphicViewStrategy>(&counter, &Counter::heard)));
        // The tests start with a frame and without an active child; those that need another
        // arrangement change it themselves.
        strategy.setPartitionStrategy(CompositedViewStrategy::kSplitFirstTwo);
        strategy.setFrame({-512, 512, -384, 384});
        strategy.setTarget(root.get());
    }

    int partsAfterUpdate()
    {
        // A setter alone does not rebuild the parts, so the count is meaningful only after this
        // update.
        strategy.scheduleUpdate();
        return sequence->count();
    }

    graphics::Collective collective;
    std::shared_ptr<graphics::Group> root;
    std::vector<std::shared_ptr<graphics::Group>> children;
    std::vector<std::shared_ptr<graphics::FigureGraphic>> strokes;
    std::shared_ptr<RecordingSequence> sequence = std::make_shared<RecordingSequence>();
    // The sequence is shared with the strategy, which lets the tests look at the groups it makes.
    // It must stay declared before the strategy that is built from it.
    CompositedViewStrategy strategy = CompositedViewStrategy::create(renderer::RenderGroup::Sequence(sequence));
    Counter counter;
};

TEST_F(CompositedViewStrategyTest, PartsAreTheBackgroundTheFirstChildAndTheRestAroundTheActiveChild)
{
    EXPECT_EQ(partsAfterUpdate(), 3) << "background, child 0, children 1 to 3";
    // The active child, wherever it lies, gets a part of its own.
    const std::vector<std::pair<int, int>> cases = {{0, 3}, {1, 4}, {2, 5}, {3, 4}};
    for (const auto& [active, parts] : cases) {
        SCOPED_TRACE(active);
        // With child 2 active the parts are background, child 0, child 1, child 2 and child 3,
        // five in all. With child 3 active, children 1 and 2 stay together and there are four.
        // Child 0 has its own part anyway, so making it active adds none.
        strategy.setActiveChild(children[active].get());
        EXPECT_EQ(partsAfterUpdate(), parts);
    }

    strategy.setActiveChild(nullptr);
    // An empty frame means no background part. The place it frees goes to child 1, so the count
    // stays at 3 although the parts differ.
    strategy.setFrame(geom::Box<float>::empty());
    EXPECT_EQ(partsAfterUpdate(), 3) << "without a frame: child 0, child 1, the rest";
    // The grid needs a part of its own even without a frame, so child 1 goes back into the rest.
    strategy.setShowGrid(true);
    EXPECT_EQ(partsAfterUpdate(), 3) << "the grid, child 0, the rest";

    // The grid is still on here, and it too shares the single part.
    strategy.setPartitionStrategy(CompositedViewStrategy::kSplitAroundActive);
    EXPECT_EQ(partsAfterUpdate(), 1) << "strategy 0 keeps everything together";
}

TEST_F(CompositedViewStrategyTest, StrokingIsTakenUpByTheNextUpdateOnly)
{
    strategy.setActiveChild(children[2].get());
    ASSERT_EQ(partsAfterUpdate(), 5);
    const int heard = counter.count;
    // Old marks are cleared first, so that the check after setIsStroking can tell that it marks
    // nothing by itself.
    for (auto& group : sequence->made)
        group->clearMarks();
    strategy.setIsStroking(true);
    EXPECT_EQ(counter.count, heard) << "no update is asked for";
    for (auto& group : sequence->made)
        EXPECT_TRUE(group->marks.empty());
    // Background, child 0, child 1, the first stroke of child 2, its second stroke and child 3
    // make six. The fixture gives each child two strokes so that there is something on both sides
    // of the cut.
    EXPECT_EQ(partsAfterUpdate(), 6) << "the opaque active group is cut into all-but-last and last";

    // Stroking is still on, so the opacity alone undoes the cut. Opacity applies to a group as a
    // whole; two halves faded separately would show through each other where they overlap.
    children[2]->setOpacity(0.5f);
    EXPECT_EQ(partsAfterUpdate(), 5) << "a translucent group stays whole";
}

TEST_F(CompositedViewStrategyTest, TogglingWithTheChildAtPositionOneNeedsNoRedisplay)
{
    strategy.setFrame(geom::Box<float>::empty()); // position 1 is child 1
    strategy.setActiveChild(children[3].get());
    strategy.scheduleUpdate();

    int heard = counter.count;
    strategy.setActiveChild(children[1].get());
    EXPECT_EQ(counter.count, heard) << "to the child at position 1";
    // The former active child is remembered, and that is what lets the switch back below pass
    // without a redisplay.
    EXPECT_EQ(strategy.previousActiveChild(), children[3].get());
    strategy.scheduleUpdate();
    strategy.setActiveChild(children[3].get());
    EXPECT_EQ(counter.count, heard) << "back to the previous active child";

    // The counter has not moved since it was read, so the single step expected below belongs to
    // child 2 alone.
    strategy.scheduleUpdate();
    strategy.setActiveChild(children[2].get());
    EXPECT_EQ(counter.count, heard + 1) << "any other child redisplays";
    strategy.setActiveChild(children[2].get());
    EXPECT_EQ(counter.count, heard + 1) << "the same child changes nothing";

    heard = counter.count;
    // SetUp already chose this strategy. Unlike the setters that compare first, this one asks for
    // an update even when the value stays the same.
    strategy.setPartitionStrategy(CompositedViewStrategy::kSplitFirstTwo);
    EXPECT_EQ(counter.count, heard + 1) << "the current strategy still redisplays";
}

TEST_F(CompositedViewStrategyTest, ActiveChildrenAreHeldWeakly)
{
    // The group is never added to the target, so this pointer is its only owner and reset destroys
    // it.
    auto extra = graphics::Group::create(&collective);
    strategy.setActiveChild(extra.get());
    EXPECT_EQ(strategy.activeChild(), extra.get());
    extra.reset();
    EXPECT_EQ(strategy.activeChild(), nullptr);
}

TEST_F(CompositedViewStrategyTest, DetachTargetEmptiesEveryGroupAndBothActiveChildren)
{
    strategy.setFrame(geom::Box<float>::empty());
    strategy.setActiveChild(children[3].get());
    strategy.scheduleUpdate();
    // Two active children in turn fill both the active and the previous slot, so detaching has
    // something to clear in each.
    strategy.setActiveChild(children[1].get());
    ASSERT_EQ(strategy.previousActiveChild(), children[3].get());
    ASSERT_EQ(partsAfterUpdate(), 3);

    const int heard = counter.count;
    // Detaching takes effect at once: the groups are checked without another update, and the
    // listener is not told.
    strategy.detachTarget();
    EXPECT_EQ(counter.count, heard);
    EXPECT_EQ(strategy.target(), nullptr);
    EXPECT_EQ(strategy.activeChild(), nullptr);
    EXPECT_EQ(strategy.previousActiveChild(), nullptr);
    for (int i = 0; i < sequence->count(); ++i)
        EXPECT_FALSE(sequence->at(i).hasContent()) << i;

    // The same strategy can be used again after detaching. The frame is still empty and no child
    // is active, so the parts are child 0, child 1 and the rest.
    strategy.setTarget(root.get());
    EXPECT_EQ(partsAfterUpdate(), 3);
    for (int i = 0; i < sequence->count(); ++i)
        EXPECT_TRUE(sequence->at(i).hasContent()) << i;
}

TEST_F(CompositedViewStrategyTest, SettersAskOnlyOnChange)
{
    const int heard = counter.count;
    // The frame and target repeat what SetUp chose, and the values between them are the ones a new
    // strategy starts with. A changed default would show up here as an extra request.
    strategy.setFrame({-512, 512, -384, 384});
    strategy.setBackgroundColor({1, 1, 1, 1});
    strategy.setBorderColor({0.75f, 0.75f, 0.75f, 1});
    strategy.setBackgroundImageFilePath("");
    strategy.setTransform(geom::Affinity<float>::identity());
    strategy.setTarget(root.get());
    EXPECT_EQ(counter.count, heard);

    strategy.setBorderColor({0, 0, 0, 1});
    strategy.setTransform({2, 0, 0, 2, 0, 0});
    // The request is counted even though the file cannot be read and no path is kept, which makes
    // three together with the border and the transform.
    strategy.setBackgroundImageFilePath("/nonexistent/page.png");
    EXPECT_EQ(counter.count, heard + 3);
    EXPECT_EQ(strategy.backgroundImageFilePath(), "") << "an unreadable image leaves none";
    EXPECT_EQ(partsAfterUpdate(), 3);
}

} // namespace
