/*
 * Exercises the coordinator's notifications and suspension, the defaults of content, and the way
 * group and sequence handles forward to their implementations. The coordinator tests work on one
 * shared instance and one job queue, so the fixture flushes leftovers first and each test that
 * suspends also resumes. Jobs and tests meet through gates, whose flags are set and waited for in
 * a fixed order instead of by timing. The later tests plug in recording implementations, call the
 * public handle or base class, and compare what arrived.
 */
#include "engine/renderer/groups/RenderGroup.h"

#include "engine/base/jobs/Job.h"
#include "engine/base/jobs/JobQueue.h"
#include "engine/shapes/Figure.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace renderer {
namespace {

using Coordinator = RenderGroup::Coordinator;

// Counts the coordinator's events and the threads they came on; the update listener may notify again.
struct Listener {
    Listener() { attach(); }
    // The coordinator outlives a single test, so both registrations must be withdrawn before the
    // listener's memory goes away. They are removed with the same object and member pointer they
    // were added with.
    ~Listener()
    {
        Coordinator::instance().removeEventListener(*this, &Listener::onPending);
        Coordinator::instance().removeEventListener(*this, &Listener::onUpdate);
    }
    void attach()
    {
        Coordinator::instance().addEventListener(*this, &Listener::onPending);
        Coordinator::instance().addEventListener(*this, &Listener::onUpdate);
    }
    void onPending(const PendingGroups&)
    {
        ++pending;
        // Only pending events are checked for their thread; an update event leaves offMain alone.
        offMain += ns::RunLoop::isMainThread() ? 0 : 1;
    }
    void onUpdate(const UpdateGroups&)
    {
        ++updates;
        // Notifying from inside the update event imitates a group that changes while groups are
        // being updated.
        if (notifyDuringUpdate) {
            Coordinator::instance().notifyPending();
        }
    }
    int pending = 0, updates = 0, offMain = 0;
    bool notifyDuringUpdate = false;
};

class CoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Another test may have left a notification pending.
        Coordinator::instance().updateGroups();
        // The listener is attached before SetUp runs, so it hears an update that the flush causes.
        // Clearing the counts afterwards lets each test count from zero.
        listener.pending = listener.updates = 0;
    }
    ns::testing::ManualClockScope clock;
    Listener listener;
};

TEST_F(CoordinatorTest, NotificationsBetweenFramesDispatchOnce)
{
    Coordinator& c = Coordinator::instance();
    c.notifyPending();
    c.notifyPending();
    // The second call finds a notification already pending and adds no event, so two calls give a
    // count of 1.
    EXPECT_EQ(listener.pending, 1);
    EXPECT_TRUE(c.pending());

    c.updateGroups();
    EXPECT_FALSE(c.pending());
    EXPECT_EQ(listener.updates, 1);
    // The update cleared the pending state, so this notification is a new one and the count goes
    // from 1 to 2.
    c.notifyPending();
    EXPECT_EQ(listener.pending, 2);

    // A change made while the groups update asks for another frame.
    c.updateGroups();
    // The update just above used up the second notification. Nothing is pending now, so the third
    // event can only come from the listener's own call during the next update.
    listener.notifyDuringUpdate = true;
    c.updateGroups();
    EXPECT_EQ(listener.pending, 3);
    EXPECT_TRUE(c.pending());
    EXPECT_EQ(listener.offMain, 0);
}

TEST_F(CoordinatorTest, AWorkersNotificationComesBackToTheMainThread)
{
    Coordinator& c = Coordinator::instance();
    std::thread([&] { c.notifyPending(); }).join();
    // The join proves that the worker's call has returned, yet no event has arrived: it waits for
    // the main run loop, which delivers it below.
    EXPECT_EQ(listener.pending, 0);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(listener.pending, 1);
    EXPECT_EQ(listener.offMain, 0);

    // Pending again by the time the main queue runs: nothing more.
    c.updateGroups();
    std::thread([&] { c.notifyPending(); }).join();
    // This call is already on the main thread and dispatches at once, which makes the count 2
    // before the run loop gets to the worker's notification.
    c.notifyPending();
    EXPECT_EQ(listener.pending, 2);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(listener.pending, 2);
}

// A job that reports its start and, when told to, holds the worker until released.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    // The job sets started and finished, while the test sets open. Once another thread knows the
    // gate, the flags are to be touched with m held.
    bool started = false, open = false, finished = false;
    bool waitForSuspension = false;

    // Taking a pointer to member lets one function wait for whichever flag is needed. The
    // predicate is tested before sleeping, so a flag set earlier is not missed.
    void wait(bool Gate::*flag)
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return this->*flag; });
    }
    void set(bool Gate::*flag)
    {
        // Notified under the lock: the waiter may destroy the gate as soon as it sees the flag.
        std::lock_guard lock(m);
        this->*flag = true;
        cv.notify_all();
    }
};

