/*
 * Checks how the two leaf graphics that carry content, a figure and an image, announce changes,
 * report bounds and trade state with their mementos. A ChangeLog listens to the graphic and keeps
 * the box and the additive flag of each event. LiveProvider plays image pixels that change by
 * themselves, and its events must reach the log through the graphic for as long as that graphic
 * shows it.
 */
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/shapes/ImageProvider.h"
#include "engine/shapes/PlaceholderImageProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace graphics;
using Box = geom::Box<float>;
using V2 = geom::Vector<2, float>;

namespace {

struct ChangeLog {
    std::vector<Box> boxes;
    std::vector<bool> additive;
    void onChanging(const Changing& e)
    {
        boxes.push_back(e.box);
        additive.push_back(e.additive);
    }
};

// A provider whose pixels can change under the graphic.
class LiveProvider : public shapes::ImageProvider {
public:
    void visit(DataVisitor& v) override { v.visitProvider(*this); }
    float width() const override { return 10; }
    float height() const override { return 20; }
    std::string url() const override { return "live"; }
    std::string localPath() const override { return {}; }
    void asRGBA(std::uint8_t*, std::size_t, std::size_t) const override {}
    void touch(const Box& box) { dispatchEvent(shapes::ImageChanging(*this, box)); }
};

// Gives a line of degree 1 from (0, 0) to (x, 0), two points in one path piece, with a stroke of
// width 2. The bounds and point counts in the tests rest on these numbers.
shapes::Figure stroke(float x)
{
    shapes::Figure f;
    f.mutablePath().moveTo({0, 0}, 1);
    f.mutablePath().lineTo({x, 0});
    f.mutablePaint().setStroke(shapes::StrokeLayer({0, 0, 0, 1}, 2, false));
    return f;
}

} // namespace

TEST(FigureGraphic, EveryEditIsAnnouncedWithItsBox)
{
    auto g = FigureGraphic::create(nullptr);
    ChangeLog log;
    g->addEventListener(log, &ChangeLog::onChanging);

    const Box segment{1, 2, 3, 4};
    // Asking for a mutable reference is itself the announcement, before anything is written
    // through it, so calls whose result goes unused count as events too. Only this first call
    // passes a box; the others report an empty one.
    g->mutableFigure(segment, true);
    g->mutableFigure();
    g->mutableSimulation(true).addTimeOffset(0.1f);
    g->mutableSimulation();
    g->mutableBumper().moveTo({0, 0}, 1);
    g->setFigure(stroke(5));
    ASSERT_EQ(log.boxes.size(), 6u);
    EXPECT_EQ(log.boxes[0], segment);
    EXPECT_EQ(log.additive, (std::vector<bool>{true, false, true, false, false, false}));
    for (std::size_t i = 1; i < log.boxes.size(); ++i)
        EXPECT_TRUE(log.boxes[i].isEmpty());
    EXPECT_EQ(g->simulation().timeOffset(), 0.1f);
    EXPECT_EQ(g->bumper().size(), 1u);
}

TEST(FigureGraphic, MementoKeepsTheOldStrokeWithoutCopyingIt)
{
    auto g = FigureGraphic::create(nullptr);
    g->setFigure(stroke(5));
    // Unshared, drawing changes the figure in place.
    const shapes::Path* inPlace = &g->figure().path();
    g->mutableFigure().mutablePath().back().points.push_back({6, 0});
    EXPECT_EQ(&g->figure().path(), inPlace);

    auto memento = g->getState();
    auto& held = static_cast<FigureGraphic::Memento&>(*memento);
    // The memento shares the figure's data until the next write through mutableFigure makes the
    // graphic part from it: the memento keeps 3 points, two from stroke plus one pushed, while the
    // graphic goes on to 4.
    EXPECT_TRUE(held.figure().sharesDataWith(g->figure()));

    g->mutableFigure().mutablePath().back().points.push_back({9, 9});
    g->mutableSimulation().setFinished(true);
    EXPECT_EQ(held.figure().path().back().points.size(), 3u);
    EXPECT_FALSE(held.simulation().finished());

    ChangeLog log;
    g->addEventListener(log, &ChangeLog::onChanging);
    // Figure and simulation are exchanged together under a single event, so two swaps leave two
    // boxes in the log.
    memento->swapState(*g);
    EXPECT_EQ(g->figure().path().back().points.size(), 3u);
    EXPECT_FALSE(g->simulation().finished());
    EXPECT_EQ(held.figure().path().back().points.size(), 4u);
    memento->swapState(*g);
    EXPECT_EQ(g->figure().path().back().points.size(), 4u);
    EXPECT_TRUE(g->simulation().finished());
    EXPECT_EQ(log.boxes.size(), 2u);
}

