/*
 * Builds small trees of groups, figures and images and checks what walks over them report. The
 * helpers attach a graphic to its parent as they create it, so the order of helper calls is the
 * child order, and later children lie on top. Renderer tests draw a root into a RecordingContext
 * and compare its list of call strings; traversal tests log names through an inner visitor or read
 * back a computed result. A recorded figure is told apart by its starting x, an image by its
 * width, horizontal shift and opacity.
 */
#include "engine/graphics/visits/DFProcessor.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/visits/GraphicsRenderer.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/graphics/visits/TightBoundsCollector.h"
#include "engine/shapes/PlaceholderImageProvider.h"

#include "RecordingContext.h"

#include <gtest/gtest.h>

using namespace graphics;
using Box = geom::Box<float>;
using Calls = std::vector<std::string>;

namespace {

// A filled unit-wide stroke starting at x.
std::shared_ptr<FigureGraphic> stroke(Group& parent, float x, float y = 0)
{
    auto g = FigureGraphic::create(nullptr);
    shapes::Figure& f = g->mutableFigure();
    // The two points make the bounds (x, y)-(x + 1, y + 1), which the box tests below count on.
    f.mutablePath().moveTo({x, y}, 1);
    f.mutablePath().lineTo({x + 1, y + 1});
    f.mutablePaint().setFill(shapes::FillLayer({0, 0, 0, 1}, false));
    // Many callers drop the returned pointer and still expect the figure to be drawn, so the
    // parent has to keep its child alive.
    parent.addChild(*g);
    return g;
}

// Makes a square image shifted right by tx. A width of 0 leaves the graphic without an image,
// which the tests use to show that such a graphic is walked but neither drawn nor measured.
std::shared_ptr<ImageGraphic> picture(Group& parent, float width, float tx, float opacity = 1)
{
    auto g = ImageGraphic::create(nullptr);
    if (width > 0)
        g->setImage(shapes::PlaceholderImageProvider::create("p", width, width));
    g->setTransform({1, 0, 0, 1, tx, 0});
    g->setOpacity(opacity);
    parent.addChild(*g);
    return g;
}

// A null parent makes a root, which the caller must hold on to for as long as the tree is in use.
std::shared_ptr<Group> group(Group* parent)
{
    auto g = Group::create(nullptr);
    if (parent)
        parent->addChild(*g);
    return g;
}

// Names what an inner visitor is handed.
struct Names : ConstDFVisitor {
    Calls seen;
    void beginGraphic(const Group&) override { seen.push_back("begin"); }
    void endGraphic(const Group&) override { seen.push_back("end"); }
    void visitGraphic(const FigureGraphic& f) override
    {
        // Uses the first point of the first path, cut to a whole number, so a figure needs a
        // non-empty path; stroke() gives it one.
        seen.push_back("figure " + std::to_string(int(f.figure().path()[0].points[0].x())));
    }
    void visitGraphic(const ImageGraphic&) override { seen.push_back("image"); }
};

} // namespace

TEST(GraphicsRenderer, LayersAndMatricesNestAroundTheirGroups)
{
    auto root = group(nullptr);
    root->setTransform({2, 0, 0, 2, 0, 0});
    root->setIsolated(true);
    root->setOpacity(0.8f);
    auto layer = group(root.get());
    layer->setIsolated(true);
    layer->setOpacity(0.5f);
    // The time offset is recorded as a separate "simulation 3" call right after its figure.
    stroke(*layer, 1)->mutableSimulation().addTimeOffset(3);
    auto plain = group(layer.get()); // not isolated: its opacity does nothing
    plain->setOpacity(0.3f);
    plain->setTransform({1, 0, 0, 1, 7, 8});
    stroke(*plain, 2);
    picture(*plain, 0, 1); // no image: nothing drawn
    picture(*root, 640, 5, 0.25f);

    // Level 0 draws with the root's own layer and matrix; level 1 leaves both out but still draws
    // the children.
    for (int levels : {0, 1}) {
        SCOPED_TRACE(levels);
        RecordingContext context;
        VisibleGraphicsRenderer(context, root.get(), levels).draw(*root);
        // The group called layer has no transform, so no push follows "layer 0.5"; plain has one
        // but is not isolated, so it gets a push and no layer.
        Calls expected = {"layer 0.5", "figure 1", "simulation 3", "push 1 7 8",
                          "figure 2",  "pop",      "endLayer",     "image 640 5 0.25"};
        if (levels == 0) {
            // The root's own attributes apply only when no level is skipped.
            expected.insert(expected.begin(), {"layer 0.8", "push 2 0 0"});
            // Closing runs in reverse: the layer was opened before the matrix was pushed, so the
            // pop comes before endLayer.
            expected.insert(expected.end(), {"pop", "endLayer"});
        }
        EXPECT_EQ(context.calls, expected);
        EXPECT_TRUE(context.balanced());
    }

    // The inner visitor sees the walk in the same order.
    RecordingContext context;
    Names names;
    VisibleGraphicsRenderer(context, root.get(), 0, names).draw(*root);
    // Unlike the context, the visitor is also handed the picture without an image, hence "image"
    // straight after "figure 2".
    EXPECT_EQ(names.seen,
              (Calls{"begin", "begin", "figure 1", "begin", "figure 2", "image", "end", "end", "image", "end"}));
}