struct GateJob : base::Job {
    explicit GateJob(Gate& gate) : gate(gate) {}
    void run() override
    {
        // Reported before any holding, so a test that has seen started knows the worker is inside
        // this job and no longer has it queued.
        gate.set(&Gate::started);
        if (gate.waitForSuspension) {
            // Holds the worker until the coordinator has marked the queue suspended.
            for (;;) {
                base::AsynchronousJobQueue& queue = job_queue();
                queue.acquire();
                const bool suspended = queue.isSuspended();
                // The queue is given back before the yield, so other threads can take it between
                // two looks at the flag.
                queue.release();
                if (suspended) {
                    break;
                }
                std::this_thread::yield();
            }
        } else {
            gate.wait(&Gate::open);
        }
        gate.set(&Gate::finished);
    }
    // A reference to a gate on the test's stack. A test must therefore see finished before it
    // returns, or the job would write to a dead gate.
    Gate& gate;
};

// Adds a job with the queue held, the same bracket the tests use to read its count and its
// suspended flag.
void push(const std::shared_ptr<base::Job>& job)
{
    base::AsynchronousJobQueue& queue = job_queue();
    queue.acquire();
    queue.push(job);
    queue.release();
}

TEST(CoordinatorSuspendTest, WaitingSuspensionReturnsAfterTheRunningJobAndQueuedJobsWaitForResume)
{
    Coordinator& c = Coordinator::instance();
    Gate first, second;
    // The first job must not wait for open here: the test thread is blocked in suspend(true) and
    // could not set it. Watching the suspended flag lets the job end by itself, but only after
    // suspension has begun.
    first.waitForSuspension = true;
    // Set without the lock, which is fine as long as no job has been given this gate. The second
    // job will then run straight through once it starts.
    second.open = true;
    push(std::make_shared<GateJob>(first));
    push(std::make_shared<GateJob>(second));
    // Suspending before the first job has started could leave it in the queue, and then its
    // finished flag would not be set when suspend returns.
    first.wait(&Gate::started);
    c.suspend(true);
    {
        std::lock_guard lock(first.m);
        EXPECT_TRUE(first.finished);
    }
    {
        std::lock_guard lock(second.m);
        EXPECT_FALSE(second.started);
    }
    c.resume();
    // Shows that the queued job was kept and not dropped, and keeps the gate alive until the job
    // has finished with it.
    second.wait(&Gate::finished);
}

TEST(CoordinatorSuspendTest, SuspensionWithoutWaitingReturnsWhileTheJobRuns)
{
    Coordinator& c = Coordinator::instance();
    Gate first, second;
    second.open = true;
    push(std::make_shared<GateJob>(first));
    push(std::make_shared<GateJob>(second));
    // The first job now sits on the worker waiting for open, so the second is certain to be still
    // queued when suspension starts.
    first.wait(&Gate::started);
    c.suspend(false); // would never return if it waited for the held job
    {
        std::lock_guard lock(first.m);
        EXPECT_FALSE(first.finished);
    }
    first.set(&Gate::open);
    first.wait(&Gate::finished);
    // The worker is free now, yet the queued job waits: wait_empty would run it, so look without waiting.
    base::AsynchronousJobQueue& queue = job_queue();
    queue.acquire();
    // One job is left: the first has been taken and has finished, while the second stays in the
    // queue until resume.
    EXPECT_EQ(queue.count(), 1);
    queue.release();
    c.resume();
    second.wait(&Gate::finished);
}

// A context that counts what it is asked to draw.
struct NullContext : Context {
    // All the overrides have empty bodies. The tests need the object as an argument and for its
    // address, which shows that a context was passed on.
    void pushMatrix(const geom::Affinity<float>&) override {}
    void popMatrix() override {}
    void beginLayer(float) override {}
    void endLayer() override {}
    void draw(const shapes::Simulation&) override {}
    void draw(const shapes::Figure&) override {}
    void draw(const shapes::Image&, const geom::Affinity<float>&, float) override {}
};

struct NullMediator : Context::StateMediator {
    void reset() override {}
    void save(base::KeyValueStore&) const override {}
    void restore(const base::KeyValueStore&) override {}
};

