/*
 * Exercises the memento that remembers a group's child list and trades it with the group's current
 * one on swapState, so that one object serves both undo and redo. A memento is either full, a
 * plain list of children, or compressed, a script of edits plus only the children the group lacks.
 * The fixture builds one group and six loose dots and logs what the group announces. A script is
 * written against the children of the moment, so compress runs after the group has changed.
 */
#include "engine/graphics/GroupMembersMemento.h"

#include "engine/graphics/Collective.h"
#include "engine/graphics/IdSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace graphics;

namespace {

class Dot : public Leaf {
public:
    static std::shared_ptr<Dot> create(Collective* c) { return std::shared_ptr<Dot>(new Dot(c)); }
    std::unique_ptr<Graphic::Memento> getState() const override { return std::make_unique<Leaf::Memento>(*this); }
    void visit(Visitor&) override {}
    void visit(ConstVisitor&) const override {}

private:
    explicit Dot(Collective* c) : Leaf(c, 0) {}
};

// Logs "+id" / "-id" with the child count the group had when the event came.
struct MoveLog {
    std::vector<std::string> lines;
    void onAdding(const Adding& e)
    {
        lines.push_back("+" + std::to_string(e.graphic.graphicId()) + "@" + std::to_string(e.group.numChildren()));
    }
    void onRemoving(const Removing& e)
    {
        lines.push_back("-" + std::to_string(e.graphic.graphicId()) + "@" + std::to_string(e.group.numChildren()));
    }
};

class MembersMementoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The id set must be in place before the first graphic is created, since ids are given out
        // on joining. The group takes 1, so dots[i] has id i + 2, which the expected logs and
        // texts rely on: dots[2] shows up as 4.
        collective.setIdSet(&ids);
        group = Group::create(&collective); // id 1
        for (int i = 0; i < 6; ++i) {
            dots.push_back(Dot::create(&collective)); // ids 2..7
        }
        group->addEventListener(log, &MoveLog::onAdding);
        group->addEventListener(log, &MoveLog::onRemoving);
    }
    void TearDown() override
    {
        // The log is declared last and so destroyed first, while the group still exists; the group
        // must not keep listeners into it.
        group->removeEventListener(log, &MoveLog::onAdding);
        group->removeEventListener(log, &MoveLog::onRemoving);
    }

    void fill(const std::vector<int>& which)
    {
        for (int i : which) {
            group->addChild(*dots[i]);
        }
        log.lines.clear();
    }
    Group::MembersMemento::Items listOf(const std::vector<int>& which) const
    {
        Group::MembersMemento::Items items;
        for (int i : which) {
            items.push_back(dots[i]);
        }
        return items;
    }
    std::string text(const Group::MembersMemento& memento) const
    {
        std::string out;
        memento.toString(out);
        return out;
    }
    void expectParentsConsistent() const
    {
        for (const auto& child : group->children()) {
            EXPECT_EQ(child->parent(), group.get());
        }
    }

    IdSet ids;
    Collective collective;
    std::shared_ptr<Group> group;
    std::vector<std::shared_ptr<Dot>> dots;
    MoveLog log;
};

TEST_F(MembersMementoTest, InsertMementoTakesAwayAndBringsBackOneChild)
{
    fill({0, 1, 2});
    // An edit is 4 times a run length plus an operation: 0 keeps, 1 inserts the next stored item,
    // 2 removes. So 8 6 keeps two children and removes one, which undoes an insert at index 2. No
    // id stands before the colon because the group still holds the child.
    auto memento = Group::MembersMemento::createInsert(2);
    EXPECT_EQ(text(*memento), ":8 6");

    memento->swapState(*group);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"-4@3"}));
    EXPECT_EQ(group->children(), listOf({0, 1}));
    EXPECT_EQ(dots[2]->parent(), nullptr);

    log.lines.clear();
    memento->swapState(*group);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"+4@2"}));
    EXPECT_EQ(group->children(), listOf({0, 1, 2}));
    expectParentsConsistent();
    EXPECT_EQ(text(*memento), ":8 6");

    EXPECT_EQ(text(*Group::MembersMemento::createInsert(0)), ":6");
    EXPECT_EQ(text(*Group::MembersMemento::createInsert(1)), ":4 6");
    EXPECT_EQ(text(*Group::MembersMemento::createInsert(-3)), ":6");
}

