/*
 * A strategy turns changes of a graphics tree into redraw marks on one render group, and these
 * tests read the marks back from a recording group. Setters tell the listener at once when a value
 * really changes, while marks appear when scheduleUpdate runs. Changes to the whole picture give
 * an unbounded box, and a changed child gives its own box mapped through the strategy's transform.
 * The last test draws the group's content into a recording context to check the calls themselves.
 */
#include "engine/view/BasicViewStrategy.h"

#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/renderer/ContentDescriptor.h"
#include "engine/view/tests/RecordingContext.h"
#include "engine/view/tests/RecordingGroups.h"
#include "engine/view/tests/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using view::testing::Counter;
using view::testing::line;
using Box = geom::Box<float>;
using view::testing::RecordingGroup;

// A group of one stroke, shown through a group that only records what it is told.
class BasicViewStrategyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = graphics::Group::create(&collective);
        stroke = graphics::FigureGraphic::create(&collective);
        stroke->setFigure(line(0, 10, 0));
        root->addChild(*stroke);
        // The counter goes up each time the strategy asks for an update, so tests compare its
        // value before and after a setter.
        strategy.setListener(base::closure<view::GraphicViewStrategy>(
            base::Closure<Counter, view::GraphicViewStrategy, view::GraphicViewStrategy>(&counter, &Counter::heard)));
    }

    // Marks of one update, after a settled start.
    std::vector<Box> marksOf(const std::function<void()>& change)
    {
        // The first update takes up whatever the test did before, and clearMarks throws its marks
        // away. What the second update leaves comes from the change alone.
        strategy.scheduleUpdate();
        group->clearMarks();
        change();
        strategy.scheduleUpdate();
        return group->marks;
    }

    graphics::Collective collective;
    std::shared_ptr<graphics::Group> root;
    std::shared_ptr<graphics::FigureGraphic> stroke;
    // The group must stay declared before the strategy, whose initializer uses it.
    std::shared_ptr<RecordingGroup> group = std::make_shared<RecordingGroup>(renderer::kVectorContent, 0, 0, 1);
    view::BasicViewStrategy strategy = view::BasicViewStrategy::create(renderer::RenderGroup(group));
    Counter counter;
};

TEST_F(BasicViewStrategyTest, WholeTreeChangesMarkTheWholeGroup)
{
    // The listener hears of the new target at once, before any update has run.
    strategy.setTarget(root.get());
    EXPECT_EQ(counter.count, 1);
    strategy.scheduleUpdate();
    ASSERT_EQ(group->marks.size(), 1u);
    EXPECT_EQ(group->marks[0].xmin, Box::unbounded().xmin) << "a target change is not a mapped box";

    // Each entry must differ from the value then in force, since setting an equal value leaves no
    // mark and would fail the count of one.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"transform",
         [&] {
             strategy.setTransform({2, 0, 0, 2, 5, 5});
         }},
        {"ignore root", [&] { strategy.setIgnoresRootProperties(true); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const std::vector<Box> marks = marksOf(change);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].xmin, Box::unbounded().xmin);
        EXPECT_EQ(marks[0].xmax, Box::unbounded().xmax);
    }
    const int heard = counter.count;
    // These repeat the values that the loop and the start of the test have left in place.
    strategy.setTransform({2, 0, 0, 2, 5, 5});
    strategy.setIgnoresRootProperties(true);
    strategy.setTarget(root.get());
    EXPECT_EQ(counter.count, heard) << "setting the same values again is silent";
    EXPECT_TRUE(marksOf([] {}).empty());
}

TEST_F(BasicViewStrategyTest, IgnoringTheRootSkipsItsOwnChangesButNotAChild)
{
    strategy.setTarget(root.get());
    strategy.setIgnoresRootProperties(true);
    strategy.setTransform({2, 0, 0, 2, 100, 0});

    // The root's move leaves no mark, but it still takes part in placing its children, as the box
    // further down shows.
    EXPECT_TRUE(marksOf([&] { root->setTransform({1, 0, 0, 1, 30, 0}); }).empty());
    EXPECT_TRUE(marksOf([&] { root->setOpacity(0.5f); }).empty());

    auto added = graphics::FigureGraphic::create(&collective);
    added->setFigure(line(20, 30, 10));
    const std::vector<Box> marks = marksOf([&] { root->addChild(*added); });
    ASSERT_EQ(marks.size(), 1u);
    // The child's area in the root (moved by 30), mapped by the strategy's transform.
    const Box& box = marks[0];
    EXPECT_FALSE(box.isEmpty());
    // The line starts at x = 20, the root moves it to 50, and the strategy maps that to 2 * 50 +
    // 100 = 200. Its end goes from 30 to 60 to 220, and y = 10 becomes 20. The checks are
    // inequalities because the stroke's width makes the box larger than the bare line.
    EXPECT_LE(box.xmin, 2 * (20 + 30) + 100);
    EXPECT_GE(box.xmax, 2 * (30 + 30) + 100);
    EXPECT_LT(box.xmax, 1000) << "a mapped box, not the whole group";
    EXPECT_LE(box.ymin, 20);
    EXPECT_GE(box.ymax, 20);

    // Turning the option off is a change to the whole picture too. The first update inside marksOf
    // absorbs it, so the single mark counted below belongs to the opacity.
    strategy.setIgnoresRootProperties(false);
    EXPECT_EQ(marksOf([&] { root->setOpacity(0.25f); }).size(), 1u) << "the root counts once not ignored";
}

TEST_F(BasicViewStrategyTest, TheGroupDrawsTheTargetThroughTheTransform)
{
    strategy.setTarget(root.get());
    strategy.setTransform({1, 0, 0, 1, 100, 0});
    // No update has run yet: setting the target is enough to give the group its content.
    ASSERT_TRUE(group->content);
    view::testing::RecordingContext context;
    group->content->draw(context, Box{0, 1000, -100, 100});
    // The number after figure counts segments, so a line of two points is recorded as 1.
    EXPECT_EQ(context.calls, (std::vector<std::string>{"push 1 0 0 1 100 0", "figure 1", "pop"}));

    view::testing::RecordingContext outside;
    // The stroke lies at x from 100 to 110, left of this box. The figure is skipped, yet the
    // transform is still pushed and popped in balance.
    group->content->draw(outside, Box{500, 1000, -100, 100});
    EXPECT_EQ(outside.calls, (std::vector<std::string>{"push 1 0 0 1 100 0", "pop"})) << "nothing meets the box";
}

} // namespace
