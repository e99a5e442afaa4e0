/*
 * Pins down the contract of the scene graph: groups share ownership of their children, graphics
 * join a collective that may hand out ids, and changes are announced to listeners before they take
 * effect. An event goes to the graphic itself, then its collective, then each group above it.
 * Recorders turn events into strings that tests compare with an expected log. Larger tests check
 * rules over many cases: a table of mutations watched from the root, a table of splices, and a
 * long random run of id changes against a simple model.
 */
#include "engine/graphics/Collective.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/GroupMembersMemento.h"
#include "engine/graphics/Handle.h"
#include "engine/graphics/IdSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace scene_graph_test {

using namespace graphics;

namespace {

// A plain leaf: the scene graph itself needs nothing more.
class Dot : public Leaf {
public:
    static std::shared_ptr<Dot> create(Collective* c, std::uint64_t id = 0)
    {
        return std::shared_ptr<Dot>(new Dot(c, id));
    }
    std::unique_ptr<Graphic::Memento> getState() const override { return std::make_unique<Leaf::Memento>(*this); }
    void visit(Visitor&) override {}
    void visit(ConstVisitor&) const override {}

private:
    Dot(Collective* c, std::uint64_t id) : Leaf(c, id) {}
};

// Records "<who>:<event>" and what the group held when the event came.
struct Recorder {
    std::string name;
    std::vector<std::string>* log;

    // The child count dates the event: 0 while a first child is being added means that the list
    // has not changed yet.
    void onAdding(const Adding& e) { log->push_back(name + ":Adding " + std::to_string(e.group.numChildren())); }
    void onRemoving(const Removing& e) { log->push_back(name + ":Removing " + std::to_string(e.group.numChildren())); }
    void onChanging(const Changing& e)
    {
        log->push_back(name + ":Changing" + (e.box.isEmpty() ? "" : " box") + (e.additive ? " additive" : ""));
    }
    void onInsert(const InsertMember&) { log->push_back(name + ":InsertMember"); }
    void onRemove(const RemoveMember&) { log->push_back(name + ":RemoveMember"); }

    template <class D> void listen(const D& d)
    {
        d.addEventListener(*this, &Recorder::onAdding);
        d.addEventListener(*this, &Recorder::onRemoving);
        d.addEventListener(*this, &Recorder::onChanging);
    }
    void listenMembers(const Collective& c)
    {
        listen(c);
        c.addEventListener(*this, &Recorder::onInsert);
        c.addEventListener(*this, &Recorder::onRemove);
    }
};

using Log = std::vector<std::string>;

} // namespace

TEST(SceneGraph, EventsGoToOwnCollectiveThenAncestors)
{
    Log log;
    Collective pageCollective, layerCollective;
    auto root = Group::create(&pageCollective);
    auto layer = Group::create(&layerCollective);
    auto inner = Group::create(&layerCollective);
    auto stroke = Dot::create(&layerCollective);
    root->addChild(*layer);
    layer->addChild(*inner);
    inner->addChild(*stroke);

    // The listeners join once the tree stands, so adding the children leaves no entries.
    // pageCollective is listened to but must stay out of the log: only the collective of the
    // changed graphic is told, and the groups above are told themselves, not their collectives.
    Recorder r{"root", &log}, l{"layer", &log}, i{"inner", &log}, s{"stroke", &log}, c{"collective", &log},
        pc{"pageCollective", &log};
    r.listen(*root);
    l.listen(*layer);
    i.listen(*inner);
    s.listen(*stroke);
    c.listen(layerCollective);
    pc.listen(pageCollective);

    stroke->setTransform(stroke->transform()); // equal transforms are still announced
    EXPECT_EQ(log,
              (Log{"stroke:Changing", "collective:Changing", "inner:Changing", "layer:Changing", "root:Changing"}));

    log.clear();
    stroke->setVisible(true); // unchanged: nothing
    inner->setIsolated(false);
    inner->setOpacity(1);
    EXPECT_TRUE(log.empty());

    inner->setOpacity(0.5f);
    stroke->aboutToTouch(geom::Box<float>{0, 1, 0, 1}, true);
    EXPECT_EQ(log, (Log{"inner:Changing", "collective:Changing", "layer:Changing", "root:Changing",
                        "stroke:Changing box additive", "collective:Changing box additive",
                        "inner:Changing box additive", "layer:Changing box additive", "root:Changing box additive"}));
}

