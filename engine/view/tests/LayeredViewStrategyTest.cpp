/*
 * Tests the strategy that splits a page into layers, gives the layers render groups and keeps a
 * journal of stored states for each. The fixture builds a root with two layer groups and a
 * matching list of two layers, and hands the strategy a sequence that records groups instead of
 * drawing. Tests change the target, frame or grid, call scheduleUpdate and look at the recorded
 * groups, or go through journalManager and look at the state map of layer 1. State folders live in
 * a temporary directory, and merges run on a shared background queue.
 */
#include "engine/view/LayeredViewStrategy.h"

#include "engine/base/jobs/JobQueue.h"
#include "engine/base/tests/TestSupport.h"
#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/renderer/ContentDescriptor.h"
#include "engine/view/Drawables.h"
#include "engine/view/TiledLayerStates.h"
#include "engine/view/tests/RecordingGroups.h"
#include "engine/view/tests/StateImages.h"
#include "engine/view/tests/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using base::testing::TemporaryDirectory;
using view::LayeredViewStrategy;
using view::LayerStates;
using view::testing::Counter;
using view::testing::RecordingSequence;

// Gives a state real pixels: TiledLayerStates::write calls it with a store, and the image put
// there becomes the state's content.
class ImageWriter : public view::impl::TiledLayerStates::Writer {
public:
    void operator()(base::KeyValueStore& store) override
    {
        store.put("color.tiff", view::testing::patternImage(8, 8, 1));
    }
};

// The overload without a name records empty strings, so the recorded tuples also show which
// overload was called for each state.
struct Visits : LayeredViewStrategy::JournalVisitor {
    void visit(std::uint64_t index) override { seen.emplace_back(index, "", ""); }
    void visit(std::uint64_t index, const std::string& name, const std::string& path) override
    {
        seen.emplace_back(index, name, path);
    }
    std::vector<std::tuple<std::uint64_t, std::string, std::string>> seen;
};

// A page of two layer groups, shown by a strategy over a sequence that only records.
class LayeredViewStrategyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = graphics::Group::create(&collective);
        for (int i = 0; i < 2; ++i) {
            layerGroups.push_back(graphics::Group::create(&collective));
            root->addChild(*layerGroups.back());
        }
        // The strategy's list is emptied first, so that layer 0 here matches the first group and
        // layer 1 the second.
        strategy.layers().clear();
        strategy.layers().push_back(renderer::kVectorContent);
        strategy.layers().push_back(renderer::kTexturedContent, {0, 64, 0, 64}, 2);
        strategy.journalManager().setRootPath(dir.path());
        // The listener is attached last, so none of the setup is counted and each test starts at
        // zero.
        strategy.setListener(base::closure<view::GraphicViewStrategy>(
            base::Closure<Counter, view::GraphicViewStrategy, view::GraphicViewStrategy>(&counter, &Counter::heard)));
    }

    void addStrokes(int layer, int count)
    {
        for (int i = 0; i < count; ++i) {
            auto figure = graphics::FigureGraphic::create(&collective);
            layerGroups[layer]->addChild(*figure);
            figures.push_back(figure);
        }
    }

    LayerStates& states(int layer) { return strategy.layers().at(layer).journal().current(); }
    // Layer 1 is the one under test in the journal cases. Its states are put in as sparse, and as
    // defined unless the caller says otherwise.
    LayerStates::StatePtr put(std::uint64_t index, bool defined = true)
    {
        return states(1).put(index, std::make_shared<base::MemoryKeyValueStore>(), defined, true);
    }
    std::vector<std::uint64_t> indices(int layer)
    {
        std::vector<std::uint64_t> out;
        for (const auto& [index, state] : states(layer))
            out.push_back(index);
        return out;
    }

    TemporaryDirectory dir;
    graphics::Collective collective;
    std::shared_ptr<graphics::Group> root;
    std::vector<std::shared_ptr<graphics::Group>> layerGroups;
    std::vector<std::shared_ptr<graphics::FigureGraphic>> figures;
    std::shared_ptr<RecordingSequence> groups = std::make_shared<RecordingSequence>();
    // Built from groups, which must therefore be declared above it, as members are initialised in
    // the order of declaration.
    LayeredViewStrategy strategy = LayeredViewStrategy::create(renderer::RenderGroup::Sequence(groups));
    Counter counter;
};

