/*
 * Checks a three-layer page through its public calls: the ids and partitions of its layers, the
 * refusal of bad indexes, the placing of images, and the events and undo steps that drawing
 * causes. The fixture builds a fresh page for each test and listens to it, writing one letter per
 * event, so a test compares order and count as one short string. Strokes come from drawStroke,
 * which adds a dot to the middle layer inside a journal group. Tests that expect particular events
 * first set the changed flag and, where earlier calls may have logged something, clear the text.
 */
#include "engine/artwork/Artwork.h"

#include "ArtworkTestSupport.h"
#include "engine/artwork/Journal.h"
#include "engine/artwork/Layer.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/shapes/PlaceholderImageProvider.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace artwork;
using namespace artwork::test;

namespace {

struct ChangeLog {
    std::string text;
    void onTouched(const Touched&) { text += "T"; }
    void onModified(const Modified&) { text += "M"; }
};

class ArtworkTest : public ::testing::Test {
protected:
    ArtworkTest() : artwork(threeLayers())
    {
        // The page is already built with its layers here, so nothing from its construction reaches
        // the log and each test starts with empty text.
        artwork.addEventListener(log, &ChangeLog::onTouched);
        artwork.addEventListener(log, &ChangeLog::onModified);
    }
    ~ArtworkTest() override
    {
        // Members die in reverse order, so log goes before artwork; the listeners must be off by
        // then or the page would keep references to a dead object.
        artwork.removeEventListener(log, &ChangeLog::onTouched);
        artwork.removeEventListener(log, &ChangeLog::onModified);
    }

    Artwork artwork;
    ChangeLog log;
};

TEST_F(ArtworkTest, ANewPageHasThreeIsolatedLayersInTheirOwnPartitions)
{
    EXPECT_TRUE(artwork.changed());
    EXPECT_EQ(artwork.layers().graphicId(), 1u);
    // The root took id 1 and the layers 2 to 4, which is why the first stroke on a fresh page gets
    // 5.
    EXPECT_EQ(childIds(artwork.layers()), (std::vector<std::uint64_t>{2, 3, 4}));
    for (int i = 0; i < 3; ++i) {
        auto& layer = dynamic_cast<Layer&>(artwork.layers().childAt(i));
        EXPECT_TRUE(layer.isIsolated());
        EXPECT_EQ(layer.opacity(), 1.0f);
        EXPECT_NE(layer.collective(), &artwork.partition());
        EXPECT_EQ(artwork.layers().indexOfChild(layer), i);
    }
    EXPECT_EQ(artwork.layers().firstLayer(), &artwork.layers().childAt(0));
    EXPECT_EQ(&*artwork.layers().beginAt(2), &artwork.layers().childAt(2));

    // Here the given id 40 is kept, while the fixture's layers pass 0 and are numbered by the
    // page. The layer is only created, not added to the root.
    auto shared = artwork.createLayer(Artwork::sharedPartition, 40, 0.5f);
    EXPECT_EQ(shared->collective(), &artwork.partition());
    EXPECT_EQ(shared->graphicId(), 40u);
    EXPECT_EQ(shared->opacity(), 0.5f);
}

TEST_F(ArtworkTest, LayerIndexesOutsideTheLayersAreRefused)
{
    // One below the range, the first index past the end of three layers, and one far outside.
    for (int index : {-1, 3, 100}) {
        const std::function<void()> calls[] = {[&] { artwork.layers().childAt(index); },
                                               [&] { artwork.layers().beginAt(index); }};
        for (const auto& call : calls) {
            try {
                call();
                FAIL() << index;
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(), "layer index out of range");
            }
        }
    }
    // The dot is a child of the drawing layer, not of the root, so the root's search does not find
    // it.
    auto dot = drawStroke(artwork);
    EXPECT_EQ(artwork.layers().indexOfChild(*dot), -1);
}

struct OrderLog {
    std::string text;
    void onAdding(const graphics::Adding&) { text += "A"; }
    // Upper case if the graphic already has a parent when the change is announced, lower case if
    // it is still loose.
    void onChanging(const graphics::Changing& e) { text += e.graphic.parent() ? "C" : "c"; }
};

TEST_F(ArtworkTest, AnImageGoesOnlyOntoAnImageLayer)
{
    Layer& background = static_cast<Layer&>(artwork.layers().childAt(0));
    OrderLog order;
    background.addEventListener(order, &OrderLog::onAdding);
    background.addEventListener(order, &OrderLog::onChanging);
    const shapes::Image image = shapes::PlaceholderImageProvider::create("photo", 640, 480);
    const geom::Affinity<float> placement{2, 0, 0, 2, 10, 20};
    background.addLayerImage(image, placement, 0.75f);
    // The log is a local that dies before the page, and the ASSERT below can leave the test early,
    // so the listeners come off first.
    background.removeEventListener(order, &OrderLog::onAdding);
    background.removeEventListener(order, &OrderLog::onChanging);

    ASSERT_EQ(background.numChildren(), 1u);
    // One adding, then three changes, all with a parent set: the image is attached before it is
    // altered. A lower-case c would show a change made too early.
    EXPECT_EQ(order.text, "ACCC");
    auto& placed = dynamic_cast<graphics::ImageGraphic&>(background.getFirstChild());
    EXPECT_EQ(placed.image().provider(), image.provider());
    EXPECT_EQ(placed.transform().tx, 10);
    EXPECT_EQ(placed.transform().a, 2);
    EXPECT_EQ(placed.opacity(), 0.75f);
    EXPECT_EQ(placed.collective(), background.collective());
    EXPECT_TRUE(background.hasLayerImages());

    // With a stroke on it the layer no longer takes images: the call returns without throwing and
    // the stroke stays the only child.
    Layer& drawing = drawingLayer(artwork);
    drawStroke(artwork);
    drawing.addLayerImage(image, placement, 1);
    EXPECT_EQ(drawing.numChildren(), 1u);
}