TEST(SceneGraph, MutationsAreAnnouncedBeforeTheyHappen)
{
    Log log;
    Collective collective;
    auto group = Group::create(&collective);
    auto dot = Dot::create(&collective);
    Recorder g{"group", &log};
    g.listen(*group);

    struct Seen {
        bool visible = true;
        const Group* parent = nullptr;
        void onChanging(const Changing& e) { visible = e.graphic.isVisible(); }
        void onAdding(const Adding& e) { parent = e.graphic.parent(); }
    } seen;
    dot->addEventListener(seen, &Seen::onChanging);
    group->addEventListener(seen, &Seen::onAdding);

    // During Adding the dot has no parent yet, and during Changing it still reads as visible; Seen
    // copies what a listener finds at that moment.
    group->addChild(*dot);
    EXPECT_EQ(seen.parent, nullptr);
    EXPECT_EQ(dot->parent(), group.get());
    dot->setVisible(false);
    EXPECT_TRUE(seen.visible);
    EXPECT_FALSE(dot->isVisible());

    // After the reset below, the group is the dot's sole owner. The handle finds the dot but does
    // not keep it alive, so removing it from the group ends it and the handle turns null.
    std::weak_ptr<Dot> weak = dot;
    Handle<Dot> handle(*dot);
    dot.reset();
    EXPECT_EQ(handle.get().get(), weak.lock().get());
    group->removeLastChild();
    group->removeLastChild(); // no children left: nothing
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(log, (Log{"group:Adding 0", "group:Changing", "group:Removing 1"}));
}

