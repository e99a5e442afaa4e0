#include "ArtworkTestSupport.h"
#include "engine/artwork/ArtworkHistoryFactory.h"
#include "engine/artwork/Journal.h"
#include "engine/artwork/Partition.h"
#include "engine/base/Fault.h"
#include "engine/base/jobs/Progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>
#include "platform/foundation/testing/RemoveTree.h"

using namespace artwork;
using namespace artwork::test;

namespace {

class HistoryTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "history-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        path = (folder / "history.txt").string();
    }
    void TearDown() override { (void)ns::testing::removeTree(folder); }

    // The page writer's way: an empty file first, then the history into it.
    std::string save(Journal& journal)
    {
        put("");
        journal.saveHistoryToFile(path);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void put(const std::string& text)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }

    // A page with the given number of dots on the drawing layer, ids 5 onwards, and no history.
    static std::unique_ptr<Artwork> page(int dots)
    {
        auto artwork = std::make_unique<Artwork>(threeLayers());
        Layer& layer = drawingLayer(*artwork);
        for (int i = 0; i < dots; ++i) {
            layer.addChild(*Dot::create(layer.collective(), 5 + i));
        }
        return artwork;
    }

    std::filesystem::path folder;
    std::string path;
};

TEST_F(HistoryTextTest, TheSynthesisedHistoryIsWrittenReadAndUndoneAlike)
{
    auto original = page(2);
    ArtworkHistoryFactory(*original).create(1);
    EXPECT_EQ(save(drawingJournal(*original)), "|3::6|3::4 6");

    auto loaded = page(2);
    Journal& journal = drawingJournal(*loaded);
    journal.clear();
    EXPECT_TRUE(journal.parseHistoryFromFile(path, base::Progress::defaultProgress()));
    EXPECT_EQ(journal.numBack(false), 2);
    EXPECT_EQ(journal.numForward(), 0);

    for (Artwork* artwork : {original.get(), loaded.get()}) {
        Journal& j = drawingJournal(*artwork);
        const Layer& layer = drawingLayer(*artwork);
        j.rollBack();
        EXPECT_EQ(childIds(layer), (std::vector<std::uint64_t>{5}));
        j.rollBack();
        EXPECT_TRUE(childIds(layer).empty());
        j.rollBack();
        j.rollForward();
        j.rollForward();
        EXPECT_EQ(childIds(layer), (std::vector<std::uint64_t>{5, 6}));
        EXPECT_EQ(j.numForward(), 0);
    }
}

// Strokes drawn and partly undone: only the applied steps are stored (the newest one still as a full list when no
// stroke followed it), and they read back into a page that holds what was on screen.
TEST_F(HistoryTextTest, RecordedStrokesRoundTripWithoutTheirRedoSteps)
{
    struct Case {
        int strokes;
        int undos;
        const char* text;
    };
    const Case cases[] = {
        {5, 2, "|3::6|3::4 6|3::8 6"},
        {3, 0, "|3::6|3::4 6|3:5 6:"},
    };
    for (const Case& c : cases) {
        auto original = page(0);
        for (int i = 0; i < c.strokes; ++i) {
            drawStroke(*original);
        }
        Journal& journal = drawingJournal(*original);
        for (int i = 0; i < c.undos; ++i) {
            journal.rollBack();
        }
        EXPECT_EQ(save(journal), c.text);

        const int steps = c.strokes - c.undos;
        auto loaded = page(steps);
        Journal& reread = drawingJournal(*loaded);
        EXPECT_TRUE(reread.parseHistoryFromFile(path, base::Progress::defaultProgress()));
        EXPECT_EQ(reread.numBack(false), steps);
        EXPECT_EQ(reread.numForward(), 0);
        for (int undo = steps; undo > 0; --undo) {
            reread.rollBack();
            journal.rollBack();
            EXPECT_EQ(childIds(drawingLayer(*loaded)), childIds(drawingLayer(*original))) << c.text;
        }
        EXPECT_TRUE(childIds(drawingLayer(*loaded)).empty());
        for (int redo = 0; redo < steps; ++redo) {
            reread.rollForward();
            journal.rollForward();
            EXPECT_EQ(childIds(drawingLayer(*loaded)), childIds(drawingLayer(*original))) << c.text;
        }
    }
}

TEST_F(HistoryTextTest, AStepThatOnlyMovedAGraphicIsNotStored)
{
    auto artwork = page(0);
    auto dot = drawStroke(*artwork);
    Journal& journal = drawingJournal(*artwork);
    journal.beginGroup();
    journal.mark();
    dot->moveTo(9);
    journal.endGroup();
    EXPECT_EQ(journal.numBack(false), 2);
    EXPECT_EQ(save(journal), "|3::6");
}