TEST_F(MembersMementoTest, CompressedMementoKeepsOnlyMissingGraphicsAndSwapsBothWays)
{
    Group::MembersMemento memento(listOf({0, 1, 2})); // A B C
    fill({0, 2, 3});                                  // A C D
    memento.compress(*group);
    EXPECT_EQ(memento.items(), listOf({1}));
    // From A C D to A B C: keep A (4), insert the stored B (5), keep C (4), remove D (6).
    EXPECT_EQ(memento.edits(), (std::vector<int>{4, 5, 4, 6}));

    memento.swapState(*group);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"+3@3", "-5@3"}));
    EXPECT_EQ(group->children(), listOf({0, 1, 2}));
    EXPECT_EQ(memento.items(), listOf({3}));
    // The swap has turned the script round: the insert became a remove and the remove an insert,
    // and D took B's place in the items.
    EXPECT_EQ(memento.edits(), (std::vector<int>{4, 6, 4, 5}));
    EXPECT_EQ(dots[3]->parent(), nullptr);
    expectParentsConsistent();

    memento.swapState(*group);
    EXPECT_EQ(group->children(), listOf({0, 2, 3}));
    EXPECT_EQ(memento.items(), listOf({1}));
    EXPECT_EQ(memento.edits(), (std::vector<int>{4, 5, 4, 6}));
    expectParentsConsistent();

    // Compressing once more changes nothing.
    memento.compress(*group);
    EXPECT_EQ(memento.edits(), (std::vector<int>{4, 5, 4, 6}));
}

TEST_F(MembersMementoTest, CompressingEqualOrEmptyLists)
{
    fill({0, 1});
    Group::MembersMemento same(listOf({0, 1}));
    same.compress(*group);
    EXPECT_TRUE(same.items().empty());
    // Equal lists compress to one run that keeps both children, 2 * 4 = 8. Two empty lists give no
    // run to write, so the memento below does not become compressed.
    EXPECT_EQ(same.edits(), (std::vector<int>{8}));

    auto empty = Group::create(&collective);
    Group::MembersMemento none;
    none.compress(*empty);
    EXPECT_FALSE(none.isCompressed());
}

TEST_F(MembersMementoTest, FullMementoSwapsWholeLists)
{
    fill({0, 1});
    Group::MembersMemento same(listOf({0, 1}));
    same.swapState(*group);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(group->children(), listOf({0, 1}));

    Group::MembersMemento other(listOf({1, 4}));
    other.swapState(*group);
    // Dot 1 is in both lists and is neither removed nor added again. The second event still shows
    // 2 children, because the removal has been announced but not yet done.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"-2@2", "+6@2"}));
    EXPECT_EQ(group->children(), listOf({1, 4}));
    EXPECT_EQ(other.items(), listOf({0, 1}));
    EXPECT_FALSE(other.isCompressed());
    EXPECT_EQ(dots[0]->parent(), nullptr);
    expectParentsConsistent();
    EXPECT_EQ(text(other), "2 3:");
}

// Any pair of lists: the compressed memento turns the group into the other list and back, announcing each
// graphic that comes or goes once.
// One step moved a dot from the group into another: undoing it swaps both groups' mementos, in whatever order the
// journal holds them, and the dot must end up with the group it came back to as its parent (and back again on redo).
TEST_F(MembersMementoTest, AGraphicMovedBetweenGroupsKeepsItsParentWhicheverGroupIsSwappedFirst)
{
    for (const bool compressed : {false, true}) {
        for (const bool otherFirst : {false, true}) {
            SCOPED_TRACE(std::string(compressed ? "compressed" : "full") + (otherFirst ? ", other first" : ""));
            auto home = Group::create(&collective), other = Group::create(&collective);
            auto a = Dot::create(&collective), b = Dot::create(&collective);
            home->addChild(*a);
            home->addChild(*b);
            auto homeBefore = home->getMembershipState(), otherBefore = other->getMembershipState();
            // splice moves its two range iterators along with the children, so they need to be
            // variables. The range holds a alone; b stays at home.
            auto first = home->begin(), last = home->begin() + 1;
            other->splice(other->end(), *home, first, last);
            if (compressed) {
                homeBefore->compress(*home);
                otherBefore->compress(*other);
            }
            auto swapBoth = [&] {
                if (otherFirst) {
                    otherBefore->swapState(*other);
                    homeBefore->swapState(*home);
                } else {
                    homeBefore->swapState(*home);
                    otherBefore->swapState(*other);
                }
            };
            // With home first, home takes a back while other still lists it, so other's later
            // removal must not clear the parent that home has just set. The redo meets the same
            // clash the other way round, when other goes first.
            swapBoth(); // undo
            ASSERT_EQ(home->numChildren(), 2u);
            EXPECT_EQ(&home->getFirstChild(), a.get());
            EXPECT_EQ(other->numChildren(), 0u);
            EXPECT_EQ(a->parent(), home.get());
            EXPECT_EQ(b->parent(), home.get());
            swapBoth(); // redo
            ASSERT_EQ(other->numChildren(), 1u);
            EXPECT_EQ(a->parent(), other.get());
            EXPECT_EQ(b->parent(), home.get());
        }
    }
}

