/*
 * Forwards calls on the group, backing store and sequence handles to the shared implementations
 * behind them, after checking that each handle is valid. It also holds the default sequence
 * operations, which are built on `count` and `groupAt`, and the adapter that turns a drawing
 * closure into content. The coordinator links changes to frames: `notifyPending` announces that
 * something waits, and `updateGroups` rearms the announcement and tells the sequences to update.
 * Notifications may come from any thread, but the pending flag is touched on the main thread
 * alone. The render job queue made here is the one that `suspend` and `resume` act on.
 */
#include "engine/renderer/groups/RenderGroup.h"

#include "engine/base/Fault.h"
#include "engine/base/jobs/JobQueue.h"
#include "engine/base/jobs/Thread.h"
#include "platform/foundation/runloop/RunLoop.h"

namespace renderer {

namespace {

// The content behind `setDelegate`: every draw hands the context and region to the closure.
class ClosureDelegate final : public Content {
public:
    explicit ClosureDelegate(const RenderGroup::Delegate& delegate) : delegate_(delegate) {}

    using Content::draw;
    // The positions and resume state are ignored: a closure can't start part-way, so each call
    // asks it to repaint the whole region. An empty closure draws nothing.
    void draw(Context& context, Context::StateMediator*, const geom::Box<float>& box, unsigned long, const ResumeState&,
              unsigned long) const override
    {
        if (const auto* closure = delegate_.value()) {
            (*closure)(RenderGroup::UpdateMsg(&context, box));
        }
    }

private:
    RenderGroup::Delegate delegate_;
};

// The reference is non-const although the handle is const: constness of a handle covers only its
// pointer, so a const `RenderGroup` can still change the group it shares.
template <class P> auto& checkedImpl(const P& impl, const char* what)
{
    // The text goes in as an argument of "%s" and not as the format itself, so a percent sign in
    // it would be harmless.
    base::require(impl != nullptr, "%s", what);
    return *impl;
}

} // namespace

RenderGroup::Impl& RenderGroup::checked() const
{
    return checkedImpl(impl_, "invalid render group");
}

const ContentDescriptor* RenderGroup::contentType() const
{
    return checked().contentType();
}

RenderGroup::BackingStore RenderGroup::backingStore() const
{
    return checked().backingStore();
}

void RenderGroup::lock(bool animate) const
{
    checked().lock(animate);
}

void RenderGroup::unlock() const
{
    checked().unlock();
}

void RenderGroup::setObserver(const Observer& observer) const
{
    checked().setObserver(observer);
}

void RenderGroup::setContent(const std::shared_ptr<Content>& content) const
{
    checked().setContent(content);
}

void RenderGroup::setDelegate(const Delegate& delegate) const
{
    // Wrapping the closure as content leaves an implementation with a single way to receive what
    // it draws.
    checked().setContent(std::make_shared<ClosureDelegate>(delegate));
}

bool RenderGroup::hasContent() const
{
    return checked().hasContent();
}

void RenderGroup::setNeedsUpdate() const
{
    checked().setNeedsUpdate();
}

void RenderGroup::setNeedsUpdate(const geom::Box<float>& box) const
{
    checked().setNeedsUpdate(box, 0);
}

void RenderGroup::setNeedsUpdate(const geom::Box<float>& box, unsigned long from) const
{
    checked().setNeedsUpdate(box, from);
}

bool RenderGroup::needsUpdate() const
{
    return checked().needsUpdate();
}

void RenderGroup::setOpaque(bool opaque) const
{
    // The white colour is passed for `false` too; an implementation must look at the flag first.
    checked().setOpaque(opaque, geom::Vector<4, float>{1, 1, 1, 1});
}

bool RenderGroup::opaque() const
{
    return checked().opaque();
}

void RenderGroup::setVisible(bool visible) const
{
    checked().setVisible(visible);
}

bool RenderGroup::visible() const
{
    return checked().visible();
}

void RenderGroup::setAlpha(float alpha) const
{
    checked().setAlpha(alpha);
}

float RenderGroup::alpha() const
{
    return checked().alpha();
}

void RenderGroup::setTransform(const geom::Affinity<float>& transform) const
{
    checked().setTransform(transform);
}

geom::Affinity<float> RenderGroup::transform() const
{
    return checked().transform();
}

const ContentDescriptor* RenderGroup::BackingStore::contentType() const
{
    return checkedImpl(impl_, "invalid backing store").contentType();
}

const Content& RenderGroup::BackingStore::acquireContent() const
{
    return checkedImpl(impl_, "invalid backing store").acquireContent();
}

void RenderGroup::BackingStore::save(base::KeyValueStore& store) const
{
    checkedImpl(impl_, "invalid backing store").save(store);
}

void RenderGroup::Sequence::Impl::setNeedsUpdate()
{
    // The count is read once, so a group's `setNeedsUpdate` must not remove groups from this
    // sequence while the loop runs. An empty sequence does nothing.
    for (int i = 0, n = count(); i < n; ++i) {
        groupAt(i).setNeedsUpdate();
    }
}

void RenderGroup::Sequence::Impl::setNeedsUpdate(const geom::Box<float>& box)
{
    for (int i = 0, n = count(); i < n; ++i) {
        groupAt(i).setNeedsUpdate(box, 0);
    }
}

bool RenderGroup::Sequence::Impl::needsUpdate() const
{
    // `groupAt` is not const because it gives out a handle that can change the group; the cast is
    // sound here as long as an override of `groupAt` changes nothing in a sequence that was
    // defined const.
    auto& self = const_cast<Impl&>(*this);
    for (int i = 0, n = count(); i < n; ++i) {
        // Stops at the first group with changes; an empty sequence needs no update.
        if (self.groupAt(i).needsUpdate()) {
            return true;
        }
    }
    return false;
}

RenderGroup RenderGroup::Sequence::Impl::createGroup(const ContentDescriptor* descriptor)
{
    // Calls the virtual four-argument overload, so a back end handles the zeros that mean "follow
    // the sequence" in its own `createGroup`.
    return createGroup(descriptor, 0, 0, 0);
}

void RenderGroup::Sequence::setObserver(const Observer& observer) const
{
    checkedImpl(impl_, "invalid sequence").setObserver(observer);
}

RenderGroup RenderGroup::Sequence::createGroup(const ContentDescriptor* descriptor, float width, float height,
                                               float contentsScale) const
{
    return checkedImpl(impl_, "invalid sequence").createGroup(descriptor, width, height, contentsScale);
}

void RenderGroup::Sequence::setBackgroundColor(const geom::Vector<4, float>& color) const
{
    checkedImpl(impl_, "invalid sequence").setBackgroundColor(color);
}

geom::Vector<4, float> RenderGroup::Sequence::backgroundColor() const
{
    return checkedImpl(impl_, "invalid sequence").backgroundColor();
}

bool RenderGroup::Sequence::needsUpdate() const
{
    return checkedImpl(impl_, "invalid sequence").needsUpdate();
}

std::int32_t RenderGroup::Sequence::mark() const
{
    return checkedImpl(impl_, "invalid sequence").mark();
}

int RenderGroup::Sequence::count() const
{
    return checkedImpl(impl_, "invalid sequence").count();
}

RenderGroup RenderGroup::Sequence::groupAt(int index) const
{
    return checkedImpl(impl_, "invalid sequence").groupAt(index);
}

int RenderGroup::Sequence::indexOf(const RenderGroup& group) const
{
    return checkedImpl(impl_, "invalid sequence").indexOf(group);
}

void RenderGroup::Sequence::append(RenderGroup& group) const
{
    checkedImpl(impl_, "invalid sequence").append(group);
}

void RenderGroup::Sequence::erase(int index) const
{
    checkedImpl(impl_, "invalid sequence").erase(index);
}

void RenderGroup::Sequence::move(int from, int to) const
{
    checkedImpl(impl_, "invalid sequence").move(from, to);
}

RenderGroup::Coordinator& RenderGroup::Coordinator::instance()
{
    // Never destroyed: a page a process still holds at its exit goes in the exit's teardown, in an order nothing
    // chose, and its sequences tell this coordinator as they go.
    static auto* coordinator = new Coordinator;
    return *coordinator;
}

void RenderGroup::Coordinator::updateGroups()
{
    // Cleared before the dispatch, so that a change reported by a listener during the update asks
    // for one more frame. Cleared afterwards, that request would be lost. It also stays cleared
    // when a listener throws, so later changes are still announced.
    pending_ = false;
    dispatchEvent(UpdateGroups());
}

void RenderGroup::Coordinator::notifyPending()
{
    // The flag has no lock, so another thread must not even read it; the whole call is repeated on
    // the main thread instead.
    if (!ns::RunLoop::isMainThread()) {
        base::Thread::invoke_async_main_thread(&Coordinator::notifyOnMainThread, this);
        return;
    }
    if (!pending_) {
        // Set before the dispatch, so a listener that calls back into `notifyPending` doesn't
        // start a second event. Three notifications between two updates thus give one
        // `PendingGroups`: the first finds false and dispatches, the other two find true and
        // return.
        pending_ = true;
        dispatchEvent(PendingGroups());
    }
}

void RenderGroup::Coordinator::notifyOnMainThread(void* coordinator)
{
    // The pointer is the `this` handed over by `notifyPending`. It is still valid however late the
    // call arrives, since the coordinator is never destroyed.
    static_cast<Coordinator*>(coordinator)->notifyPending();
}

void RenderGroup::Coordinator::suspend(bool wait)
{
    // Through a volatile reference C++ admits only volatile-qualified members, so the cast selects
    // that set of the queue's methods; `resume` must use the same one.
    static_cast<volatile base::AsynchronousJobQueue&>(job_queue()).suspend(wait);
}

void RenderGroup::Coordinator::resume()
{
    static_cast<volatile base::AsynchronousJobQueue&>(job_queue()).resume();
}

base::AsynchronousJobQueue& job_queue()
{
    // Its worker never ends, so the queue must outlive every static destructor.
    static auto* queue = new base::AsynchronousJobQueue;
    return *queue;
}

} // namespace renderer
