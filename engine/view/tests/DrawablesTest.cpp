/*
 * Drawables take snapshots of a graphics tree, and a snapshot can play any range of its elements
 * into a context. The tests record those calls and compare them as text. A snapshot's back() and
 * fback() tell where its last element stands and how much of it was drawn, and passing them to a
 * later snapshot continues from there. Other tests cover the filters for the last child, damage,
 * vectors of snapshots, the page background and the grid's spacing.
 */
#include "engine/view/Drawables.h"

#include "engine/graphics/Collective.h"
#include "engine/graphics/Damage.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/view/tests/RecordingContext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <set>

namespace {

using namespace view::impl;
using view::testing::RecordingContext;
using Box = geom::Box<float>;
using Affinity = geom::Affinity<float>;
using Calls = std::vector<std::string>;

// A polyline of n points has n - 1 segments, and the recording context writes that number:
// polyline(3) shows as "figure 2".
shapes::Figure polyline(int points)
{
    shapes::Figure figure;
    figure.mutablePaint().setStroke(shapes::StrokeLayer({0, 0, 0, 1}, 2, false));
    shapes::Curve curve;
    for (int i = 0; i < points; ++i)
        curve.points.push_back({float(10 * i), float(i)});
    figure.mutablePath().push_back(curve);
    return figure;
}

// In a snapshot of this scene the group is element 0 and the stroke element 1. The collective is
// declared first, so it outlives the graphics made from it.
struct Scene {
    Scene()
    {
        group = graphics::Group::create(&collective);
        stroke = graphics::FigureGraphic::create(&collective);
        stroke->setFigure(polyline(3));
        group->addChild(*stroke);
    }
    graphics::Collective collective;
    std::shared_ptr<graphics::Group> group;
    std::shared_ptr<graphics::FigureGraphic> stroke;
};

// Identity transforms and unbounded boxes rule out any clipping, so the calls depend only on the
// range from first up to but not including end, and on the start state.
Calls drawn(const Snapshot& snapshot, unsigned long first, const StartState& start, unsigned long end)
{
    RecordingContext context;
    snapshot.draw(context, false, Affinity::identity(), Affinity::identity(), Box::unbounded(), Box::unbounded(), first,
                  start, end);
    return context.calls;
}

const Calls kIdentity = {"push 1 0 0 1 0 0"};

// Adds the push and pop that surround a group's children. They are expected even when no child is
// drawn, so framed({}) is an empty group and not an empty recording.
Calls framed(Calls inner)
{
    inner.insert(inner.begin(), "push 1 0 0 1 0 0");
    inner.push_back("pop");
    return inner;
}

TEST(DrawableGraphicTest, ResumingALiveFigurePlaysOnlyItsTail)
{
    Scene scene;
    DrawableGraphic drawable(*scene.group, DrawableGraphic::All);
    std::unique_ptr<Snapshot> before(drawable.snap());
    ASSERT_EQ(before->size(), 2u) << "the group and its figure";
    // back() is the index of the last element, one less than the size.
    EXPECT_EQ(before->back(), 1u);
    EXPECT_EQ(drawn(*before, 0, {}, before->size()), framed({"figure 2"}));

    // Six points make 5 segments. The first snapshot recorded 2 as drawn, so the tail has 3. That
    // snapshot must keep its own count even though the live figure has grown since.
    scene.stroke->setFigure(polyline(6));
    std::unique_ptr<Snapshot> after(drawable.snap());
    EXPECT_EQ(drawn(*after, before->back(), before->fback(), after->size()), framed({"figure 3"}));
    // Nothing grew: the tail is empty and nothing is drawn.
    EXPECT_EQ(drawn(*after, after->back(), after->fback(), after->size()), framed({}));
}

TEST(DrawableGraphicTest, WatercolourTimeIsAppliedOnce)
{
    Scene scene;
    scene.stroke->mutableSimulation() = shapes::Simulation(0.25f, false);
    DrawableGraphic drawable(*scene.group, DrawableGraphic::All);
    std::unique_ptr<Snapshot> before(drawable.snap());
    scene.stroke->setFigure(polyline(5));
    // Both the time and the path have grown. Resuming plays only the added time, 0.75 - 0.25 =
    // 0.5, and does not repeat the figure, although it went from 2 to 4 segments.
    scene.stroke->mutableSimulation() = shapes::Simulation(0.75f, false);
    std::unique_ptr<Snapshot> after(drawable.snap());
    EXPECT_EQ(drawn(*after, before->back(), before->fback(), after->size()), framed({"simulation 0.5"}));

    struct Case {
        shapes::Simulation recorded;
        Calls expected;
    };
    // No simulated time recorded: figure and simulation once, whole. Recorded as finished: nothing.
    const Case cases[] = {{shapes::Simulation(), framed({"figure 4", "simulation 0.75"})},
                          {shapes::Simulation(0.1f, true), framed({})}};
    for (const Case& c : cases) {
        // A separate scene supplies the start state, so that the simulation recorded there can
        // differ from the one in the snapshot being drawn.
        Scene recorded;
        recorded.stroke->mutableSimulation() = c.recorded;
        std::unique_ptr<Snapshot> old(DrawableGraphic(*recorded.group, DrawableGraphic::All).snap());
        // The start state holds its value without a type. The cast relies on a graphic's snapshot
        // storing a GraphicDisplayList::Offset, and the copy lets the test alter it without
        // touching the snapshot.
        GraphicDisplayList::Offset offset = *static_cast<const GraphicDisplayList::Offset*>(old->fback().value());
        // Pretends that no part of the path was drawn. The first case then plays all 4 segments
        // and the full time, while a recording marked finished still plays nothing.
        offset.subpath = offset.segments = 0;
        EXPECT_EQ(drawn(*after, after->back(), offset, after->size()), c.expected);
    }
}

TEST(DrawableGraphicTest, FiltersSplitTheLastChildOff)
{
    Scene scene;
    DrawableGraphic last(*scene.group, DrawableGraphic::LastChild), rest(*scene.group, DrawableGraphic::AllButLast);
    // The end of 10 lies beyond the two elements and is harmless, since drawing stops at the last
    // one. With a single child, the last-child filter shows it and the other filter shows an empty
    // group.
    EXPECT_EQ(drawn(*std::unique_ptr<Snapshot>(last.snap()), 0, {}, 10), framed({"figure 2"}));
    EXPECT_EQ(drawn(*std::unique_ptr<Snapshot>(rest.snap()), 0, {}, 10), framed({}));
    EXPECT_TRUE(last == rest) << "the filter is not compared";

    graphics::Damage::ChildCollector collector;
    auto root = graphics::Group::create(&scene.collective);
    root->addChild(*scene.group);
    collector.listener().setRoot(root.get());
    // Building the tree may have left changes in the collector. After the reset, the next update
    // reports only the new figure.
    collector.listener().reset();
    scene.stroke->setFigure(polyline(4));
    collector.listener().update();
    Box box = Box::empty();
    unsigned first = graphics::Damage::kNoPosition;
    rest.addDamage(collector, false, box, first);
    EXPECT_TRUE(box.isEmpty()) << "all but the last never reports damage";
    EXPECT_FALSE(rest.changed(collector) && box.isEmpty() == false);
    // The box is still empty after the first filter, so what it holds now was put there by this
    // call.
    last.addDamage(collector, false, box, first);
    EXPECT_FALSE(box.isEmpty());
    EXPECT_TRUE(last.changed(collector));
}

TEST(DrawableGraphicTest, DictionaryMarksTheLiveElement)
{
    Scene scene;
    auto second = graphics::FigureGraphic::create(&scene.collective);
    second->setFigure(polyline(2));
    scene.group->addChild(*second);
    auto dictionary = std::make_shared<view::Layer::Dictionary>();
    (*dictionary)[base::Flyweight<std::string>("media")] = renderer::Context::Value(1);
    std::unique_ptr<Snapshot> snapshot(DrawableGraphic(*scene.group, DrawableGraphic::All).snap(dictionary, false));
    // The group and its two figures make three elements, and the live one is the last, at index 2.
    ASSERT_EQ(snapshot->size(), 3u);
    EXPECT_EQ(drawn(*snapshot, 0, {}, 3), (Calls{"value media", "push 1 0 0 1 0 0", "figure 2",
                                                 "value " + *renderer::Context::kAtBackHint(), "figure 1", "pop"}));
    // Stopping at 2 leaves the last figure out, and the hint that announces it goes too. The
    // dictionary's own value is still set first.
    EXPECT_EQ(drawn(*snapshot, 0, {}, 2), (Calls{"value media", "push 1 0 0 1 0 0", "figure 2", "pop"}));
}

TEST(SnapshotVectorTest, ChildrenDrawTheirShareOfARange)
{
    Scene a, b;
    b.stroke->setFigure(polyline(4));
    SnapshotVector vector;
    vector.push_back(DrawableGraphic(*a.group, DrawableGraphic::All).snap());
    // An empty graphic of size 0 takes no indices, so the third snapshot starts right after the
    // first, at 2.
    vector.push_back(EmptyGraphic(*a.group, 0).snap());
    vector.push_back(DrawableGraphic(*b.group, DrawableGraphic::All).snap());
    // The sizes add up as 2 + 0 + 2. Elements 0 and 1 belong to the first scene, 2 and 3 to the
    // second.
    EXPECT_EQ(vector.size(), 4u);
    EXPECT_EQ(vector.back(), 3u);
    // Ends inside the second drawable: its group only, no figure.
    EXPECT_EQ(drawn(vector, 1, {}, 3), (Calls{"push 1 0 0 1 0 0", "figure 2", "pop", "push 1 0 0 1 0 0", "pop"}));
    // The range starts at the second scene's figure. Its group is not in the range, yet the figure
    // is still framed by the group's transform.
    EXPECT_EQ(drawn(vector, 3, {}, 4), framed({"figure 3"}));
    std::unique_ptr<Snapshot> copy(vector.clone());
    EXPECT_EQ(drawn(*copy, 0, {}, 4), drawn(vector, 0, {}, 4));
    // Equality looks at the size and not at the group: different groups with size 2 are equal, one
    // group with sizes 2 and 1 is not.
    EXPECT_TRUE(EmptyGraphic(*a.group, 2) == EmptyGraphic(*b.group, 2));
    EXPECT_FALSE(EmptyGraphic(*a.group, 2) == EmptyGraphic(*a.group, 1));
}

TEST(DrawableBackgroundTest, FillsInsideOrFramesOutside)
{
    DrawableBackground background(false, {0, 100, 0, 50}, shapes::Image(), {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1});
    std::unique_ptr<Snapshot> snapshot(background.snap());
    RecordingContext inside;
    // The redrawn box lies wholly inside the page, so one fill cut to that box is enough, without
    // border or outline.
    snapshot->draw(inside, true, Affinity::identity(), Affinity::identity(), {}, {10, 20, 10, 20}, 0, {}, 1);
    EXPECT_EQ(inside.calls, (Calls{"fill 10 10 10 10 1"}));
    RecordingContext outside;
    // At scale 2 the page is 200 by 100, and the box reaches beyond it. The border colour fills
    // the whole box first, 310 by 30; then come the page and its outline. Filling in the other
    // order would cover the page.
    snapshot->draw(outside, true, Affinity{2, 0, 0, 2, 0, 0}, Affinity::identity(), {}, {-10, 300, -10, 20}, 0, {}, 1);
    EXPECT_EQ(outside.calls, (Calls{"fill -10 -10 310 30 0.5", "fill 0 0 200 100 1", "outline 0 0 200 100 1 0"}));
    // The flag and both colours differ here, so equality does not take them into account.
    EXPECT_TRUE(background == DrawableBackground(true, {0, 100, 0, 50}, shapes::Image(), {}, {}));
    Box box = Box::empty();
    unsigned first = 0;
    graphics::Damage::ChildCollector collector;
    DrawableBackground(true, {0, 100, 0, 50}, shapes::Image(), {}, {}).addDamage(collector, true, box, first);
    EXPECT_EQ(box.xmax, FLT_MAX);
}

// The pixel spacings of the vertical grid lines of one colour; lines are snapped to whole pixels, so a spacing
// of 19.2 pixels shows as 19 and 20.
std::set<float> spacings(const RecordingContext& context, float red)
{
    std::vector<float> xs;
    // Vertical lines have the same x at both ends. The colour keeps major and minor lines apart.
    for (const auto& line : context.lines)
        if (line.red == red && line.x0 == line.x1)
            xs.push_back(line.x0);
    std::set<float> result;
    // Neighbours are compared in the order they were drawn, and equal distances collapse in the
    // set. Fewer than two lines give an empty set.
    for (std::size_t i = 1; i < xs.size(); ++i)
        result.insert(xs[i] - xs[i - 1]);
    return result;
}

std::set<float> snapped(float pixels)
{
    // A whole spacing of 18 gives {18}, while 19.2 gives {19, 20}.
    return std::floor(pixels) == pixels ? std::set<float>{pixels}
                                        : std::set<float>{std::floor(pixels), std::ceil(pixels)};
}

TEST(DrawableGridTest, SpacingFollowsTheZoom)
{
    struct Case {
        float unitsPerPixel, major, minor;
    };
    for (Case c : {Case{1, 144, 18}, {4, 144, 36}, {30, 576, 288}}) {
        SCOPED_TRACE(c.unitsPerPixel);
        float spacing = 144;
        int divisions = 8;
        // Both values are changed in place. At 4 units per pixel the lower limits are 32 and 24
        // units: 144 stays, but 144 / 8 = 18 is too fine, so 4 divisions of 36 remain. At 30 the
        // limits are 240 and 180, so the spacing grows to 576 with 2 divisions of 288.
        DrawableGrid::Snap::adjust(spacing, divisions, 8 * c.unitsPerPixel, 6 * c.unitsPerPixel);
        EXPECT_EQ(spacing, c.major);
        EXPECT_EQ(spacing / divisions, c.minor);

        const float k = c.unitsPerPixel;
        // The two transforms must be inverses of each other: one places the lines on pixels, the
        // other leads back to content units.
        const Affinity toPixels{1 / k, 0, 0, 1 / k, 0, 0}, toContent{k, 0, 0, k, 0, 0};
        RecordingContext context;
        // The width of 2304 * k / 8 units is 288 pixels at each zoom, enough for at least two
        // major lines even when they are 144 pixels apart.
        std::unique_ptr<Snapshot>(DrawableGrid().snap())
            ->draw(context, true, toPixels, toContent, {0, 2304 * k / 8, 0, 100}, {}, 0, {}, 1);
        for (const auto& line : context.lines)
            EXPECT_EQ(line.x0, std::round(line.x0)) << "whole pixels";
        EXPECT_EQ(spacings(context, 0.8f), snapped(c.major / k));
        // At 30 units per pixel the minor spacing is 9.6 pixels and shows as 9 and 10. No doubled
        // distance is allowed, so the minor colour must also be drawn where a major line lies.
        EXPECT_EQ(spacings(context, 0.9f), snapped(c.minor / k));
    }
}

} // namespace
