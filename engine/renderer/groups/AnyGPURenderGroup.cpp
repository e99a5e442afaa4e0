/*
 * Tracks what a GPU group has to redraw and recomposite, and leaves the pixels to virtual methods
 * such as updateContents and renderContents. A retained group collects changes in dirty_; update
 * moves them to pendingBox_ and starts the rendering, and a successful render clears them. A group
 * that is not retained goes straight to pendingBox_. The backing store calls the same update
 * itself, holding the job queue's lock, to get finished pixels.
 */
#include "engine/renderer/groups/AnyGPURenderGroup.h"

#include "engine/base/jobs/JobQueue.h"
#include "engine/renderer/groups/GPURenderGroupUniverse.h"

#include <cmath>
#include <limits>

namespace renderer {

namespace {

// The largest value, so the std::min in setNeedsRedraw lets a real position replace it.
constexpr unsigned long kNoPosition = std::numeric_limits<unsigned long>::max();

// Outward to whole units.
geom::Box<float> wholeUnits(const geom::Box<float>& box)
{
    return {std::floor(box.xmin), std::ceil(box.xmax), std::floor(box.ymin), std::ceil(box.ymax)};
}

// Holds the job queue's lock for a scope.
class QueueLock {
public:
    explicit QueueLock(base::JobQueue& queue) : queue_(queue) { queue_.acquire(); }
    ~QueueLock() { queue_.release(); }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;

private:
    base::JobQueue& queue_;
};

} // namespace

// A retained group starts all dirty with nothing to composite, the other kind the reverse. The
// extreme time stamps put no limit on intersectTime until a change or an update sets them.
AnyGPURenderGroup::AnyGPURenderGroup(GPURenderGroupUniverse& universe, const ContentDescriptor* descriptor, float width,
                                     float height, float scale, bool retained)
    : universe_(universe), descriptor_(descriptor),
      frame_(width * height > 0 ? geom::Box<float>{0, width, 0, height} : geom::Box<float>::empty()), scale_(scale),
      retained_(retained), dirty_(retained ? geom::Box<float>::unbounded() : geom::Box<float>::empty()),
      dirtyFrom_(kNoPosition), pendingBox_(retained ? geom::Box<float>::empty() : geom::Box<float>::unbounded()),
      compositeTime_(std::numeric_limits<std::int64_t>::min()), contentTime_(std::numeric_limits<std::int64_t>::max())
{
}

RenderGroup::BackingStore AnyGPURenderGroup::backingStore()
{
    // A group that takes its size or scale from the container gets an empty handle, as does one
    // that keeps no pixels.
    if (!retained_ || frame_.isEmpty() || scale_ == 0) {
        return {};
    }
    return RenderGroup::BackingStore(std::make_shared<BackingStore>(shared_from_this()));
}

void AnyGPURenderGroup::setNeedsUpdate()
{
    setNeedsRedraw(bounds(), 0);
}

void AnyGPURenderGroup::setNeedsUpdate(const geom::Box<float>& box, unsigned long from)
{
    // Widened before the emptiness test, so a box just outside the bounds still redraws their edge.
    geom::Box<float> widened = wholeUnits(intersection(box, bounds()));
    // For x from 2.3 to 5.5 inside the bounds, the whole units are 2 to 6 and the widened range is
    // 1 to 7.
    widened.xmin -= 1;
    widened.xmax += 1;
    widened.ymin -= 1;
    widened.ymax += 1;
    if (widened.isEmpty()) {
        return;
    }
    setNeedsRedraw(widened, from);
}

bool AnyGPURenderGroup::needsUpdate() const
{
    return retained_ ? !dirty_.isEmpty() : !pendingBox_.isEmpty();
}

void AnyGPURenderGroup::setOpaque(bool opaque, const geom::Vector<4, float>&)
{
    // Opacity changes the rendered pixels, so it needs a redraw; visibility, alpha and transform
    // only need a composite.
    if (opaque != opaque_) {
        opaque_ = opaque;
        setNeedsUpdate();
    }
}

void AnyGPURenderGroup::setVisible(bool visible)
{
    if (visible != visible_) {
        visible_ = visible;
        setNeedsComposite();
    }
}

void AnyGPURenderGroup::setAlpha(float alpha)
{
    if (alpha != alpha_) {
        alpha_ = alpha;
        setNeedsComposite();
    }
}

void AnyGPURenderGroup::setTransform(const geom::Affinity<float>& transform)
{
    if (!(transform == transform_)) {
        transform_ = transform;
        setNeedsComposite();
    }
}

geom::Box<float> AnyGPURenderGroup::bounds() const
{
    if (!frame_.isEmpty()) {
        return frame_;
    }
    return container_ ? container_->bounds() : geom::Box<float>::empty();
}

float AnyGPURenderGroup::contentsScale() const
{
    if (scale_ != 0) {
        return scale_;
    }
    return container_ ? container_->contentsScale() : 1.0f;
}

std::int64_t AnyGPURenderGroup::containerTime() const
{
    return container_ ? container_->time() : 0;
}

void AnyGPURenderGroup::intersectTime(base::JobQueue&, std::int64_t& lo, std::int64_t& hi) const
{
    // Dirtied at time 7, a retained group caps hi at 7; updated at time 9, it raises lo to 9 and
    // lifts the cap.
    lo = std::max(lo, compositeTime_);
    hi = std::min(hi, contentTime_);
}

void AnyGPURenderGroup::layout(base::JobQueue& queue)
{
    // Without a frame of its own the group fills the container and its transform shapes the
    // layout; with one, the layout ignores the transform.
    if (frame_.isEmpty()) {
        layoutContents(queue, transform(), bounds());
    } else {
        layoutContents(queue, geom::Affinity<float>::identity(), frame_);
    }
}

void AnyGPURenderGroup::update(base::JobQueue& queue)
{
    if (!retained_) {
        return;
    }
    // The dirty state is taken and reset before updateContents, so a redraw asked for during that
    // call is kept for the next update.
    const unsigned long from = dirtyFrom_;
    const geom::Box<float> taken = dirty_;
    dirtyFrom_ = kNoPosition;
    dirty_ = geom::Box<float>::empty();
    compositeTime_ = containerTime();
    contentTime_ = std::numeric_limits<std::int64_t>::max();
    const geom::Box<float> box = intersection(wholeUnits(taken), bounds());
    pendingBox_.unite(box);
    // Also when nothing was dirty: the tiles of a new layout still get their first request.
    updateContents(queue, content_, box, from);
}

geom::Box<float> AnyGPURenderGroup::pending() const
{
    return needsComposite_ ? geom::Box<float>::unbounded() : pendingBox_;
}

void AnyGPURenderGroup::render(base::JobQueue& queue, const geom::Box<float>& box)
{
    // A hidden group or an incomplete drawing keeps its region pending for the next render.
    if (visible() && renderContents(queue, box)) {
        pendingBox_ = geom::Box<float>::empty();
        needsComposite_ = false;
    }
}

void AnyGPURenderGroup::setNeedsRedraw(const geom::Box<float>& box, unsigned long from)
{
    if (retained_) {
        dirty_.unite(box);
        dirtyFrom_ = std::min(dirtyFrom_, from);
        contentTime_ = std::min(contentTime_, containerTime());
    } else {
        // With no stored pixels to refresh, the change counts from the next frame on: at time 4,
        // compositeTime_ becomes 5.
        pendingBox_.unite(box);
        compositeTime_ = containerTime() + 1;
    }
    if (container_) {
        container_->scheduleUpdate(*this);
    }
}

void AnyGPURenderGroup::setNeedsComposite()
{
    needsComposite_ = true;
    compositeTime_ = containerTime() + 1;
    if (container_) {
        container_->scheduleUpdate(*this);
    }
}

const Content& AnyGPURenderGroup::BackingStore::acquireContent() const
{
    base::JobQueue& queue = group_->universe().queue;
    QueueLock lock(queue);
    // update starts the work and wait_empty lets the queue run dry, so rendering is over before
    // the content is handed out.
    group_->update(queue);
    queue.wait_empty();
    return *this;
}

void AnyGPURenderGroup::BackingStore::save(base::KeyValueStore& store) const
{
    base::JobQueue& queue = group_->universe().queue;
    QueueLock lock(queue);
    group_->update(queue);
    queue.wait_empty();
    group_->saveState(queue, store);
}

void AnyGPURenderGroup::BackingStore::draw(Context& context, Context::StateMediator*, const geom::Box<float>&,
                                           unsigned long, const ResumeState&, unsigned long) const
{
    base::JobQueue& queue = group_->universe().queue;
    QueueLock lock(queue);
    // Neither updates nor waits, so it draws whatever pixels the group holds at this moment.
    group_->drawContents(queue, context);
}

} // namespace renderer
