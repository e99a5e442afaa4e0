/*
 * Checks how changes to a drawing layer are recorded, undone and redone. The fixture cases open a
 * group, call mark to start a step, change dots in the layer and close the group; numBack and
 * numForward then tell how many steps rollBack and rollForward have to work with. Changes made
 * with no step open go unrecorded, and several cases use that to set up their starting state. The
 * model case at the end runs random operations against a plain list of states and compares the two
 * after each operation.
 */
#include "engine/artwork/Journal.h"

#include "ArtworkTestSupport.h"
#include "engine/artwork/ArtworkHistoryFactory.h"
#include "engine/artwork/Partition.h"
#include "engine/graphics/GroupMembersMemento.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace artwork;
using namespace artwork::test;

namespace {

class JournalTest : public ::testing::Test {
protected:
    JournalTest() : artwork(threeLayers()), layer(drawingLayer(artwork)), journal(drawingJournal(artwork)) {}

    // The dot is created in the layer's own collective, so adding it does not move it between
    // partitions or give it a new id. The returned pointer lets a test keep the dot alive after
    // the layer has let it go.
    std::shared_ptr<Dot> addDot()
    {
        auto dot = Dot::create(layer.collective());
        layer.addChild(*dot);
        return dot;
    }

    // Must stay declared first: members are initialised in declaration order, and the two
    // references below are taken from this artwork.
    Artwork artwork;
    Layer& layer;
    Journal& journal;
};

TEST_F(JournalTest, ANewJournalHasNothingToUndoAndRefusesToCloseAGroup)
{
    EXPECT_EQ(journal.numBack(false), 0);
    EXPECT_EQ(journal.numForward(), 0);
    // With no steps on either side both calls must return quietly and leave the counts at zero.
    journal.rollBack();
    journal.rollForward();
    EXPECT_EQ(journal.numBack(true), 0);

    // Both ways of closing are held to the same exception text, so abortGroup also reports
    // Journal::endGroup().
    const std::function<void()> closers[] = {[&] { journal.endGroup(); }, [&] { journal.abortGroup(); }};
    for (const auto& close : closers) {
        try {
            close();
            FAIL() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Journal::endGroup()");
        }
    }
    EXPECT_EQ(journal.numBack(false), 0);
}

TEST_F(JournalTest, APropertyChangeIsOneStepThatUndoesAndRedoes)
{
    auto dot = addDot(); // outside a group: not recorded
    EXPECT_EQ(journal.numBack(false), 0);

    journal.beginGroup();
    // The step starts while x is 0, so undo has to bring back 0 and redo has to bring back 5.
    journal.mark();
    dot->moveTo(5);
    journal.endGroup();
    journal.trimBack();
    EXPECT_EQ(journal.numBack(false), 1);

    journal.rollBack();
    EXPECT_EQ(dot->x(), 0);
    EXPECT_EQ(journal.numBack(false), 0);
    EXPECT_EQ(journal.numForward(), 1);
    journal.rollForward();
    EXPECT_EQ(dot->x(), 5);
    EXPECT_EQ(journal.numForward(), 0);
}

// A leaf whose captured state cannot be put back while `stuck` holds.
class StuckDot : public graphics::Leaf {
public:
    static std::shared_ptr<StuckDot> create(graphics::Collective* c, const bool& stuck)
    {
        // The constructor is private, which rules out std::make_shared here.
        return std::shared_ptr<StuckDot>(new StuckDot(c, stuck));
    }
    std::unique_ptr<graphics::Graphic::Memento> getState() const override
    {
        return std::make_unique<StuckMemento>(*this, stuck_);
    }
    void visit(Visitor&) override {}
    void visit(ConstVisitor&) const override {}
    // The fifth value is the horizontal translation, so the dot's position lives in its transform
    // and is part of the captured state.
    void moveTo(float x) { setTransform(geom::Affinity<float>{1, 0, 0, 1, x, 0}); }

private:
    struct StuckMemento : graphics::Leaf::Memento {
        StuckMemento(const Graphic& graphic, const bool& stuck) : Leaf::Memento(graphic), stuck(stuck) {}
        void swapState(Graphic& graphic) override
        {
            // Throws before the base class swaps anything, so a failed attempt leaves both the
            // graphic and the memento unchanged and the same step can be tried again.
            if (stuck) {
                throw std::runtime_error("stuck");
            }
            Leaf::Memento::swapState(graphic);
        }
        // A reference, not a copy: a memento captured while the flag was false still sees the test
        // switch it on later.
        const bool& stuck;
    };
    StuckDot(graphics::Collective* c, const bool& stuck) : Leaf(c, 0), stuck_(stuck) {}
    const bool& stuck_;
};

TEST_F(JournalTest, AnUndoOrRedoThatFailsKeepsItsStepAndSaysWhyInTheDebugLog)
{
    bool stuck = false;
    auto dot = StuckDot::create(layer.collective(), stuck);
    layer.addChild(*dot);
    journal.beginGroup();
    journal.mark();
    dot->moveTo(5);
    journal.endGroup();
    journal.trimBack();

    // Declared before the capture because the callback writes into it by reference, and locals are
    // destroyed in reverse order.
    std::vector<std::pair<ns::LogLevel, std::string>> lines;
    ns::LogCapture capture([&](ns::LogLevel level, std::string_view text) { lines.emplace_back(level, text); });
    stuck = true;
    journal.rollBack();
    // The failed undo did not throw out of rollBack, and its step is still there to be undone once
    // the flag is cleared.
    EXPECT_EQ(journal.numBack(false), 1);
    stuck = false;
    journal.rollBack();
    EXPECT_EQ(journal.numForward(), 1);
    stuck = true;
    journal.rollForward();
    EXPECT_EQ(journal.numForward(), 1);

    // Comparing the whole list also shows that the successful undo between the two failures logged
    // nothing.
    const std::vector<std::pair<ns::LogLevel, std::string>> expected = {
        {ns::LogLevel::Debug, "Journal undo failed: stuck"},
        {ns::LogLevel::Debug, "Journal redo failed: stuck"},
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(JournalTest, AGroupThatRecordsNothingKeepsTheRedoSteps)
{
    drawStroke(artwork);
    journal.rollBack();
    ASSERT_EQ(journal.numForward(), 1);

    // Neither an empty group nor a group with a mark but no change may discard the redo step. Only
    // the real stroke further down does that.
    journal.beginGroup();
    journal.endGroup();
    EXPECT_EQ(journal.numForward(), 1);
    journal.beginGroup();
    journal.mark();
    journal.endGroup();
    EXPECT_EQ(journal.numForward(), 1);

    drawStroke(artwork);
    EXPECT_EQ(journal.numForward(), 0);
    // One step, not two: the undone stroke is gone and the empty groups have left nothing to
    // count.
    EXPECT_EQ(journal.numBack(false), 1);
}

// The step must span both marks. Undo returns to x = 0 with only the first dot present, not to the
// state at the second mark, where x was 1 and both dots were in the layer. Redo goes straight to x
// = 2 with only the second dot.
TEST_F(JournalTest, TwoMarksInOneGroupCloseIntoOneStepThatRestoresTheFirstState)
{
    auto dot = addDot();
    journal.beginGroup();
    journal.mark();
    dot->moveTo(1);
    auto second = addDot();
    journal.mark();
    dot->moveTo(2);
    // Takes out the first dot, which was added before the second. The local pointer keeps it
    // alive, so its x can still be read after the redo.
    layer.removeChild(layer.begin());
    journal.endGroup();
    journal.trimBack();
    EXPECT_EQ(journal.numBack(false), 1);

    journal.rollBack();
    EXPECT_EQ(dot->x(), 0);
    EXPECT_EQ(layer.children(), graphics::Group::Children{dot});
    journal.rollForward();
    EXPECT_EQ(dot->x(), 2);
    EXPECT_EQ(layer.children(), graphics::Group::Children{second});
}

TEST_F(JournalTest, AbortingAStrokeTakesItAwayAndLeavesTheCounts)
{
    drawStroke(artwork);
    journal.beginGroup();
    journal.mark();
    // The shared pointer returned by addDot ends with this statement, so the test holds no
    // ownership. The weak pointer can then show that neither the layer nor the journal keeps the
    // dot after the abort.
    std::weak_ptr<Dot> aborted = addDot();
    aborted.lock()->moveTo(3);
    journal.abortGroup();
    EXPECT_EQ(layer.numChildren(), 1u);
    EXPECT_TRUE(aborted.expired());
    EXPECT_EQ(journal.numBack(false), 1);
    // An aborted group is not an undo: it must not turn up as something to redo.
    EXPECT_EQ(journal.numForward(), 0);
}

TEST_F(JournalTest, AGraphicMadeInAStepKeepsItsLaterChangesThroughUndo)
{
    journal.beginGroup();
    journal.mark();
    auto dot = addDot();
    dot->moveTo(4);
    journal.endGroup();
    journal.rollBack();
    EXPECT_EQ(layer.numChildren(), 0u);
    // Undo takes the dot out of the layer but does not reset it to x = 0. The insertion is what
    // gets reversed, so redo puts back the same dot, still at 4.
    EXPECT_EQ(dot->x(), 4);
    journal.rollForward();
    EXPECT_EQ(layer.numChildren(), 1u);
    EXPECT_EQ(dot->x(), 4);
}

TEST_F(JournalTest, AGraphicThatGoesAwayLeavesEveryStep)
{
    auto dot = addDot();
    journal.beginGroup();
    journal.mark();
    dot->moveTo(1);
    journal.endGroup();
    journal.beginGroup();
    journal.mark();
    dot->moveTo(2);
    journal.endGroup();
    ASSERT_EQ(journal.numBack(true), 2);

    layer.removeChild(layer.begin()); // not recorded: no group is open
    // Drops the last pointer held by the test. Both steps concern this dot alone, so they have
    // nothing left to restore.
    dot.reset();
    // The two counts differ here: numBack(false) still includes the emptied steps, numBack(true)
    // leaves them out, and trimBack is what removes them.
    EXPECT_EQ(journal.numBack(false), 2);
    EXPECT_EQ(journal.numBack(true), 0);
    journal.trimBack();
    EXPECT_EQ(journal.numBack(false), 0);
}

TEST_F(JournalTest, InsertMementoNeedsACurrentStep)
{
    auto memento = graphics::Group::MembersMemento::createInsert(0);
    journal.insertMemento(layer, std::move(memento));
    // std::move is only a cast, so the pointer shows whether the journal took the memento. Without
    // a current step it stays with the caller and can be offered again.
    EXPECT_NE(memento, nullptr);
    addDot();
    // A mark outside any group is enough to make a current step.
    journal.mark();
    journal.insertMemento(layer, std::move(memento));
    EXPECT_EQ(memento, nullptr);
    journal.rollBack();
    // The memento stands for an insertion at index 0, so undoing it removes the dot there even
    // though adding that dot was not recorded.
    EXPECT_EQ(layer.numChildren(), 0u);
}

TEST_F(JournalTest, TheHistoryFactoryMakesOneStepPerChild)
{
    addDot();
    addDot();
    addDot();
    ArtworkHistoryFactory(artwork).create(1);
    EXPECT_EQ(journal.numBack(false), 3);
    journal.rollBack();
    // The dots received ids 5, 6 and 7 in order of creation, and the newest is undone first.
    EXPECT_EQ(childIds(layer), (std::vector<std::uint64_t>{5, 6}));
    journal.rollBack();
    journal.rollBack();
    EXPECT_EQ(layer.numChildren(), 0u);
    journal.rollForward();
    EXPECT_EQ(childIds(layer), (std::vector<std::uint64_t>{5}));
    // The artwork has three layers, so 3 is the first index past the end.
    EXPECT_THROW(ArtworkHistoryFactory(artwork).create(3), std::out_of_range);
}

// Random strokes, erasures, moves, aborts, undo, redo and trimming against a list of page states.
TEST(JournalModel, TheDrawingLayerFollowsAListOfStates)
{
    using State = std::vector<std::pair<const graphics::Graphic*, float>>;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // Fixed seeds make a failure repeatable; the assertion message gives the seed and
        // operation to look for.
        std::mt19937 random(seed);
        Artwork artwork(threeLayers());
        Layer& layer = drawingLayer(artwork);
        Journal& journal = drawingJournal(artwork);
        // Because no dot dies, its address cannot be reused by another dot within a run, and no
        // step loses its graphic. The second point is why numBack(true) and numBack(false) can be
        // expected to agree below.
        std::vector<std::shared_ptr<Dot>> alive; // keeps every dot, so states can name them

        auto snapshot = [&] {
            State state;
            for (const auto& child : layer.children()) {
                state.emplace_back(child.get(), child->transform().tx);
            }
            return state;
        };
        std::vector<State> states{snapshot()};
        std::size_t position = 0;
        auto recordStep = [&] {
            // A new step discards the states that could have been redone. With five states and
            // position 2, three are kept, the new one makes four, and position becomes 3.
            states.resize(position + 1);
            states.push_back(snapshot());
            ++position;
        };
        // Needs at least one child, otherwise the modulo divides by zero. Callers check the count
        // or have just inserted a dot.
        auto someChild = [&]() -> graphics::Group::iterator {
            return layer.begin() + static_cast<std::ptrdiff_t>(random() % layer.numChildren());
        };

        for (int op = 0; op < 200; ++op) {
            const unsigned what = random() % 8;
            if (what <= 2) { // a stroke, sometimes with a second step that moves or erases
                journal.beginGroup();
                journal.mark();
                if (layer.numChildren() > 0 && random() % 2) {
                    static_cast<Dot&>(*someChild()).moveTo(static_cast<float>(op) + 0.5f);
                }
                auto dot = Dot::create(layer.collective());
                alive.push_back(dot);
                layer.insertChild(layer.begin() + static_cast<std::ptrdiff_t>(random() % (layer.numChildren() + 1)),
                                  *dot);
                if (random() % 2) {
                    journal.mark();
                    if (random() % 2) {
                        // A whole number here and a half in the first move, for example 7 and 7.5
                        // at operation 7, keep the two moves distinguishable in the states.
                        static_cast<Dot&>(*someChild()).moveTo(static_cast<float>(op));
                    } else {
                        layer.removeChild(someChild());
                    }
                }
                journal.endGroup();
                journal.trimBack();
                // Two marks or one, the group counts as a single step, so the model gains one
                // state.
                recordStep();
            } else if (what == 3 && layer.numChildren() > 0) { // an eraser step
                journal.beginGroup();
                journal.mark();
                layer.removeChild(someChild());
                journal.endGroup();
                journal.trimBack();
                recordStep();
            } else if (what == 4) { // a stroke that is given up
                journal.beginGroup();
                journal.mark();
                auto dot = Dot::create(layer.collective());
                alive.push_back(dot);
                layer.addChild(*dot);
                // More than one child means the first is an older dot and not the one just added,
                // so the abort also has to restore a move.
                if (layer.numChildren() > 1 && random() % 2) {
                    static_cast<Dot&>(layer.getFirstChild()).moveTo(-1);
                }
                journal.abortGroup();
            } else if (what == 5 || what == 6) {
                journal.trimBack();
                if (journal.numBack(false) > 0) {
                    journal.rollBack();
                    --position;
                }
            } else {
                // Also reached when an erasure was drawn but the layer is empty.
                if (journal.numForward() > 0) {
                    journal.rollForward();
                    ++position;
                }
            }
            ASSERT_EQ(snapshot(), states[position]) << "seed " << seed << " op " << op;
            ASSERT_EQ(journal.numBack(true), static_cast<int>(position));
            ASSERT_EQ(journal.numBack(false), static_cast<int>(position));
            ASSERT_EQ(journal.numForward(), static_cast<int>(states.size() - 1 - position));
            // Undo and redo put children back, and each one present must name this layer as its
            // parent again.
            for (const auto& child : layer.children()) {
                ASSERT_EQ(child->parent(), &layer);
            }
        }
    }
}

} // namespace