// Only the full draw is written; records what it was given.
struct RecordingContent : Content {
    using Content::draw;
    // The signature is const, so what arrives can only be stored in mutable fields. The shorter
    // draw overload used by the test ends up here.
    void draw(Context&, Context::StateMediator* m, const geom::Box<float>& b, unsigned long f, const ResumeState& r,
              unsigned long t) const override
    {
        mediator = m;
        box = b;
        from = f;
        to = t;
        resumeEmpty = r.is<void>();
        ++calls;
    }
    // A non-null marker that is compared but not dereferenced. Starting from nullptr would hide a
    // draw that did not pass the mediator on.
    mutable Context::StateMediator* mediator = reinterpret_cast<Context::StateMediator*>(1);
    mutable geom::Box<float> box = geom::Box<float>::empty();
    // Both start at 7, which is neither of the expected defaults, 0 and the largest unsigned long,
    // so an unwritten field fails the test.
    mutable unsigned long from = 7, to = 7;
    mutable bool resumeEmpty = false;
    mutable int calls = 0;
};

TEST(ContentTest, DefaultsDrawEverythingAndRestoreNothing)
{
    RecordingContent content;
    NullContext context;
    NullMediator mediator;
    const geom::Box<float> box{1, 2, 3, 4};
    content.draw(context, box);
    EXPECT_EQ(content.calls, 1);
    EXPECT_EQ(content.mediator, nullptr);
    EXPECT_EQ(content.box, box);
    EXPECT_EQ(content.from, 0u);
    EXPECT_EQ(content.to, std::numeric_limits<unsigned long>::max());
    EXPECT_TRUE(content.resumeEmpty);

    // With the arguments 9, 5 and 12 the default restore answers 5, the middle one. Three
    // different numbers show which of them is returned.
    EXPECT_EQ(content.restore(context, mediator, 9, 5, 12), 5u);
    EXPECT_EQ(content.end(), 0u);
    EXPECT_EQ(content.back(), 0u);
    EXPECT_TRUE(content.fback().is<void>());
}

// Records what the handle forwards.
struct RecordingGroup : RenderGroup::Impl {
    const ContentDescriptor* contentType() override { return kVectorContent; }
    RenderGroup::BackingStore backingStore() override { return {}; }
    void lock(bool) override {}
    void unlock() override {}
    void setObserver(const RenderGroup::Observer&) override {}
    void setContent(const std::shared_ptr<Content>& c) override { content = c; }
    bool hasContent() const override { return content != nullptr; }
    // Recorded as an unbounded box and with no entry in froms, so boxes can grow longer than
    // froms.
    void setNeedsUpdate() override { boxes.push_back(geom::Box<float>::unbounded()); }
    void setNeedsUpdate(const geom::Box<float>& box, unsigned long from) override
    {
        boxes.push_back(box);
        froms.push_back(from);
    }
    // Becomes true with the first recorded box and stays true, as nothing here empties the list.
    bool needsUpdate() const override { return !boxes.empty(); }
    void setOpaque(bool o, const geom::Vector<4, float>& c) override
    {
        isOpaque = o;
        color = c;
    }
    bool opaque() const override { return isOpaque; }
    void setVisible(bool) override {}
    bool visible() const override { return true; }
    void setAlpha(float) override {}
    float alpha() const override { return 1; }
    void setTransform(const geom::Affinity<float>&) override {}
    geom::Affinity<float> transform() const override { return geom::Affinity<float>::identity(); }

    std::shared_ptr<Content> content;
    std::vector<geom::Box<float>> boxes;
    std::vector<unsigned long> froms;
    bool isOpaque = false;
    geom::Vector<4, float> color{0, 0, 0, 0};
};

// Copies the context and bounds out of the message during the call, so the test need not keep the
// message itself.
struct Painter {
    void paint(const RenderGroup::UpdateMsg& msg)
    {
        ++calls;
        context = msg.context();
        bounds = msg.bounds();
    }
    int calls = 0;
    Context* context = nullptr;
    geom::Box<float> bounds = geom::Box<float>::empty();
};