TEST_F(HistoryTextTest, EmptyInputLeavesTheHistoryAsItWas)
{
    auto artwork = page(2);
    ArtworkHistoryFactory(*artwork).create(1);
    Journal& journal = drawingJournal(*artwork);
    EXPECT_TRUE(journal.parseHistoryFromFile("", base::Progress::defaultProgress()));
    put("");
    EXPECT_TRUE(journal.parseHistoryFromFile(path, base::Progress::defaultProgress()));
    EXPECT_EQ(journal.numBack(false), 2);

    EXPECT_THROW(journal.parseHistoryFromFile((folder / "missing.txt").string(), base::Progress::defaultProgress()),
                 base::Fault);
}

class Cancelled : public base::Progress {
public:
    bool cancelProgress() const override { return true; }
};

TEST_F(HistoryTextTest, CancellingTheReadLeavesNoSteps)
{
    auto artwork = page(2);
    put("|3::6|3::4 6");
    EXPECT_FALSE(drawingJournal(*artwork).parseHistoryFromFile(path, Cancelled()));
    EXPECT_EQ(drawingJournal(*artwork).numBack(false), 0);
}

// The history comes from other devices: anything that does not fit the page is no history at all, and undo
// stays inside the layer.
TEST_F(HistoryTextTest, AHistoryThatDoesNotFitThePageIsDropped)
{
    struct Case {
        const char* text;
        int steps; // 0: refused
    };
    const Case cases[] = {
        {"|3::6|3::4 6", 2},      // fits: the control
        {"||3::6,|,3::4 6|", 2},  // empty pieces and items are skipped
        {"|3::6|3::4 6,3::6", 2}, // a second entry for the group is ignored
        {"|3::6|99::4 6", 0},     // no such group
        {"|3:99:6", 0},           // no such member
        {"|5::6", 0},             // a dot is not a group
        {"|1::6", 0},             // the root belongs to another history
        {"|3::8 6", 0},           // runs past the children
        {"|3::4", 0},             // leaves a child over
        {"|3::6 6 6", 0},         // takes away more than there is
        {"|3::6|3::6|3::6", 0},   // the oldest step finds the layer empty
        {"|3::7", 0},             // unknown kind
        {"|3::0", 0},             // no count
        {"|3::-6", 0},            // negative
        {"|3::2147483646", 0},    // huge count
        {"|3:5:8 5", 0},          // brings back a graphic that is already there
        {"|3:7 7:8 9", 0},        // brings back one graphic twice
        {"|3:3:8 5", 0},          // puts the layer into itself
        {"|3:2:8 5", 0},          // takes a graphic of another layer
        {"|3:5 5:", 0},           // a full list with a graphic twice
        {"|3:7:8 5", 1},          // brings back the graphic that is out of the layer: fits
        {"|3:5 7 6:", 1},         // a full list with it: fits
    };
    for (const Case& c : cases) {
        auto artwork = page(3);
        // 7 stays a graphic of the layer's partition, out of the layer, as an undone stroke is.
        const std::shared_ptr<graphics::Graphic> out = drawingLayer(*artwork).getLastChild().shared_from_this();
        drawingLayer(*artwork).removeLastChild();
        ASSERT_EQ(drawingLayer(*artwork).collective()->graphicForId(7), out.get());
        Journal& journal = drawingJournal(*artwork);
        put(c.text);
        EXPECT_TRUE(journal.parseHistoryFromFile(path, base::Progress::defaultProgress())) << c.text;
        EXPECT_EQ(journal.numBack(false), c.steps) << c.text;
        for (int i = 0; i < 4; ++i) {
            journal.rollBack();
        }
        for (int i = 0; i < 4; ++i) {
            journal.rollForward();
        }
        EXPECT_EQ(childIds(drawingLayer(*artwork)), (std::vector<std::uint64_t>{5, 6})) << c.text;
    }
}

// The tree below a group as text, with every parent link and every graphic's single place checked on the way.
std::string treeOf(const graphics::Group& group, std::set<const graphics::Graphic*>& seen)
{
    std::string out = "(";
    for (const auto& child : group.children()) {
        EXPECT_EQ(child->parent(), &group) << child->graphicId();
        EXPECT_TRUE(seen.insert(child.get()).second) << child->graphicId() << " twice";
        out += std::to_string(child->graphicId());
        if (const auto* inner = dynamic_cast<const graphics::Group*>(child.get()); inner && seen.size() < 64) {
            out += treeOf(*inner, seen);
        }
        out += " ";
    }
    return out + ")";
}

