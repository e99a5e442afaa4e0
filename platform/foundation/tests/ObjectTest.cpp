#include "platform/foundation/objects/Object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace object_test {

namespace {

class Node : public ns::Object {
public:
    static std::shared_ptr<Node> create() { return std::make_shared<Node>(); }

    int value() const { return value_; }
    void setValue(int v) { setObservedValue("value", value_, v); }
    std::shared_ptr<Node> child() const { return child_; }
    void setChild(std::shared_ptr<Node> c) { setObservedValue("child", child_, std::move(c)); }

    std::shared_ptr<ns::Object> objectValueForKey(const std::string& key) const override
    {
        return key == "child" ? child_ : ns::Object::objectValueForKey(key);
    }

private:
    int value_ = 0;
    std::shared_ptr<Node> child_;
};

struct Recorder {
    std::vector<std::string> seen;
    ns::ObserverCallback callback()
    {
        return [this](const std::string& keyPath, ns::Object&) { seen.push_back(keyPath); };
    }
};

TEST(ObjectKVO, EverySetNotifiesAlsoOfAnEqualValue)
{
    auto node = Node::create();
    Recorder r;
    ns::Object* notifiedObject = nullptr;
    node->addObserver(&r, "value", [&](const std::string& keyPath, ns::Object& object) {
        r.seen.push_back(keyPath);
        notifiedObject = &object;
        EXPECT_EQ(static_cast<Node&>(object).value(), 7); // told after the change
    });
    node->setValue(7);
    node->setValue(7);
    EXPECT_EQ(r.seen.size(), 2u);
    EXPECT_EQ(notifiedObject, node.get());
    node->setChild(nullptr); // another key: not observed
    EXPECT_EQ(r.seen.size(), 2u);
}

TEST(ObjectKVO, ManualWillDidPairNotifiesOnce)
{
    auto node = Node::create();
    Recorder r;
    node->addObserver(&r, "count", r.callback());
    node->willChangeValueForKey("count");
    EXPECT_TRUE(r.seen.empty());
    node->didChangeValueForKey("count");
    EXPECT_EQ(r.seen, std::vector<std::string>{"count"});
}

TEST(ObjectKVO, RemoveByObserverAndKeyPath)
{
    auto node = Node::create();
    Recorder a, b;
    node->addObserver(&a, "value", a.callback());
    node->addObserver(&a, "child", a.callback());
    node->addObserver(&b, "value", b.callback());
    node->removeObserver(&a, "value");
    node->removeObserver(&b, "unknown"); // ignored
    node->setValue(1);
    node->setChild(Node::create());
    EXPECT_EQ(a.seen, std::vector<std::string>{"child"});
    EXPECT_EQ(b.seen, std::vector<std::string>{"value"});
    node->removeObserver(&a);
    node->setChild(nullptr);
    EXPECT_EQ(a.seen.size(), 1u);
}

// A connection's end stops exactly its own notices, whether it goes out of scope, is disconnected or is moved
// onto; ending it after the object has gone does nothing.
TEST(ObjectKVO, AConnectionObservesUntilItEnds)
{
    auto node = Node::create();
    Recorder kept, scoped, moved;
    auto keep = node->addObserver("value", kept.callback());
    {
        auto scope = node->addObserver("value", scoped.callback());
        node->setValue(1);
    }
    ns::Connection later = node->addObserver("value", moved.callback());
    node->setValue(2);
    later = node->addObserver("child", moved.callback()); // the "value" connection ends here
    node->setValue(3);
    node->setChild(Node::create());
    EXPECT_EQ(kept.seen, (std::vector<std::string>{"value", "value", "value"}));
    EXPECT_EQ(scoped.seen, std::vector<std::string>{"value"});
    EXPECT_EQ(moved.seen, (std::vector<std::string>{"value", "child"}));

    keep.disconnect();
    EXPECT_FALSE(keep.isConnected());
    node->setValue(4);
    EXPECT_EQ(kept.seen.size(), 3u);

    EXPECT_TRUE(later.isConnected());
    node.reset();
    later.disconnect(); // the object has gone

    Node onTheStack;
    // Dropped: the call throws before it hands a connection back.
    EXPECT_THROW((void)onTheStack.addObserver("value", kept.callback()), std::logic_error);
}

// A node that sends a last notice as it goes, as a view's base does when it is taken down.
class NoisyNode : public Node {
public:
    ~NoisyNode() override { setValue(-1); }
};

// An object observing itself through a member connection: the member ends before the base's last notice, which
// must reach nobody though the object can no longer be locked to remove the registration.
class SelfWatcher : public NoisyNode {
public:
    explicit SelfWatcher(int& heard) : heard_(heard) {}
    void watch()
    {
        self_ = addObserver("value", [this](const std::string&, ns::Object&) { ++heard_; });
    }

private:
    int& heard_;
    ns::Connection self_;
};

TEST(ObjectKVO, AnObjectsOwnConnectionIsSilentWhileItGoes)
{
    int heard = 0;
    auto watcher = std::make_shared<SelfWatcher>(heard);
    watcher->watch();
    watcher->setValue(1);
    EXPECT_EQ(heard, 1);
    watcher.reset();
    EXPECT_EQ(heard, 1);
}

TEST(ObjectKVO, DottedKeyPathFollowsEachHopAndRebindsWhenAHopIsReplaced)
{
    auto root = Node::create();
    auto first = Node::create();
    first->setChild(Node::create());
    root->setChild(first);
    Recorder r;
    root->addObserver(&r, "child.child.value", r.callback());

    first->child()->setValue(1); // the leaf
    EXPECT_EQ(r.seen.size(), 1u);

    auto oldLeaf = first->child();
    first->setChild(Node::create()); // a middle hop
    EXPECT_EQ(r.seen.size(), 2u);
    oldLeaf->setValue(2); // no longer on the path
    EXPECT_EQ(r.seen.size(), 2u);
    first->child()->setValue(3);
    EXPECT_EQ(r.seen.size(), 3u);

    auto second = Node::create();
    second->setChild(Node::create());
    root->setChild(second); // the first hop
    EXPECT_EQ(r.seen.size(), 4u);
    first->child()->setValue(4);
    first->setChild(nullptr);
    EXPECT_EQ(r.seen.size(), 4u);
    second->child()->setValue(5);
    EXPECT_EQ(r.seen.size(), 5u);
    EXPECT_EQ(r.seen.back(), "child.child.value");

    root->setChild(nullptr); // a broken chain notifies and then watches nothing further
    EXPECT_EQ(r.seen.size(), 6u);
    second->child()->setValue(6);
    EXPECT_EQ(r.seen.size(), 6u);
}

std::shared_ptr<Node>& testModelInstance()
{
    static std::shared_ptr<Node> instance = Node::create();
    return instance;
}

void setTestModelInstance(std::shared_ptr<Node> node)
{
    auto cls = ns::ClassObject::named("TestModel");
    cls->willChangeValueForKey("instance");
    testModelInstance() = std::move(node);
    cls->didChangeValueForKey("instance");
}

const ns::ClassKeyRegistration gTestModelInstance("TestModel", "instance", [] { return testModelInstance(); });

TEST(ObjectKVO, ClassRootedKeyPathRebindsWhenTheSingletonIsReplaced)
{
    testModelInstance()->setChild(Node::create());
    Recorder r;
    auto cls = ns::ClassObject::named("TestModel");
    cls->addObserver(&r, "instance.child.value", r.callback());

    testModelInstance()->child()->setValue(1);
    EXPECT_EQ(r.seen.size(), 1u);

    auto old = testModelInstance();
    auto replacement = Node::create();
    replacement->setChild(Node::create());
    setTestModelInstance(replacement);
    EXPECT_EQ(r.seen.size(), 2u);
    old->child()->setValue(2);
    EXPECT_EQ(r.seen.size(), 2u);
    replacement->child()->setValue(2);
    EXPECT_EQ(r.seen.size(), 3u);
    cls->removeObserver(&r, "instance.child.value");
    replacement->child()->setValue(3);
    EXPECT_EQ(r.seen.size(), 3u);
}

TEST(ObjectKVO, ObserverRegisteredBeforeTheClassKeyBindsWhenItIsRegistered)
{
    auto late = Node::create();
    Recorder r;
    static int run = 0; // a fresh class name for each repetition of the test
    auto cls = ns::ClassObject::named("LateClass" + std::to_string(++run));
    cls->addObserver(&r, "shared.value", r.callback());
    cls->setObjectGetter("shared", [late] { return late; });
    late->setValue(1);
    EXPECT_EQ(r.seen.size(), 2u); // the registration itself, then the value
}

TEST(ObjectKVO, ObserversMayRemoveThemselvesAndOthersDuringDelivery)
{
    auto node = Node::create();
    int first = 0, second = 0;
    int a = 0, b = 0;
    node->addObserver(&a, "value", [&](const std::string&, ns::Object&) {
        ++first;
        node->removeObserver(&a, "value");
        node->removeObserver(&b, "value"); // not told after it was removed
    });
    node->addObserver(&b, "value", [&](const std::string&, ns::Object&) { ++second; });
    node->setValue(1);
    node->setValue(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

// Keys are told apart by every byte, also past the eighth, and by their length.
TEST(ObjectKVO, OnlyTheExactKeyIsTold)
{
    auto node = Node::create();
    Recorder r;
    for (const char* key : {"selectedIndex", "selectedItems", "selected", "selecte", "v"}) {
        node->addObserver(&r, key, r.callback());
    }
    const std::string runtimeKey = std::string("selected") + "Items"; // not a literal: matched at run time
    node->didChangeValueForKey(runtimeKey);
    node->didChangeValueForKey("selected");
    node->didChangeValueForKey("selectedIndeX");
    node->didChangeValueForKey("selectedIndexes");
    node->didChangeValueForKey("value");
    EXPECT_EQ(r.seen, (std::vector<std::string>{"selectedItems", "selected"}));
}

// A notice set off by an observer of a notice, many deep: each level is told, past the depth the fast path marks.
TEST(ObjectKVO, NoticesNestedDeeplyAreEachTold)
{
    auto node = Node::create();
    int observer = 0;
    std::vector<int> depths;
    node->addObserver(&observer, "value", [&](const std::string&, ns::Object& object) {
        auto& n = static_cast<Node&>(object);
        depths.push_back(n.value());
        if (n.value() < 50) {
            n.setValue(n.value() + 1);
        }
    });
    node->setValue(1);
    ASSERT_EQ(depths.size(), 50u);
    EXPECT_EQ(depths.back(), 50);
}

// An observer that removes itself while it is told lets go of what its callback holds when that notice ends.
TEST(ObjectKVO, WhatASelfRemovedObserverHoldsGoesWhenItsNoticeEnds)
{
    auto node = Node::create();
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> weakHeld = held;
    int observer = 0;
    node->addObserver(&observer, "value", [&, held](const std::string&, ns::Object&) {
        node->removeObserver(&observer, "value");
        EXPECT_EQ(*held, 1); // still alive while it runs
    });
    held.reset();
    node->setValue(1);
    EXPECT_TRUE(weakHeld.expired());
}

TEST(ObjectKVO, DeliveryIsOnTheChangingThread)
{
    auto node = Node::create();
    std::thread::id deliveredOn;
    int observer = 0;
    node->addObserver(&observer, "value",
                      [&](const std::string&, ns::Object&) { deliveredOn = std::this_thread::get_id(); });
    std::thread::id worker;
    std::thread t([&] {
        worker = std::this_thread::get_id();
        node->setValue(1);
    });
    t.join();
    EXPECT_EQ(deliveredOn, worker);
}

TEST(ObjectKVO, ObjectsOnThePathMayDieBeforeOrAfterTheRoot)
{
    auto middle = Node::create();
    middle->setChild(Node::create());
    Recorder r;
    {
        auto root = Node::create();
        root->setChild(middle);
        root->addObserver(&r, "child.child.value", r.callback());
    }
    middle->child()->setValue(1); // the root and its observation are gone
    EXPECT_TRUE(r.seen.empty());

    auto root = Node::create();
    root->setChild(Node::create());
    root->child()->setChild(Node::create());
    root->addObserver(&r, "child.child.value", r.callback());
    std::weak_ptr<Node> leaf = root->child()->child();
    root->child()->setChild(nullptr);
    EXPECT_TRUE(leaf.expired());
    EXPECT_EQ(r.seen.size(), 1u);
}

TEST(ObjectKVO, ManyObserversAreToldInOrderAndWhatTheyHoldGoesWithThem)
{
    auto node = Node::create();
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> weakHeld = held;
    std::vector<int> order;
    std::vector<int> ids(7);
    for (int i = 0; i < 7; ++i) {
        node->addObserver(&ids[i], "value", [&order, i, held](const std::string&, ns::Object&) { order.push_back(i); });
    }
    held.reset();
    node->setValue(1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    for (int i = 0; i < 3; ++i) {
        node->removeObserver(&ids[i]);
    }
    order.clear();
    node->setValue(2);
    EXPECT_EQ(order, (std::vector<int>{3, 4, 5, 6}));
    EXPECT_FALSE(weakHeld.expired());
    node.reset();
    EXPECT_TRUE(weakHeld.expired());

    // A dotted observation that re-bound keeps nothing alive once it is removed.
    auto root = Node::create();
    root->setChild(Node::create());
    root->child()->setChild(Node::create());
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> weakToken = token;
    int observer = 0;
    root->addObserver(&observer, "child.child.value", [token](const std::string&, ns::Object&) {});
    token.reset();
    auto replacement = Node::create();
    replacement->setChild(Node::create());
    root->setChild(replacement);
    root->child()->child()->setValue(3);
    root->removeObserver(&observer, "child.child.value");
    EXPECT_TRUE(weakToken.expired());
}

} // namespace

namespace {

// Notices on one thread while another keeps adding and removing observers of the same key: the observer that
// stays hears every set, and no list a notice reads is freed under it (the sanitizer builds see that).
TEST(ObjectKVO, NoticesRaceWithRegistrationsOnAnotherThread)
{
    auto node = Node::create();
    std::atomic<long> heard{0};
    int stays = 0;
    node->addObserver(&stays, "value", [&](const std::string&, ns::Object&) { heard.fetch_add(1); });
    std::atomic<bool> done{false};
    std::thread churn([&] {
        std::vector<int> others(4);
        while (!done.load()) {
            for (int& other : others)
                node->addObserver(&other, "value", [](const std::string&, ns::Object&) {});
            for (int& other : others)
                node->removeObserver(&other);
        }
    });
    constexpr long kSets = 20000;
    for (long i = 0; i < kSets; ++i)
        node->setValue(int(i));
    done = true;
    churn.join();
    EXPECT_EQ(heard.load(), kSets);
}

} // namespace

} // namespace object_test
