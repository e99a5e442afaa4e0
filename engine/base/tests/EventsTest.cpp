/*
 * Tests MultiEventDispatcher, which calls the listeners of an event's type in the order they were
 * added. Listener writes to the shared calls log and then runs an optional action, through which a
 * test changes the listeners, dispatches again or destroys the source in the middle of a delivery.
 * Watcher covers platform objects, which are registered by event name, object and member function.
 * The last test looks at the closures themselves: their size, storage and equality.
 */
#include "engine/base/events/MultiEventDispatcher.h"

#include "platform/foundation/objects/Object.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Touched : base::Event {
    int serial = 0;
};
struct Modified : base::Event {};
// Derived from Touched to show that a listener for the base type does not receive it.
struct SpecialTouched : Touched {};
// Not among the types TouchSource is declared with, so dispatching it must do nothing.
struct Unhandled : base::Event {};

// One log for all listeners, so the order of calls between them can be checked; SetUp() empties
// it.
std::vector<std::string> calls;

struct Listener {
    std::string name;
    std::function<void(const Touched&)> action;
    void onTouched(const Touched& e)
    {
        // Logged before the action runs, so a listener that throws or destroys the source still
        // leaves its entry.
        calls.push_back(name + ":" + std::to_string(e.serial));
        if (action) {
            action(e);
        }
    }
    // Same signature as onTouched, to show that a listener is an object together with a method,
    // not the object alone.
    void onTouchedAgain(const Touched& e) { calls.push_back(name + "-again:" + std::to_string(e.serial)); }
    void onModified(const Modified&) { calls.push_back(name + ":modified"); }
};

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    static void send(const base::MultiEventDispatcher<Touched, Modified>& source, int serial)
    {
        Touched e;
        e.serial = serial;
        source.dispatchEvent(e);
    }
};

using TouchSource = base::MultiEventDispatcher<Touched, Modified>;

TEST_F(EventsTest, ListenersAreUniqueAndCalledInOrder)
{
    TouchSource source;
    Listener a{"a", {}}, b{"b", {}};
    source.addEventListener(a, &Listener::onTouched);
    source.addEventListener(b, &Listener::onTouched);
    source.addEventListener(a, &Listener::onTouched); // already there
    source.addEventListener(a, &Listener::onTouchedAgain);
    source.addEventListener(a, &Listener::onModified);
    send(source, 1);
    // "a-again" follows "b" because it was added later; the repeated add of onTouched left the
    // first entry in its place.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:1", "a-again:1"}));

    calls.clear();
    source.removeEventListener(a, &Listener::onTouched);
    source.removeEventListener(a, &Listener::onTouched); // no longer there
    send(source, 2);
    source.dispatchEvent(Modified());
    EXPECT_EQ(calls, (std::vector<std::string>{"b:2", "a-again:2", "a:modified"}));
}