TEST(GraphicsRenderer, HiddenGraphicsBelowTheOuterLevels)
{
    auto root = group(nullptr);
    root->setVisible(false); // the top graphic, within the outer level
    stroke(*root, 1);
    auto hidden = group(root.get());
    hidden->setVisible(false);
    stroke(*hidden, 2);
    auto shown = group(root.get());
    stroke(*shown, 3);
    stroke(*shown, 4)->setVisible(false);

    RecordingContext context;
    VisibleGraphicsRenderer(context, root.get(), 1).draw(*root);
    // The root's hidden flag is ignored because it lies within the one outer level; below that, a
    // hidden group takes its whole content with it and a hidden figure drops out alone.
    EXPECT_EQ(context.calls, (Calls{"figure 1", "figure 3"}));

    RecordingContext none;
    // With no outer level the root's own flag counts, so nothing is drawn.
    VisibleGraphicsRenderer(none, root.get(), 0).draw(*root);
    EXPECT_TRUE(none.calls.empty());
}

TEST(GraphicsRenderer, FirstNChildrenAndTheRest)
{
    auto root = group(nullptr);
    for (int i = 1; i <= 3; ++i)
        stroke(*root, float(i));
    auto last = group(root.get());
    stroke(*last, 4);
    stroke(*last, 5);

    DFIsInFirstNChildren first(2);
    RecordingContext a;
    FilteredGraphicsRenderer(a, first).draw(*root);
    EXPECT_EQ(a.calls, (Calls{"figure 1", "figure 2"}));

    DFNotInFirstNChildren rest(2);
    RecordingContext b;
    FilteredGraphicsRenderer(b, rest).draw(*root);
    // Only direct children of the root are counted: figures 4 and 5 have positions 0 and 1 inside
    // their group, yet they pass because the group itself is the root's fourth child.
    EXPECT_EQ(b.calls, (Calls{"figure 3", "figure 4", "figure 5"}));

    // A refused group directly under the root leaves the depth as it was: the children after it still count.
    auto mixed = group(nullptr);
    auto leading = group(mixed.get());
    stroke(*leading, 1);
    stroke(*mixed, 2);
    stroke(*mixed, 3);
    DFNotInFirstNChildren afterFirst(1);
    RecordingContext c;
    FilteredGraphicsRenderer(c, afterFirst).draw(*mixed);
    EXPECT_EQ(c.calls, (Calls{"figure 2", "figure 3"}));
}

TEST(GraphicsRenderer, VisibleInBox)
{
    auto root = group(nullptr);
    stroke(*root, 0);                                      // (0, 0)-(1, 1)
    stroke(*root, 10);                                     // touches the box's right edge at x 10
    stroke(*root, 11)->setTransform({1, 0, 0, 1, -11, 0}); // a figure's own transform is not applied
    auto moved = group(root.get());
    moved->setTransform({1, 0, 0, 1, -20, 0});
    stroke(*moved, 25);      // (5, 0) after the group's transform
    stroke(*moved, 50);      // outside
    picture(*root, 10, -15); // image (−15..−5): outside
    picture(*root, 10, -5);  // image (−5..5): inside

    RecordingContext context;
    // The box lists xmin, xmax, ymin, ymax. Touching an edge counts as inside, so the figure
    // spanning x 10 to 11 is drawn, while the one at 11 stays out because its shift of -11 is
    // ignored. An image's own shift does count.
    VisibleInBoxGraphicsRenderer(context, Box{0, 10, 0, 10}, 0).draw(*root);
    EXPECT_EQ(context.calls, (Calls{"figure 0", "figure 10", "push 1 -20 0", "figure 25", "pop", "image 10 -5 1"}));
}