TEST(RenderGroupTest, TheHandleForwardsWithItsDefaults)
{
    auto impl = std::make_shared<RecordingGroup>();
    const RenderGroup group(impl);
    EXPECT_TRUE(group.valid());
    // Handles compare by implementation: two made from the same pointer are equal, while one
    // around a new implementation is not.
    EXPECT_EQ(group, RenderGroup(impl));
    EXPECT_FALSE(group == RenderGroup(std::make_shared<RecordingGroup>()));

    group.setNeedsUpdate(geom::Box<float>{0, 5, 0, 5});
    group.setNeedsUpdate(geom::Box<float>{1, 2, 1, 2}, 17);
    // The call without a start value arrives as 0 and the other as 17, in call order.
    EXPECT_EQ(impl->froms, (std::vector<unsigned long>{0, 17}));
    group.setOpaque(true);
    EXPECT_TRUE(impl->isOpaque);
    // No colour was given, so the default of four ones must arrive and overwrite the zeros the
    // recorder starts with.
    EXPECT_EQ(impl->color, (geom::Vector<4, float>{1, 1, 1, 1}));

    // A delegate replaces the content; the first one goes when nobody holds it.
    Painter first, second;
    group.setDelegate(RenderGroup::Delegate(
        base::Closure<Painter, RenderGroup::UpdateMsg, RenderGroup::UpdateMsg>(&first, &Painter::paint)));
    // A weak pointer watches the content without keeping it alive. If it has expired after the
    // second setDelegate, the group's implementation held the last reference.
    std::weak_ptr<Content> firstContent = impl->content;
    group.setDelegate(RenderGroup::Delegate(
        base::Closure<Painter, RenderGroup::UpdateMsg, RenderGroup::UpdateMsg>(&second, &Painter::paint)));
    EXPECT_TRUE(firstContent.expired());
    NullContext context;
    // Drawing the installed content is what calls the painter. The context and box given here must
    // come out of its message unchanged.
    impl->content->draw(context, geom::Box<float>{3, 4, 5, 6});
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.context, &context);
    EXPECT_EQ(second.bounds, (geom::Box<float>{3, 4, 5, 6}));

    // A default handle has no implementation to forward to, so using it throws std::logic_error,
    // as an empty backing store does too.
    const RenderGroup invalid;
    EXPECT_FALSE(invalid.valid());
    EXPECT_THROW(invalid.setNeedsUpdate(), std::logic_error);
    EXPECT_THROW(RenderGroup::BackingStore().acquireContent(), std::logic_error);
}

// The sequence defaults that reach every group.
struct ListSequence : RenderGroup::Sequence::Impl {
    void setObserver(const RenderGroup::Observer&) override {}
    using RenderGroup::Sequence::Impl::createGroup;
    // The base class's shorter overload arrives here with its defaults filled in. The three sizes
    // are kept in a four-vector whose last slot is always 0. The new group is returned but not
    // appended.
    RenderGroup createGroup(const ContentDescriptor* d, float w, float h, float s) override
    {
        created.push_back({w, h, s, 0});
        descriptor = d;
        return RenderGroup(std::make_shared<RecordingGroup>());
    }
    void setBackgroundColor(const geom::Vector<4, float>&) override {}
    geom::Vector<4, float> backgroundColor() const override { return {0, 0, 0, 0}; }
    void setAsyncHint(bool) override {}
    bool asyncHint() const override { return false; }
    std::int32_t mark() override { return 0; }
    int count() const override { return int(groups.size()); }
    RenderGroup groupAt(int i) override { return groups[std::size_t(i)]; }
    int indexOf(const RenderGroup&) const override { return count(); }
    void append(RenderGroup& g) override { groups.push_back(g); }
    void erase(int) override {}
    void move(int, int) override {}

    std::vector<RenderGroup> groups;
    std::vector<geom::Vector<4, float>> created;
    const ContentDescriptor* descriptor = nullptr;
};

TEST(RenderGroupTest, SequenceDefaultsReachEveryGroup)
{
    ListSequence sequence;
    RenderGroup made = sequence.createGroup(kTexturedContent);
    EXPECT_EQ(sequence.descriptor, kTexturedContent);
    EXPECT_EQ(sequence.created.at(0), (geom::Vector<4, float>{0, 0, 0, 0}));
    auto a = std::make_shared<RecordingGroup>(), b = std::make_shared<RecordingGroup>();
    RenderGroup ga(a), gb(b);
    sequence.append(ga);
    sequence.append(gb);
    // The sequence has no flag of its own in this class; the inherited default gets its answer
    // from the groups, and neither has recorded a box yet.
    EXPECT_FALSE(sequence.needsUpdate());
    sequence.setNeedsUpdate(geom::Box<float>{0, 1, 0, 1});
    sequence.setNeedsUpdate();
    EXPECT_TRUE(sequence.needsUpdate());
    for (auto* g : {a.get(), b.get()}) {
        EXPECT_EQ(g->boxes, (std::vector<geom::Box<float>>{{0, 1, 0, 1}, geom::Box<float>::unbounded()}));
        // Two boxes but one start value: only the call with a box goes through the overload that
        // records froms, and its default is 0.
        EXPECT_EQ(g->froms, (std::vector<unsigned long>{0}));
    }
    EXPECT_EQ(kVectorContent->preferredAPI(), RenderAPI::CG);
    EXPECT_EQ(kTexturedContent->preferredAPI(), RenderAPI::GL);
}

} // namespace
} // namespace renderer