TEST_F(ArtworkTest, FirstLayerAndImageLayers)
{
    Artwork empty(threeLayers(0));
    EXPECT_EQ(empty.layers().firstLayer(), nullptr);
    // A plain group under the root is a child but not a layer, so firstLayer still finds none.
    auto group = graphics::Group::create(&empty.partition());
    empty.layers().addChild(*group);
    EXPECT_EQ(empty.layers().firstLayer(), nullptr);

    Layer& drawing = drawingLayer(artwork);
    // An empty layer qualifies although it holds no image yet; a single stroke ends that.
    EXPECT_TRUE(drawing.isMultiImageLayer());
    EXPECT_FALSE(drawing.hasLayerImages());
    drawStroke(artwork);
    EXPECT_FALSE(drawing.isMultiImageLayer());
    EXPECT_FALSE(drawing.hasLayerImages());
}

// Modified comes once when the flag turns true, Touched with every change: a stroke is two, its new graphic
// taking an id and its adding.
TEST_F(ArtworkTest, TouchedAndModifiedFollowTheChangedFlag)
{
    struct Case {
        bool startChanged;
        std::function<void(Artwork&)> act;
        std::string events;
        bool changedAfter;
    };
    const Case cases[] = {
        {false, [](Artwork& a) { drawStroke(a); }, "TMT", true},
        {false, [](Artwork& a) { drawStroke(a), drawStroke(a); }, "TMTTT", true},
        {true, [](Artwork& a) { drawStroke(a); }, "TT", true},
        {false, [](Artwork& a) { a.setChanged(true); }, "M", true},
        {true, [](Artwork& a) { a.setChanged(true); }, "", true},
        {true, [](Artwork& a) { a.setChanged(false); }, "", false},
        {false, [](Artwork& a) { drawingLayer(a).setOpacity(0.25f); }, "MT", true},
    };
    for (const Case& c : cases) {
        // The flag is set before the text is cleared because turning it on sends Modified itself.
        // All cases share one page, so strokes pile up, but each case starts from its own flag
        // value.
        artwork.setChanged(c.startChanged);
        log.text.clear();
        c.act(artwork);
        EXPECT_EQ(log.text, c.events);
        EXPECT_EQ(artwork.changed(), c.changedAfter);
    }
}

// A graphic made in a layer's collective takes its id from the page's id set before it is added: the touch
// comes first (the autosave writer reads the ids on its own thread and is stopped by it), the flag stays.
TEST_F(ArtworkTest, AGraphicMadeOrDroppedInThePageIsATouchBeforeTheIdsChange)
{
    struct SeedLog {
        Artwork* artwork;
        std::vector<std::uint64_t> seeds;
        // Reads the seed while the event is being delivered, which shows whether the id had been
        // taken by then.
        void onTouched(const Touched&) { seeds.push_back(artwork->idSet().idSeed()); }
    } seeds{&artwork, {}};
    artwork.addEventListener(seeds, &SeedLog::onTouched);
    artwork.setChanged(false);
    const std::uint64_t seed = artwork.idSet().idSeed();

    auto dot = Dot::create(drawingLayer(artwork).collective());
    // The one recorded seed equals the value from before the creation, and the dot then owns
    // exactly that id: touch first, id second.
    EXPECT_EQ(seeds.seeds, (std::vector<std::uint64_t>{seed}));
    EXPECT_EQ(artwork.idSet().idForGraphic(*dot), seed);
    // The dot was never added to a layer, so this drops its last owner and its id is given up,
    // which is the second touch.
    dot.reset();
    EXPECT_EQ(seeds.seeds.size(), 2u);
    EXPECT_EQ(log.text, "TT");
    EXPECT_FALSE(artwork.changed());
    artwork.removeEventListener(seeds, &SeedLog::onTouched);
}

TEST_F(ArtworkTest, StrokesAreUndoneAndRedoneThroughTheDrawingJournal)
{
    drawStroke(artwork);
    drawStroke(artwork);
    Journal& journal = drawingJournal(artwork);
    EXPECT_EQ(journal.numBack(true), 2);

    artwork.setChanged(false);
    log.text.clear();
    journal.trimBack();
    journal.rollBack();
    EXPECT_EQ(childIds(drawingLayer(artwork)), (std::vector<std::uint64_t>{5}));
    // Undoing counts as a change like any other: on a page marked unchanged it raises the flag,
    // then touches.
    EXPECT_EQ(log.text, "MT");
    journal.rollForward();
    // Redo brings the second stroke back under its old id 6 instead of taking a new one.
    EXPECT_EQ(childIds(drawingLayer(artwork)), (std::vector<std::uint64_t>{5, 6}));
    EXPECT_EQ(journal.numForward(), 0);

    // Other layers keep their own, empty, history.
    EXPECT_EQ(static_cast<Partition*>(artwork.layers().childAt(0).collective())->journal().numBack(false), 0);
    // An undone stroke held only by the history goes with the page.
    journal.rollBack();
}

} // namespace