TEST_F(MembersMementoTest, RandomListsRoundTripThroughTheCompressedForm)
{
    // The fixed seed makes the rounds repeatable. b stays in rising order while a is shuffled, so
    // the scripts must cope with changed order as well as changed membership.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<int> a, b;
        for (int i = 0; i < 6; ++i) {
            if (random() % 2) {
                a.push_back(i);
            }
            if (random() % 2) {
                b.push_back(i);
            }
        }
        std::shuffle(a.begin(), a.end(), random);
        while (group->numChildren() > 0) {
            group->removeLastChild();
        }
        fill(b);
        Group::MembersMemento memento(listOf(a));
        memento.compress(*group);
        ASSERT_TRUE(memento.fitsChildren(group->numChildren()));
        memento.swapState(*group);
        ASSERT_EQ(group->children(), listOf(a));
        expectParentsConsistent();
        std::size_t moved = 0;
        for (int i = 0; i < 6; ++i) {
            const bool inA = std::find(a.begin(), a.end(), i) != a.end();
            const bool inB = std::find(b.begin(), b.end(), i) != b.end();
            moved += inA != inB;
        }
        // moved counts the dots that are in just one of the lists, each needing an event. The log
        // may hold more, since a dot in both lists at a different place is taken out and put in
        // again.
        ASSERT_LE(moved, log.lines.size());
        memento.swapState(*group);
        ASSERT_EQ(group->children(), listOf(b));
        expectParentsConsistent();
    }
}

TEST_F(MembersMementoTest, TextRoundTrip)
{
    Group::MembersMemento full(listOf({5, 0}));
    EXPECT_EQ(text(full), "7 2:");
    Group::MembersMemento back;
    back.fromString(text(full), collective);
    EXPECT_EQ(back.items(), listOf({5, 0}));
    EXPECT_TRUE(back.edits().empty());

    struct Case {
        std::string text;
        std::vector<int> items;
        std::vector<int> edits;
    };
    // Reading ids stops at the first thing that is not a number, yet the edits after the colon are
    // still read: 6 x 2:4 gives dot 4 and the edit 4. Edits end in the same way, or at a line
    // break. Text without a colon gives a full memento.
    const Case cases[] = {
        {":6", {}, {6}},         {"6 2", {4, 0}, {}}, {"6 x 2:4", {4}, {4}}, {"3:4 5 x 6", {1}, {4, 5}},
        {":4 6\n8", {}, {4, 6}}, {"", {}, {}},
    };
    for (const Case& c : cases) {
        Group::MembersMemento memento;
        memento.fromString(c.text, collective);
        EXPECT_EQ(memento.items(), listOf(c.items)) << c.text;
        EXPECT_EQ(memento.edits(), c.edits) << c.text;
    }
}

TEST_F(MembersMementoTest, UnknownIdIsRefusedAndLeavesNoItems)
{
    Group::MembersMemento memento;
    try {
        // Ids 2 and 3 exist and 99 does not, so the failure comes after two good ids; the items
        // found by then must not remain.
        memento.fromString("2 3 99:4", collective);
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Group::MembersMemento::fromString invalid graphicId");
    }
    EXPECT_TRUE(memento.items().empty());
}

// A script read from a file is checked against the children before anyone swaps it.
TEST_F(MembersMementoTest, ScriptsThatDoNotFitTheChildrenAreRefused)
{
    fill({0, 1});
    struct Case {
        std::string text;
        bool fits;
    };
    // Keeps and removes must use up the two children exactly, and inserts the stored items
    // exactly. 4:8 5 keeps two and inserts one, so it fits; 4:8 leaves its item unused. 7 has
    // remainder 3, which is no operation, and a run length of zero or less is refused. The last
    // value is a run of 536870911, far more than two.
    const Case cases[] = {
        {":8", true},   {":4 6", true},     {"4:8 5", true},   {":6 6", true},         {":8 6", false}, {":4", false},
        {":12", false}, {":4 4 4", false},  {":7", false},     {":0", false},          {":-4", false},  {":3", false},
        {"4:8", false}, {"4:5 5 4", false}, {":4 6 6", false}, {":2147483644", false},
    };
    for (const Case& c : cases) {
        Group::MembersMemento memento;
        memento.fromString(c.text, collective);
        EXPECT_EQ(memento.fitsChildren(group->numChildren()), c.fits) << c.text;
    }
}

} // namespace