std::string treeOf(const graphics::Group& group)
{
    std::set<const graphics::Graphic*> seen{&group};
    return treeOf(group, seen);
}

} // namespace

// Recorded histories of strokes, erasures and moves between the layer and a group inside it, each with one
// number changed or taken out: whatever is accepted undoes and redoes within a sound tree and comes back to the page
// as it was; the rest is dropped whole.
TEST_F(HistoryTextTest, AlteredHistoriesUndoWithinASoundTree)
{
    std::mt19937 random(7);
    int accepted = 0, altered = 0;
    for (int round = 0; round < 400; ++round) {
        auto artwork = page(0);
        Layer& layer = drawingLayer(*artwork);
        Journal& journal = drawingJournal(*artwork);
        auto group = graphics::Group::create(layer.collective());
        layer.addChild(*group);
        std::vector<std::shared_ptr<Dot>> dots; // undone strokes stay graphics of the page, as the journal keeps them
        auto someDot = [&](graphics::Group& in) -> graphics::Group::iterator {
            std::vector<graphics::Group::iterator> found;
            for (auto it = in.begin(); it != in.end(); ++it)
                if (dynamic_cast<Dot*>(&*it))
                    found.push_back(it);
            return found.empty() ? in.end() : found[random() % found.size()];
        };
        for (int op = 0; op < 8; ++op) {
            const unsigned what = random() % 6;
            if (what == 5) {
                journal.trimBack();
                journal.rollBack();
                continue;
            }
            journal.beginGroup();
            journal.mark();
            graphics::Group& from = random() % 2 ? layer : *group;
            graphics::Group& to = &from == &layer ? *group : layer;
            if (what <= 1) {
                dots.push_back(Dot::create(layer.collective()));
                from.insertChild(from.begin() + random() % (from.numChildren() + 1), *dots.back());
            } else if (auto it = someDot(from); it != from.end() && what == 2) {
                from.removeChild(it);
            } else if (it != from.end()) {
                auto first = it, last = it + 1;
                to.splice(to.begin() + random() % (to.numChildren() + 1), from, first, last);
            }
            journal.endGroup();
            journal.trimBack();
        }
        // The live history first: undone and redone whole, it comes back to the page as it is.
        const std::string start = treeOf(layer);
        const int recordedSteps = journal.numBack(false);
        for (int i = 0; i < recordedSteps; ++i) {
            journal.rollBack();
            treeOf(layer);
        }
        for (int i = 0; i < recordedSteps; ++i) {
            journal.rollForward();
        }
        ASSERT_EQ(treeOf(layer), start);
        const std::string recorded = save(journal);

        // Change one number of the text, or none.
        std::vector<std::pair<std::size_t, std::size_t>> numbers;
        for (std::size_t i = 0; i < recorded.size();) {
            std::size_t j = i;
            while (j < recorded.size() && std::isdigit(static_cast<unsigned char>(recorded[j])))
                ++j;
            if (j > i)
                numbers.emplace_back(i, j - i);
            i = j > i ? j : i + 1;
        }
        std::string text = recorded;
        const bool alter = round % 4 != 0 && !numbers.empty();
        if (alter) {
            const auto [at, length] = numbers[random() % numbers.size()];
            const unsigned value = random() % 3 == 0 ? 0 : 1 + random() % 14;
            text.replace(at, length, random() % 5 == 0 ? std::string() : std::to_string(value));
        }
        altered += alter && text != recorded;

        journal.clear();
        put(text);
        ASSERT_TRUE(journal.parseHistoryFromFile(path, base::Progress::defaultProgress())) << text;
        const int steps = journal.numBack(false);
        if (text == recorded) {
            EXPECT_EQ(steps, std::count(recorded.begin(), recorded.end(), '|'));
            EXPECT_EQ(save(journal), recorded);
        }
        accepted += alter && steps > 0;
        for (int i = 0; i < steps; ++i) {
            journal.rollBack();
            treeOf(layer);
        }
        EXPECT_EQ(journal.numBack(false), 0) << text;
        for (int i = 0; i < steps; ++i) {
            journal.rollForward();
            treeOf(layer);
        }
        EXPECT_EQ(journal.numForward(), 0) << text;
        ASSERT_EQ(treeOf(layer), start) << recorded << " -> " << text;
    }
    // Both ways out of the check are taken.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(altered, accepted);
}