TEST_F(LayeredViewStrategyTest, TargetSettersNotifyOnlyOnChange)
{
    EXPECT_EQ(strategy.target(), nullptr);
    strategy.setTarget(root.get());
    EXPECT_EQ(counter.count, 1);
    strategy.setTarget(root.get());
    EXPECT_EQ(counter.count, 1) << "the same target changes nothing";

    strategy.setFrame({-10, 10, -10, 10});
    strategy.setFrame({-10, 10, -10, 10});
    strategy.setBackgroundColor({1, 1, 1, 1}); // the default
    // This differs from the current colour and counts, while the default background colour above
    // and the empty image path below do not. The target made 1, and frame, border colour and
    // transform bring the count to 4.
    strategy.setBorderColor({0.2f, 0.2f, 0.2f, 1});
    strategy.setBackgroundImageFilePath("");
    strategy.setTransform({1, 0, 0, -1, 5, 5});
    strategy.setTransform({1, 0, 0, -1, 5, 5});
    EXPECT_EQ(counter.count, 4) << "frame, border colour and transform once each";

    strategy.detachTarget();
    EXPECT_EQ(strategy.target(), nullptr);
    EXPECT_EQ(counter.count, 4) << "a detach is silent";
}

TEST_F(LayeredViewStrategyTest, PartsFollowTheLayersWithTheBackgroundInTheFirst)
{
    addStrokes(1, 1);
    strategy.setTarget(root.get());
    strategy.scheduleUpdate();
    ASSERT_EQ(groups->count(), 2) << "without a frame part k shows document layer k";
    EXPECT_EQ(groups->at(0).descriptor, renderer::kVectorContent);
    EXPECT_EQ(groups->at(1).descriptor, renderer::kTexturedContent);
    // The width comes from the layer's extent, 0 to 64, and is not multiplied by its scale of 2.
    EXPECT_EQ(groups->at(1).width, 64);

    strategy.setFrame({-512, 512, -384, 384});
    strategy.scheduleUpdate();
    ASSERT_EQ(groups->count(), 2) << "the background shares part 0 with layer 0";
    EXPECT_EQ(groups->at(1).descriptor, renderer::kTexturedContent);

    strategy.setShowGrid(true);
    strategy.scheduleUpdate();
    EXPECT_EQ(groups->count(), 3) << "the grid takes a part of its own";
}

TEST_F(LayeredViewStrategyTest, JournalManagerCases)
{
    // Folder names come from one counter that clear does not reset.
    EXPECT_EQ(strategy.journalManager().nextStatePath(), dir.file("0"));
    EXPECT_EQ(strategy.journalManager().nextStatePath(), dir.file("1"));
    // Clearing empties layer 1 but leaves the counter alone, so a new state cannot be given the
    // folder name of an earlier one.
    strategy.journalManager().clear(1);
    EXPECT_EQ(strategy.journalManager().nextStatePath(), dir.file("2"));

    // A state already at the index is kept; later ones go.
    auto twelve = put(12);
    put(3);
    put(20);
    // Marking 12 removes 20, since later states no longer follow from the new position. The state
    // at 12 must stay the same object, not an equal new one.
    strategy.journalManager().mark(1, 12, true, true);
    EXPECT_EQ(indices(1), (std::vector<std::uint64_t>{3, 12}));
    EXPECT_EQ(states(1).get(12), twelve);

    // A new state is undefined, sparse unless its rank is a multiple of 20.
    strategy.journalManager().clear(1);
    put(3);
    put(7);
    // States 3 and 7 lie below 12, which gives the new state rank 2, so it is sparse.
    strategy.journalManager().mark(1, 12, true, true);
    ASSERT_TRUE(states(1).get(12));
    EXPECT_TRUE(states(1).get(12)->undefined());
    EXPECT_TRUE(states(1).get(12)->sparse());

    strategy.journalManager().clear(1);
    strategy.journalManager().mark(1, 0, true, false);
    EXPECT_FALSE(states(1).get(0)->sparse()) << "rank 0";
    // With the state at 0 these make twenty below index 20, so the next mark has rank 20 and is
    // stored whole. The one at 21 has rank 21 and is sparse again.
    for (std::uint64_t i = 1; i < 20; ++i)
        put(i);
    strategy.journalManager().mark(1, 20, true, false);
    EXPECT_FALSE(states(1).get(20)->sparse()) << "rank 20";
    strategy.journalManager().mark(1, 21, true, false);
    EXPECT_TRUE(states(1).get(21)->sparse());

    // The schedule of size 35 keeps the last ten and a power-of-two spread below.
    strategy.journalManager().clear(1);
    // This makes 36 states, one more than the schedule covers. The last, at position 35, is
    // outside the schedule and must not be dropped.
    for (std::uint64_t i = 0; i <= 35; ++i)
        put(i);
    std::vector<std::uint64_t> dropped;
    strategy.journalManager().applySchedule(states(1), LayerStates::FixedSchedule(10, 20, 35), dropped);
    EXPECT_EQ(dropped, (std::vector<std::uint64_t>{1, 3, 5, 7, 9}));

    // The layers are 0 and 1, so 2 is just past the end and -1 just before the start.
    EXPECT_THROW(strategy.journalManager().mark(2, 0, true, false), std::out_of_range);
    EXPECT_THROW(strategy.journalManager().hasMark(-1, 0), std::out_of_range);
}