TEST(Traversal, ContinueChildrenStopsAGroupEarly)
{
    struct FirstTwo : BFTraversalPredicate {
        int asked = 0;
        // Asked before a child is visited: answers one and two let figures 1 and 2 through, and
        // the third stops the group.
        bool continueChildren(const Group&, const Graphic&) override { return ++asked <= 2; }
    } stop;
    auto root = group(nullptr);
    for (int i = 1; i <= 4; ++i)
        stroke(*root, float(i));
    Names names;
    ConstBFTraverseAll traversal(&stop);
    ConstAllDFEnumerator enumerator(traversal, names);
    root->visit(static_cast<Graphic::ConstVisitor&>(enumerator));
    // The group still gets its "end", so begin and end stay paired after an early stop.
    EXPECT_EQ(names.seen, (Calls{"begin", "figure 1", "figure 2", "end"}));
    // Figure 4 is never asked about, since the first refusal ends the loop.
    EXPECT_EQ(stop.asked, 3);
}

TEST(Traversal, ConjunctionKeepsBothPredicatesInStep)
{
    // Y refuses one group that X (which keeps a transform stack) enters; the stroke after it must still be
    // measured in the root's coordinates.
    struct RefuseGroup : DFPredicate {
        // Has no default, so it must be set before the walk starts.
        const Group* refused;
        bool beginGraphic(const Group& g) override { return &g != refused; }
        void endGraphic(const Group&) override {}
        bool visitGraphic(const FigureGraphic&) override { return true; }
        bool visitGraphic(const ImageGraphic&) override { return true; }
    };
    auto root = group(nullptr);
    auto far = group(root.get());
    far->setTransform({1, 0, 0, 1, 1000, 0});
    stroke(*far, 0);
    stroke(*root, 2);

    DFIsVisibleInBox x(Box{0, 10, 0, 10}, 0);
    RefuseGroup y;
    y.refused = far.get();
    // When y refuses the group after x has entered it, x must still be told to leave. Otherwise
    // its shift of 1000 would stay on the stack and the second stroke would be measured at x 1002,
    // outside the box.
    DFXandY both(x, y);
    RecordingContext context;
    FilteredGraphicsRenderer(context, both).draw(*root);
    EXPECT_EQ(context.calls, (Calls{"figure 2"}));
}

TEST(Traversal, TightBoundsOfASubtree)
{
    auto root = group(nullptr);
    auto scaled = group(root.get());
    scaled->setTransform({2, 0, 0, 2, 0, 0});
    stroke(*scaled, 3)->setVisible(false); // hidden graphics count: (6, 0)-(8, 2)
    picture(*root, 0, -100);               // no image: adds nothing
    picture(*root, 4, 20);                 // (20, 0)-(24, 4)

    // Starts empty so that the first measured graphic sets the bounds. Joining x 6 to 8 with 20 to
    // 24, and y 0 to 2 with 0 to 4, gives the expected box; counting the picture without an image
    // would have pulled xmin to -100.
    Box box = Box::empty();
    AllGraphicsTightBounds(box).add(*root);
    EXPECT_EQ(box, (Box{6, 24, 0, 4}));
}

TEST(Traversal, TopMostImageUnderABox)
{
    auto layer = group(nullptr);
    auto lower = picture(*layer, 100, 0);
    auto upper = picture(*layer, 100, 50);
    // Lies above both images at x 60 to 61, to show that a figure on top does not hide the image
    // beneath it from the query.
    stroke(*layer, 60);

    auto find = [&](const Box& box) {
        // A new query for each search, so a result found earlier cannot carry over into a search
        // that finds nothing.
        operators::ImageIntersectingBox query(box);
        processGraphicsInBox(*layer, query, box);
        return query.result;
    };
    // The images span x 0 to 100 and 50 to 150, so both meet this box and the later child wins.
    // Once it is hidden, the same box finds the lower one.
    EXPECT_EQ(find({60, 70, 10, 20}), upper.get());
    EXPECT_EQ(find({10, 20, 10, 20}), lower.get());
    EXPECT_EQ(find({200, 210, 10, 20}), nullptr);
    upper->setVisible(false);
    EXPECT_EQ(find({60, 70, 10, 20}), lower.get());
    lower->setVisible(false);
    EXPECT_EQ(find({60, 70, 10, 20}), nullptr);
}