TEST(FigureGraphic, InvalidationBoundsAreTheFiguresTightBounds)
{
    auto g = FigureGraphic::create(nullptr);
    EXPECT_TRUE(g->invalidationBounds().isEmpty());
    g->setFigure(stroke(10));
    // A box lists min x, max x, min y, max y. The stroke width of 2 adds 1 on each side of the
    // line from 0 to 10; the fill adds nothing and leaves a height of zero.
    EXPECT_EQ(g->invalidationBounds(), (Box{-1, 11, -1, 1}));
    g->mutableFigure().mutablePaint().assign(shapes::FillLayer());
    EXPECT_EQ(g->invalidationBounds(), (Box{0, 10, 0, 0}));
}

TEST(ImageGraphic, BoundsAndOutline)
{
    auto empty = ImageGraphic::create(nullptr);
    EXPECT_TRUE(empty->bounds().isEmpty());
    EXPECT_TRUE(empty->invalidationBounds().isEmpty());
    EXPECT_TRUE(ImageGraphic::outline(*empty).path().empty());

    auto g = ImageGraphic::create(nullptr);
    g->setImage(shapes::PlaceholderImageProvider::create("/image.aqua", 640, 480));
    EXPECT_EQ(g->bounds(), (Box{0, 640, 0, 480}));
    auto outline = ImageGraphic::outline(*g);
    ASSERT_EQ(outline.path().size(), 1u);
    EXPECT_EQ(outline.path()[0].degree, 1);
    EXPECT_EQ(outline.path()[0].points, (std::vector<V2>{{0, 0}, {640, 0}, {640, 480}, {0, 480}, {0, 0}}));
    EXPECT_TRUE(outline.paint().empty());

    g->setTransform({0.5f, 0, 0, 0.5f, 10, 20});
    EXPECT_EQ(g->bounds(), (Box{0, 640, 0, 480})); // still pixel space
    // Unlike bounds, the outline has the graphic's transform applied: corner (640, 480) becomes
    // 0.5 * 640 + 10 = 330 and 0.5 * 480 + 20 = 260.
    EXPECT_EQ(ImageGraphic::outline(*g).path()[0].points[2], (V2{330, 260}));
}

TEST(ImageGraphic, ChangesAndProviderEvents)
{
    auto g = ImageGraphic::create(nullptr);
    ChangeLog log;
    g->addEventListener(log, &ChangeLog::onChanging);
    g->setOpacity(1); // unchanged
    g->setTransform(g->transform());
    EXPECT_EQ(log.boxes.size(), 1u);

    auto first = std::make_shared<LiveProvider>(), second = std::make_shared<LiveProvider>();
    // Setting the image is the second event and subscribes the graphic to the provider; the touch
    // then comes through as the third, with its box unchanged.
    g->setImage(shapes::Image(first));
    first->touch({1, 2, 3, 4});
    ASSERT_EQ(log.boxes.size(), 3u);
    EXPECT_EQ(log.boxes[2], (Box{1, 2, 3, 4}));
    EXPECT_FALSE(log.additive[2]);

    g->setImage(shapes::Image(second));
    first->touch({0, 1, 0, 1}); // no longer followed
    second->touch({5, 6, 5, 6});
    ASSERT_EQ(log.boxes.size(), 5u);
    EXPECT_EQ(log.boxes[4], (Box{5, 6, 5, 6}));

    // The memento's swap moves the subscription with the image.
    auto memento = ImageGraphic::Memento(*g);
    g->setImage(shapes::Image(first));
    g->setOpacity(0.5f);
    memento.swapState(*g);
    EXPECT_EQ(g->image().provider(), second.get());
    EXPECT_EQ(g->opacity(), 1.0f);
    const auto before = log.boxes.size();
    first->touch({0, 1, 0, 1});
    EXPECT_EQ(log.boxes.size(), before);
    second->touch({0, 1, 0, 1});
    EXPECT_EQ(log.boxes.size(), before + 1);

    // A graphic that goes away stops listening: the provider outlives it safely.
    g->removeEventListener(log, &ChangeLog::onChanging);
    // The provider is still held here, so its next event would reach a destroyed graphic if the
    // subscription did not end with the graphic.
    g.reset();
    second->touch({0, 1, 0, 1});
}