// Every mutation of the event table, with a listener on the root that writes down the whole tree each time it is
// told: every event must show the tree exactly as it was before the call, and the call must change it.
TEST(SceneGraph, EveryMutationIsAnnouncedWhileTheOldStateStillShows)
{
    // left holds a, b, c and right holds x; loose stands outside the tree until a case adds it.
    // The root is just the place to listen, as events from below climb to it.
    struct Page {
        std::shared_ptr<Group> root = Group::create(nullptr);
        std::shared_ptr<Group> left = Group::create(nullptr), right = Group::create(nullptr);
        std::shared_ptr<Dot> a = Dot::create(nullptr), b = Dot::create(nullptr), c = Dot::create(nullptr),
                             x = Dot::create(nullptr), loose = Dot::create(nullptr);
        std::unique_ptr<Graphic::Memento> state;
        std::unique_ptr<Group::MembersMemento> members;
        Page()
        {
            root->addChild(*left);
            root->addChild(*right);
            for (Dot* d : {a.get(), b.get(), c.get()})
                left->addChild(*d);
            right->addChild(*x);
        }
        std::string name(const Graphic& g) const
        {
            // The array and the letters go by the same index, so a new entry needs its letter and
            // a change to the loop's 7 as well.
            const Graphic* all[] = {left.get(), right.get(), a.get(), b.get(), c.get(), x.get(), loose.get()};
            for (int i = 0; i < 7; ++i)
                if (all[i] == &g)
                    return std::string(1, "LRabcxz"[i]);
            return "?";
        }
        std::string describe(const Graphic& g) const
        {
            // Of the transform just the whole part of tx is written, so a case has to move tx by
            // at least a whole unit to be noticed, as the shift by 4 does.
            std::string out =
                name(g) + (g.isVisible() ? "" : " hidden") + " tx" + std::to_string(int(g.transform().tx));
            if (auto* group = dynamic_cast<const Group*>(&g)) {
                out += std::string(group->isIsolated() ? " isolated" : "") + " op" + std::to_string(group->opacity()) +
                       " (";
                // A child whose parent pointer differs from the group listing it is marked, so a
                // half-done move shows up in the text.
                for (const auto& child : *group)
                    out += describe(child) + (child.parent() == group ? "" : " orphan") + ",";
                out += ")";
            }
            return out;
        }
        std::string describe() const { return describe(*left) + " " + describe(*right); }
    };
    struct Case {
        const char* name;
        std::function<void(Page&)> prepare;
        std::function<void(Page&)> mutate;
    };
    // The loop calls prepare for every case, and calling an empty std::function throws, so cases
    // without setup pass this.
    const auto nothing = [](Page&) {};
    const Case cases[] = {
        {"addChild", nothing, [](Page& p) { p.left->addChild(*p.loose); }},
        {"insertChild", nothing, [](Page& p) { p.left->insertChild(p.left->begin(), *p.loose); }},
        {"removeChild", nothing, [](Page& p) { p.left->removeChild(p.left->begin() + 1); }},
        {"removeLastChild", nothing, [](Page& p) { p.left->removeLastChild(); }},
        {"splice within", nothing,
         [](Page& p) {
             auto first = p.left->begin(), last = p.left->begin() + 1;
             p.left->splice(p.left->end(), *p.left, first, last);
         }},
        {"splice across", nothing,
         [](Page& p) {
             auto first = p.left->begin() + 1, last = p.left->end();
             p.right->splice(p.right->begin(), *p.left, first, last);
         }},
        {"setTransform", nothing,
         [](Page& p) {
             p.b->setTransform({1, 0, 0, 1, 4, 0});
         }},
        {"setVisible", nothing, [](Page& p) { p.b->setVisible(false); }},
        {"setIsolated", nothing, [](Page& p) { p.left->setIsolated(true); }},
        {"setOpacity", nothing, [](Page& p) { p.left->setOpacity(0.5f); }},
        {"leaf memento",
         [](Page& p) {
             p.state = p.b->getState();
             p.b->setTransform({1, 0, 0, 1, 4, 0});
             p.b->setVisible(false);
         },
         [](Page& p) { p.state->swapState(*p.b); }},
        {"group memento",
         [](Page& p) {
             p.state = p.left->getState();
             p.left->setIsolated(true);
             p.left->setOpacity(0.5f);
         },
         [](Page& p) { p.state->swapState(*p.left); }},
        {"full members memento",
         [](Page& p) {
             // The memento keeps a, b, c while left becomes b, c, loose, so the swap has to both
             // bring a back and take loose out.
             p.members = p.left->getMembershipState();
             p.left->removeChild(p.left->begin());
             p.left->addChild(*p.loose);
         },
         [](Page& p) { p.members->swapState(*p.left); }},
        {"compressed members memento",
         [](Page& p) {
             p.members = p.left->getMembershipState();
             p.left->removeChild(p.left->begin());
             p.left->addChild(*p.loose);
             // Comes last, since the script is written against left's children of that moment and
             // would not fit them after a further change.
             p.members->compress(*p.left);
         },
         [](Page& p) { p.members->swapState(*p.left); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Page page;
        k.prepare(page);
        const std::string before = page.describe();
        struct Witness {
            const Page* page;
            std::vector<std::string> seen;
            void note() { seen.push_back(page->describe()); }
            void onAdding(const Adding&) { note(); }
            void onRemoving(const Removing&) { note(); }
            void onChanging(const Changing&) { note(); }
        } witness{&page, {}};
        page.root->addEventListener(witness, &Witness::onAdding);
        page.root->addEventListener(witness, &Witness::onRemoving);
        page.root->addEventListener(witness, &Witness::onChanging);

        k.mutate(page);
        EXPECT_FALSE(witness.seen.empty());
        // When one call moves several children, each event must still show the starting tree,
        // which holds only if all announcements come before the first change.
        for (const std::string& seen : witness.seen)
            EXPECT_EQ(seen, before);
        EXPECT_NE(page.describe(), before);
        EXPECT_EQ(page.describe().find("orphan"), std::string::npos) << page.describe();
    }
}

TEST(SceneGraph, ChildrenThatOutliveTheirGroupLoseTheLink)
{
    auto kept = Dot::create(nullptr);
    auto group = Group::create(nullptr);
    group->addChild(*kept);
    // The group must clear its child's parent link when it dies: the next setVisible sends its
    // event up through the parent, which would otherwise be a destroyed group.
    group.reset();
    EXPECT_EQ(kept->parent(), nullptr);
    kept->setVisible(false); // announced to its own listeners only, never to the group that is gone
    EXPECT_FALSE(kept->isVisible());
}

TEST(SceneGraph, InsertAndRemoveKeepOrderAndParents)
{
    auto group = Group::create(nullptr);
    auto a = Dot::create(nullptr), b = Dot::create(nullptr), c = Dot::create(nullptr);
    group->addChild(*a);
    group->addChild(*c);
    auto it = group->insertChild(group->begin() + 1, *b);
    // insertChild returns the inserted child, removeChild the one after the removed, and find
    // returns end for a graphic that is not a child.
    EXPECT_EQ(&*it, b.get());
    EXPECT_EQ(group->find(*c) - group->begin(), 2);
    EXPECT_EQ(&group->getFirstChild(), a.get());
    EXPECT_EQ(&group->getLastChild(), c.get());

    auto next = group->removeChild(group->find(*a));
    EXPECT_EQ(&*next, b.get());
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(group->find(*a), group->end());
    EXPECT_EQ(group->numChildren(), 2u);
}

TEST(SceneGraph, SpliceWithinOneGroup)
{
    struct Case {
        // The range [f, l) moves in front of p, all three counted in the old list ABCD.
        int p, f, l;
        std::string order;  // children afterwards
        int movedAt;        // index of first afterwards
        int result;         // index of the returned iterator
        std::size_t events; // Removing + Adding events
    };
    // The result is the place of the child that followed the range. In the first row A moves from
    // 0 to 2 and its follower B is now at 0. In the third nothing followed D, so it is the end, 4.
    // Each moved child costs a Removing and an Adding, hence 2 or 4 events.
    const Case cases[] = {
        {3, 0, 1, "BCAD", 2, 0, 2}, // first child behind the third
        {4, 0, 1, "BCDA", 3, 0, 2}, // first child behind the last
        {0, 2, 4, "CDAB", 0, 4, 4}, // the last two to the front
        {1, 1, 3, "ABCD", 1, 3, 0}, // position at the range's start: nothing
        {2, 1, 3, "ABCD", 1, 3, 0}, // position inside the range: nothing
        {3, 1, 3, "ABCD", 1, 3, 0}, // position at the range's end: nothing
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.p * 100 + k.f * 10 + k.l);
        Log log;
        auto group = Group::create(nullptr);
        std::vector<std::shared_ptr<Dot>> dots;
        for (int i = 0; i < 4; ++i) {
            dots.push_back(Dot::create(nullptr));
            group->addChild(*dots.back());
        }
        Recorder r{"g", &log};
        r.listen(*group);
        // splice rewrites both iterators to span the moved children in their new place, which is
        // why they are variables and are checked again afterwards.
        auto first = group->begin() + k.f, last = group->begin() + k.l;
        auto result = group->splice(group->begin() + k.p, *group, first, last);

        std::string order;
        for (auto& child : *group) {
            for (int i = 0; i < 4; ++i)
                if (&child == dots[i].get())
                    order += char('A' + i);
        }
        EXPECT_EQ(order, k.order);
        EXPECT_EQ(first - group->begin(), k.movedAt);
        EXPECT_EQ(last - first, k.l - k.f);
        EXPECT_EQ(result - group->begin(), k.result);
        EXPECT_EQ(log.size(), k.events);
        // The two events of each child come as a pair, and all show four children because nothing
        // moves until the last one is sent.
        for (std::size_t e = 0; e < log.size(); ++e) {
            EXPECT_EQ(log[e], e % 2 ? "g:Adding 4" : "g:Removing 4");
        }
    }
}

TEST(SceneGraph, SpliceAcrossGroupsAnnouncesEveryMoveFirst)
{
    Log log;
    Collective collective;
    auto root = Group::create(&collective);
    auto source = Group::create(&collective), target = Group::create(&collective);
    root->addChild(*source);
    root->addChild(*target);
    auto a = Dot::create(&collective), b = Dot::create(&collective), c = Dot::create(&collective);
    auto x = Dot::create(&collective);
    source->addChild(*a);
    source->addChild(*b);
    source->addChild(*c);
    target->addChild(*x);

    Recorder s{"source", &log}, t{"target", &log}, r{"root", &log};
    s.listen(*source);
    t.listen(*target);
    r.listen(*root);

    auto first = source->begin(), last = source->begin() + 2;
    auto result = target->splice(target->begin(), *source, first, last);
    // Each child gives a Removing at the source and an Adding at the target, both heard at the
    // root as well. The second pair still shows 3 and 1, the counts from before the call.
    EXPECT_EQ(log, (Log{"source:Removing 3", "root:Removing 3", "target:Adding 1", "root:Adding 1", "source:Removing 3",
                        "root:Removing 3", "target:Adding 1", "root:Adding 1"}));
    // The result stays in the source, at the child behind the moved range, whereas first and last
    // now point into target.
    EXPECT_EQ(&*result, c.get());
    EXPECT_EQ(source->numChildren(), 1u);
    ASSERT_EQ(target->numChildren(), 3u);
    EXPECT_EQ(&*first, a.get());
    EXPECT_EQ(&*(first + 1), b.get());
    EXPECT_EQ(last, target->begin() + 2);
    EXPECT_EQ(&target->getLastChild(), x.get());
    EXPECT_EQ(a->parent(), target.get());
    EXPECT_EQ(b->parent(), target.get());

    // Moving the last child out leaves the source's end as the result.
    first = source->begin();
    last = source->end();
    result = target->splice(target->end(), *source, first, last);
    EXPECT_EQ(result, source->end());
    EXPECT_EQ(source->numChildren(), 0u);
}

TEST(SceneGraph, IdsAreHandedOutAndRenumbered)
{
    IdSet ids;
    Collective collective;
    collective.setIdSet(&ids);
    Log log;
    Recorder m{"c", &log};
    m.listenMembers(collective);

    auto a = Dot::create(&collective);
    EXPECT_EQ(a->graphicId(), 1u);
    EXPECT_EQ(ids.idSeed(), 2u);

    // A graphic first registers with a fresh id, here 2, and then takes the id asked for. That
    // lifts the seed to one past it, 8, and leaves 2 without a holder.
    auto seven = Dot::create(&collective, 7);
    EXPECT_EQ(seven->graphicId(), 7u);
    EXPECT_EQ(ids.idSeed(), 8u); // 2 was used up by the first registration
    EXPECT_EQ(ids.graphicForId(2), nullptr);

    // An id read later wins: the holder is renumbered with the next fresh id.
    auto other = Dot::create(&collective, 7);
    EXPECT_EQ(other->graphicId(), 7u);
    // other registered with 8 and then claimed 7, so the former holder moved to the next fresh id,
    // 9, and the seed to 10.
    EXPECT_EQ(seven->graphicId(), 9u);
    EXPECT_EQ(ids.idSeed(), 10u);
    EXPECT_EQ(collective.graphicForId(7), other.get());

    collective.updateGraphicId(7, *other); // already its id: nothing
    collective.updateGraphicId(0, *other);
    EXPECT_EQ(other->graphicId(), 7u);
    EXPECT_EQ(ids.idSeed(), 10u);

    collective.updateGraphicId(3, *a); // below the seed: the seed stays
    EXPECT_EQ(a->graphicId(), 3u);
    EXPECT_EQ(ids.graphicForId(1), nullptr);
    EXPECT_EQ(ids.idSeed(), 10u);

    Graphic* raw = other.get();
    other.reset();
    EXPECT_EQ(ids.graphicForId(7), nullptr);
    EXPECT_EQ(ids.idForGraphic(*raw), 0u);

    Collective second;
    second.setIdSet(&ids);
    a->setCollective(&collective); // the same collective: nothing
    EXPECT_EQ(a->graphicId(), 3u);
    // Moving to another collective gives up the id even though both share one id set; 10 is the
    // next fresh one.
    a->setCollective(&second);
    EXPECT_EQ(a->graphicId(), 10u);
    EXPECT_EQ(a->collective(), &second);

    // Three joins, then other being destroyed and a leaving. Renumbering sends neither event, and
    // joining second is not heard here.
    EXPECT_EQ(log, (Log{"c:InsertMember", "c:InsertMember", "c:InsertMember", "c:RemoveMember", "c:RemoveMember"}));

    Collective bare;
    auto loose = Dot::create(&bare, 5);
    EXPECT_EQ(loose->graphicId(), 0u);
    EXPECT_EQ(bare.graphicForId(5), nullptr);
    a->setCollective(nullptr);
    EXPECT_EQ(a->graphicId(), 0u);
}

TEST(SceneGraph, IdsThatWouldWrapTheSeedAreRefused)
{
    constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    IdSet ids;
    Collective collective;
    collective.setIdSet(&ids);
    Log log;
    Recorder m{"c", &log};
    m.listenMembers(collective);

    // The seed has to stay above each id in use, and past the largest 64-bit value it would wrap
    // to 0. The refusal comes before anything is registered: the seed remains 1, so not even a
    // fresh id is spent.
    EXPECT_THROW(Dot::create(&collective, top), std::out_of_range);
    EXPECT_TRUE(log.empty()); // nothing joined, so nothing is left dangling in the set
    EXPECT_EQ(ids.idSeed(), 1u);

    auto a = Dot::create(&collective);
    EXPECT_THROW(collective.updateGraphicId(top, *a), std::out_of_range);
    EXPECT_EQ(a->graphicId(), 1u);
    EXPECT_THROW(ids.setIdSeed(top), std::out_of_range);
    EXPECT_THROW(ids.setIdSeed(0), std::out_of_range);
    EXPECT_EQ(ids.idSeed(), 2u);

    // After the largest id that is taken, fresh ids are refused instead of wrapping to 0.
    collective.updateGraphicId(top - 1, *a);
    EXPECT_EQ(ids.idSeed(), top);
    // The fresh id would be top itself and the seed after it 0; the throw leaves the seed and the
    // existing id as they were.
    EXPECT_THROW(Dot::create(&collective), std::overflow_error);
    EXPECT_EQ(a->graphicId(), top - 1);
    EXPECT_EQ(ids.idSeed(), top);
    EXPECT_EQ(ids.graphicForId(0), nullptr);
}

// Many graphics, with rising ids, ids far apart, ids that clash and ids read twice, while some are renumbered and
// others go: every graphic keeps its own id and is found by it, and a gone one's id finds nothing.
TEST(SceneGraph, IdsStayFoundThroughManyChanges)
{
    IdSet ids;
    Collective collective;
    collective.setIdSet(&ids);
    std::mt19937_64 random(3);
    std::vector<std::shared_ptr<Dot>> live;
    // The model: what id each live graphic should have. Entries are erased as their graphic goes,
    // because a new Dot may be given the same address.
    std::map<const Graphic*, std::uint64_t> expected;
    std::vector<std::uint64_t> gone;
    const auto check = [&] {
        for (const auto& [graphic, id] : expected) {
            ASSERT_EQ(graphic->graphicId(), id);
            ASSERT_EQ(ids.graphicForId(id), graphic);
        }
        for (std::uint64_t id : gone) {
            const Graphic* holder = ids.graphicForId(id);
            // A gone id may have been taken up again, so a holder is accepted if the model gives
            // that graphic this very id.
            ASSERT_TRUE(!holder || (expected.count(holder) && expected.at(holder) == id)) << id;
        }
    };
    // The holder of a clashing id is renumbered with the seed as it was.
    const auto take = [&](Dot& dot, std::uint64_t id) {
        // The seed is read beforehand, since the holder, if it is another graphic, receives
        // exactly this value and the seed moves on.
        const std::uint64_t seed = ids.idSeed();
        Graphic* holder = ids.graphicForId(id);
        collective.updateGraphicId(id, dot);
        if (holder && holder != &dot)
            expected[holder] = seed;
        expected[&dot] = id;
    };
    for (int step = 0; step < 6000; ++step) {
        const int what = int(random() % 10);
        if (what < 5 || live.empty()) {
            std::uint64_t id = 0;
            // The four kinds of id give different layouts: the seed itself, multiples of 2^32 far
            // apart, anywhere from 1 to kMaxId, and 1 to 300, where clashes are frequent.
            switch (random() % 4) {
            case 0:
                id = ids.idSeed();
                break;
            case 1:
                id = (random() % 64 + 1) << 32;
                break;
            case 2:
                id = random() % IdSet::kMaxId + 1;
                break;
            default:
                id = random() % 300 + 1;
                break;
            }
            const std::uint64_t seed = ids.idSeed();
            Graphic* holder = ids.graphicForId(id);
            live.push_back(Dot::create(&collective, id));
            // One more than in take: creating the dot has already spent the seed on its first
            // registration before the clash is settled. With a seed of 8, the holder gets 9.
            if (holder)
                expected[holder] = seed + 1;
            expected[live.back().get()] = id;
        } else if (what < 7) {
            Dot& dot = *live[random() % live.size()];
            take(dot, random() % 2 ? random() % 300 + 1 : ids.idSeed() + random() % 5);
        } else {
            // The last element fills the gap, so removal does not shift the rest. live is the sole
            // owner, so overwriting or popping the pointer destroys the dot and frees its id; the
            // model is updated first, while the address can still be read.
            const std::size_t at = random() % live.size();
            gone.push_back(expected.at(live[at].get()));
            expected.erase(live[at].get());
            live[at] = live.back();
            live.pop_back();
        }
        if (step % 500 == 0)
            check();
    }
    check();
    // Half the steps add and three in ten remove, so about 0.2 * 6000 = 1200 graphics are left;
    // the bound makes sure that the run was a large one.
    EXPECT_GT(live.size(), 1000u);
}

TEST(SceneGraph, MementosSwapBackAndForth)
{
    Log log;
    auto group = Group::create(nullptr);
    Recorder r{"g", &log};
    r.listen(*group);
    const geom::Affinity<float> moved{2, 0, 0, 2, 5, 6};

    auto memento = group->getState();
    group->setTransform(moved);
    group->setVisible(false);
    group->setIsolated(true);
    group->setOpacity(0.25f);
    log.clear();

    // Four properties return in one swap with a single event, and the memento keeps the replaced
    // values, so the second swap is the redo.
    memento->swapState(*group);
    EXPECT_EQ(group->transform(), geom::Affinity<float>::identity());
    EXPECT_TRUE(group->isVisible());
    EXPECT_FALSE(group->isIsolated());
    EXPECT_EQ(group->opacity(), 1.0f);

    memento->swapState(*group);
    EXPECT_EQ(group->transform(), moved);
    EXPECT_FALSE(group->isVisible());
    EXPECT_TRUE(group->isIsolated());
    EXPECT_EQ(group->opacity(), 0.25f);
    EXPECT_EQ(log, (Log{"g:Changing", "g:Changing"}));
}

TEST(SceneGraph, GlobalTransformComposesParentAfterChild)
{
    auto root = Group::create(nullptr), mid = Group::create(nullptr);
    auto dot = Dot::create(nullptr);
    root->addChild(*mid);
    mid->addChild(*dot);
    root->setTransform({1, 0, 0, 1, 100, 0});
    mid->setTransform({2, 0, 0, 2, 0, 0});
    dot->setTransform({1, 0, 0, 1, 1, 1});

    const geom::Vector<2, float> origin{0, 0};
    // The origin goes to (1, 1) by dot, (2, 2) by mid and (102, 2) by root. The argument names the
    // ancestor to stop at, whose own transform is not applied; null goes all the way up, and the
    // graphic itself gives identity.
    EXPECT_EQ(dot->globalTransform(nullptr).transform(origin), (geom::Vector<2, float>{102, 2}));
    EXPECT_EQ(dot->globalTransform(root.get()).transform(origin), (geom::Vector<2, float>{2, 2}));
    EXPECT_EQ(dot->globalTransform(mid.get()).transform(origin), (geom::Vector<2, float>{1, 1}));
    EXPECT_EQ(dot->globalTransform(dot.get()), geom::Affinity<float>::identity());
}

} // namespace scene_graph_test