// Keeps positions 8 and 9 only.
struct KeepsEightOn : LayerStates::Schedule {
    // The schedule covers positions 0 to 9, so of the states 5 and 8 used below it rejects 5 and
    // keeps 8.
    std::uint64_t size() const override { return 10; }
    bool keep(std::uint64_t position) const override { return position >= 8; }
};

TEST_F(LayeredViewStrategyTest, CollectStartsOneMergeWhileItRuns)
{
    // Both states are written to folders on disk and stored whole, so the merge has files to work
    // on.
    for (std::uint64_t index : {5u, 8u}) {
        auto state = states(1).put(
            index, base::FileSystemKeyValueStore::createTemporary(dir.file("s" + std::to_string(index))), false, false);
        ImageWriter writer;
        view::impl::TiledLayerStates(states(1)).write(index, writer, false);
    }
    // The volatile overloads take the queue's lock; its worker reads the flag.
    auto& queue = static_cast<volatile base::AsynchronousJobQueue&>(view::impl::drop_queue());
    // The queue is held so that the first merge cannot finish between the two collect calls.
    // Without this the second call might find no merge under way, and the test would depend on
    // timing.
    queue.suspend(false);
    strategy.journalManager().collect(1, KeepsEightOn());
    strategy.journalManager().collect(1, KeepsEightOn());
    // The merge took folder 0, so the next path is 1. A second merge would have taken 1 and made
    // this 2.
    const std::string next = strategy.journalManager().nextStatePath();
    queue.resume();
    EXPECT_EQ(next, dir.file("1")) << "one merge took one folder";
    EXPECT_EQ(strategy.layers().at(1).journal().drops().size(), 1u);
    EXPECT_EQ(indices(1), (std::vector<std::uint64_t>{5, 8})) << "the map holds both until the merge is applied";

    // Waiting finishes the merge and applies its drop record to the map. Before that the map is
    // unchanged, so readers still find state 5.
    strategy.journalManager().waitSync(1);
    EXPECT_EQ(indices(1), (std::vector<std::uint64_t>{8}));
    EXPECT_TRUE(strategy.layers().at(1).journal().drops().empty());
}

TEST_F(LayeredViewStrategyTest, VisitReportsLoadedAndWrittenStatesOnly)
{
    {
        std::ofstream(dir.file("saved.tiff")) << "x";
    }
    // The loaded state is defined at once and is reported through the overload without a name. The
    // state written at 4 is reported with its file name and full path.
    strategy.journalManager().load(1, 0, "color.tiff", dir.path(), "saved.tiff");
    EXPECT_TRUE(states(1).get(0)->defined());
    states(1).put(4, base::FileSystemKeyValueStore::createTemporary(dir.file("four")), false, false);
    ImageWriter writer;
    view::impl::TiledLayerStates(states(1)).write(4, writer, false);
    // A marked state has no content yet, so the visit leaves out 9 although it lies within the
    // requested range.
    strategy.journalManager().mark(1, 9, true, false);

    Visits visits;
    strategy.journalManager().visit(1, 0, 10, visits);
    using Seen = std::tuple<std::uint64_t, std::string, std::string>;
    EXPECT_EQ(visits.seen, (std::vector<Seen>{Seen{0, "", ""}, Seen{4, "color.tiff", dir.file("four/color.tiff")}}));
}

TEST_F(LayeredViewStrategyTest, PrepareForSaveNeedsAPositionAndPixels)
{
    addStrokes(1, 2);
    strategy.setTarget(root.get());
    // The update gives the strategy parts and a position, so the first save below stops for lack
    // of pixels and not for lack of a position.
    strategy.scheduleUpdate();
    // The recording groups have no pixels: nothing to store.
    strategy.journalManager().prepareForSave(1, true);
    EXPECT_TRUE(states(1).empty());
    // Without a target there is no position at all.
    strategy.detachTarget();
    strategy.journalManager().prepareForSave(1, true);
    EXPECT_TRUE(states(1).empty());
}

} // namespace