TEST_F(EventsTest, OnlyTheExactEventTypeIsDelivered)
{
    TouchSource source;
    Listener a{"a", {}};
    source.addEventListener(a, &Listener::onTouched);
    source.dispatchEvent(SpecialTouched());
    source.dispatchEvent(Unhandled());
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventsTest, ADispatcherWithoutListenersIgnoresRemovesAndEvents)
{
    // A dispatcher without listeners carries only its lists' pointer besides the interface pointer.
    static_assert(sizeof(TouchSource) == 2 * sizeof(void*));
    TouchSource source;
    Listener a{"a", {}};
    source.removeEventListener(a, &Listener::onTouched);
    send(source, 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventsTest, ChangesDuringDeliveryApplyFromTheNextEvent)
{
    TouchSource source;
    Listener first{"first", {}}, second{"second", {}}, late{"late", {}}, self{"self", {}};
    // Acts on event 1 only, so event 2 shows the changed list without changing it again.
    first.action = [&](const Touched& e) {
        if (e.serial == 1) {
            source.removeEventListener(second, &Listener::onTouched);
            source.addEventListener(late, &Listener::onTouched);
        }
    };
    // Removes the very listener that is being called; the ones after it must not be skipped.
    self.action = [&](const Touched&) { source.removeEventListener(self, &Listener::onTouched); };
    source.addEventListener(self, &Listener::onTouched);
    source.addEventListener(first, &Listener::onTouched);
    source.addEventListener(second, &Listener::onTouched);

    send(source, 1);
    // second is still called although first has just removed it, and late has to wait for event 2.
    EXPECT_EQ(calls, (std::vector<std::string>{"self:1", "first:1", "second:1"}));
    calls.clear();
    send(source, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first:2", "late:2"}));
}

TEST_F(EventsTest, NestedDispatchAndDestroyingTheSourceDuringDelivery)
{
    auto source = std::make_unique<TouchSource>();
    Listener nesting{"nesting", {}}, killer{"killer", {}}, after{"after", {}};
    nesting.action = [&](const Touched& e) {
        // Without this condition the nested event would dispatch another one, and so on without
        // end.
        if (e.serial == 1) {
            send(*source, 2);
        }
    };
    killer.action = [&](const Touched& e) {
        // Event 2 passes through here first, nested in event 1; the source must survive that, so
        // only event 1 destroys it.
        if (e.serial == 1) {
            source.reset();
        }
    };
    source->addEventListener(nesting, &Listener::onTouched);
    source->addEventListener(killer, &Listener::onTouched);
    source->addEventListener(after, &Listener::onTouched);
    // nesting logs event 1 and sends event 2, which runs through all three listeners before event
    // 1 goes on to killer and after.
    send(*source, 1);
    // The list delivering event 1 outlives its source; "after" still gets it.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"nesting:1", "nesting:2", "killer:2", "after:2", "killer:1", "after:1"}));
    EXPECT_EQ(source, nullptr);
}

TEST_F(EventsTest, AThrowingListenerStopsDeliveryAndLeavesTheListIntact)
{
    TouchSource source;
    Listener a{"a", {}}, thrower{"thrower", {}}, c{"c", {}};
    thrower.action = [](const Touched& e) {
        if (e.serial == 1) {
            throw std::runtime_error("listener failed");
        }
    };
    source.addEventListener(a, &Listener::onTouched);
    source.addEventListener(thrower, &Listener::onTouched);
    source.addEventListener(c, &Listener::onTouched);
    // The exception leaves through dispatchEvent() to the sender, and c is not reached.
    EXPECT_THROW(send(source, 1), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "thrower:1"}));
    calls.clear();
    // The thrower stays registered and c gets its turn again, so the broken delivery left nothing
    // behind in the list.
    send(source, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:2", "thrower:2", "c:2"}));
}

// Stores the serial as it is from touched and negated from touchedToo, so a single list shows
// which method ran.
class Watcher : public ns::Object {
public:
    std::vector<int> seen;
    void touched(const Touched* e) { seen.push_back(e->serial); }
    void touchedToo(const Touched* e) { seen.push_back(-e->serial); }
};

TEST_F(EventsTest, PlatformObjectListenersMatchByObjectAndSelector)
{
    TouchSource source;
    auto watcher = std::make_shared<Watcher>();
    auto other = std::make_shared<Watcher>();
    const auto& name = base::EventName<Touched>::get();
    // Compares addresses: each call must return the same name object, not an equal one.
    EXPECT_EQ(&name, &base::EventName<Touched>::get());

    source.addEventListener(name, watcher, &Watcher::touched);
    // Adds nothing, being the same object and method again; otherwise seen would hold 3 twice.
    source.addEventListener(name, watcher, &Watcher::touched);
    source.addEventListener(name, watcher, &Watcher::touchedToo);
    source.addEventListener(name, other, &Watcher::touched);
    // The dispatcher takes no share in the ownership, so the test itself keeps the watchers alive
    // while they are registered.
    EXPECT_EQ(watcher.use_count(), 1); // not retained
    send(source, 3);
    EXPECT_EQ(watcher->seen, (std::vector<int>{3, -3}));
    EXPECT_EQ(other->seen, (std::vector<int>{3}));

    // Takes away one pair of object and method: watcher keeps touchedToo, which records -4, and
    // other keeps touched, which records 4.
    source.removeEventListener(name, watcher, &Watcher::touched);
    send(source, 4);
    EXPECT_EQ(watcher->seen, (std::vector<int>{3, -3, -4}));
    EXPECT_EQ(other->seen, (std::vector<int>{3, 4}));

    // A method inherited from a base class, on an object of the derived class.
    struct SubWatcher : Watcher {};
    auto sub = std::make_shared<SubWatcher>();
    source.addEventListener(name, sub, &Watcher::touched);
    send(source, 5);
    EXPECT_EQ(sub->seen, (std::vector<int>{5}));
}

TEST(ClosureTest, ListenerValuesAreInlineAndCompareByObjectAndOperation)
{
    using TouchClosure = base::closure<Touched>;
    EXPECT_EQ(sizeof(TouchClosure), 40u);
    // Stored inline, such a listener needs no heap block of its own inside the closure.
    EXPECT_TRUE((TouchClosure::storesInline<base::Closure<Listener, Touched, Touched>>));
    EXPECT_TRUE((TouchClosure::storesInline<base::Closure<base::NSObject, Touched, Touched>>));

    Listener a{"a", {}}, b{"b", {}};
    using C = base::Closure<Listener, Touched, Touched>;
    // Two closures built separately are equal when object and method both match; the next two
    // lines change one of these at a time.
    EXPECT_EQ(TouchClosure(C(&a, &Listener::onTouched)), TouchClosure(C(&a, &Listener::onTouched)));
    EXPECT_FALSE(TouchClosure(C(&a, &Listener::onTouched)) == TouchClosure(C(&b, &Listener::onTouched)));
    EXPECT_FALSE(TouchClosure(C(&a, &Listener::onTouched)) == TouchClosure(C(&a, &Listener::onTouchedAgain)));
}

} // namespace
