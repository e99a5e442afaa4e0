/*
 * Moves views or collection layout attributes under damped springs and rigid attachments, one body
 * of position and velocity per item. Adding or removing a behaviour, changing a setting or
 * reporting an item's new centre goes through wake, which starts a repeating timer if none runs.
 * Each tick turns elapsed clock time into fixed steps, writes the resulting centres back to the
 * items, and drops the timer once nothing moves. Behaviours find their bodies by item address, and
 * hold a plain pointer to their animator that the animator itself sets and clears.
 */
#include "platform/ui/lists/DynamicAnimator.h"

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace ui {

namespace {

// Below these an item counts as still: a hundredth of a point from where its springs hold it, at a hundredth
// of a point a second.
constexpr double kRestDistance = 0.01;
constexpr double kRestSpeed = 0.01;
// A long stall of the clock is not caught up step by step.
constexpr double kLongestCatchUp = 0.25;

double lengthOf(Point p)
{
    return std::hypot(p.x, p.y);
}

} // namespace

// Without an animator this does nothing; the new setting is simply read once the behaviour has
// been added and steps run.
void DynamicBehavior::changed()
{
    if (animator_)
        animator_->wake();
}

// Serves only as an identity to compare with Body::key. Both convert from the same pointer type,
// View or CollectionViewLayoutAttributes, so equal items give equal addresses.
const void* DynamicBehavior::firstItem() const
{
    if (!items_.empty())
        return items_.front().get();
    return layoutItems_.empty() ? nullptr : layoutItems_.front().get();
}

// The constructor is private, which std::make_shared could not reach, hence the plain new.
std::shared_ptr<AttachmentBehavior> AttachmentBehavior::create(const std::shared_ptr<View>& item, Point anchor)
{
    return std::shared_ptr<AttachmentBehavior>(new AttachmentBehavior(item, anchor));
}

AttachmentBehavior::AttachmentBehavior(const std::shared_ptr<View>& item, Point anchor)
    : DynamicBehavior({item}), anchor_(anchor)
{
    // Taking the present distance as the length means a new attachment starts unstretched: a
    // centre at (30, 40) with the anchor at (0, 0) gives 50. The item must not be null.
    const Point centre = item->center();
    length_ = lengthOf({centre.x - anchor.x, centre.y - anchor.y});
}

std::shared_ptr<AttachmentBehavior> AttachmentBehavior::create(const CollectionViewLayoutAttributesPtr& item,
                                                               Point anchor)
{
    return std::shared_ptr<AttachmentBehavior>(new AttachmentBehavior(item, anchor));
}

AttachmentBehavior::AttachmentBehavior(const CollectionViewLayoutAttributesPtr& item, Point anchor)
    : DynamicBehavior(std::vector<CollectionViewLayoutAttributesPtr>{item}), anchor_(anchor)
{
    const Point centre = item->center();
    length_ = lengthOf({centre.x - anchor.x, centre.y - anchor.y});
}

// Keeps the direction from the anchor and changes only the distance. With the anchor at (0, 0) and
// length 10, an item at (3, 4) is 5 away in direction (0.6, 0.8) and goes to (6, 8). The 1e-12
// limit avoids dividing by zero.
Point AttachmentBehavior::heldPosition(Point position) const
{
    const Point offset{position.x - anchor_.x, position.y - anchor_.y};
    const double distance = lengthOf(offset);
    // Along the line to the anchor; an item on the anchor with a length hangs straight down.
    const Point direction = distance > 1e-12 ? Point{offset.x / distance, offset.y / distance} : Point{0, 1};
    return {anchor_.x + direction.x * length_, anchor_.y + direction.y * length_};
}

// The length stays as it was, so moving the anchor pulls the item along.
void AttachmentBehavior::setAnchorPoint(Point anchor)
{
    anchor_ = anchor;
    changed();
}

void AttachmentBehavior::setLength(double length)
{
    length_ = std::max(0.0, length);
    changed();
}

void AttachmentBehavior::setDamping(double damping)
{
    damping_ = std::max(0.0, damping);
    changed();
}

// A negative frequency becomes 0 and so makes the attachment rigid. Any positive value turns it
// into a spring that acceleration integrates.
void AttachmentBehavior::setFrequency(double frequency)
{
    frequency_ = std::max(0.0, frequency);
    changed();
}

std::shared_ptr<DynamicItemBehavior> DynamicItemBehavior::create(std::vector<std::shared_ptr<View>> items)
{
    return std::shared_ptr<DynamicItemBehavior>(new DynamicItemBehavior(std::move(items)));
}

void DynamicItemBehavior::setDensity(double density)
{
    // Acceleration divides by the density, so zero and negative values fall back to 1.
    density_ = density > 0 ? density : 1;
    changed();
}

DynamicAnimator::DynamicAnimator(const std::shared_ptr<View>& referenceView) : referenceView_(referenceView) {}

DynamicAnimator::DynamicAnimator(CollectionViewLayout& layout) : layout_(&layout) {}

// For a layout the collection view is looked up at each call; the result is null while the layout
// has none, or once a plain reference view has been destroyed.
std::shared_ptr<View> DynamicAnimator::referenceView() const
{
    if (!layout_)
        return referenceView_.lock();
    auto* list = layout_->collectionView();
    return list ? std::static_pointer_cast<View>(list->shared_from_this()) : nullptr;
}

// Null once a view has been destroyed, since bodies hold views weakly; attributes are held
// strongly and keep their key.
const void* DynamicAnimator::Body::key() const
{
    return attributes ? static_cast<const void*>(attributes.get()) : static_cast<const void*>(view.lock().get());
}

bool DynamicAnimator::Body::gone() const
{
    return !attributes && view.expired();
}

DynamicAnimator::~DynamicAnimator()
{
    // The timer's callback captures this, so it must not fire after destruction. Behaviours are
    // shared and may live longer, so their pointer back is cleared too.
    if (timer_)
        timer_->invalidate();
    for (const auto& behavior : behaviors_)
        behavior->animator_ = nullptr;
}

void DynamicAnimator::addBehavior(const std::shared_ptr<DynamicBehavior>& behavior)
{
    if (!behavior || behavior->animator_ == this)
        return;
    behavior->animator_ = this;
    behaviors_.push_back(behavior);
    // An item that already has a body keeps its position and velocity, so a second behaviour joins
    // the motion under way. The wake comes last because it does nothing while the behaviour list
    // is empty.
    for (const auto& item : behavior->items())
        bodyFor(item);
    for (const auto& item : behavior->layoutItems())
        bodyFor(item);
    wake();
}

void DynamicAnimator::removeBehavior(const std::shared_ptr<DynamicBehavior>& behavior)
{
    auto it = std::find(behaviors_.begin(), behaviors_.end(), behavior);
    if (it == behaviors_.end())
        return;
    (*it)->animator_ = nullptr;
    behaviors_.erase(it);
    // The items' bodies stay, and the remaining behaviours may now hold them elsewhere, so motion
    // has to resume.
    wake();
}

void DynamicAnimator::removeAllBehaviors()
{
    for (const auto& behavior : behaviors_)
        behavior->animator_ = nullptr;
    behaviors_.clear();
    // With the bodies gone, an item added again starts from its centre at that time, with no
    // velocity.
    bodies_.clear();
    if (timer_)
        timer_->invalidate();
    timer_ = nullptr;
}

void DynamicAnimator::updateItemUsingCurrentState(const View& item)
{
    take(&item, item.center());
}

void DynamicAnimator::updateItemUsingCurrentState(const CollectionViewLayoutAttributes& item)
{
    take(&item, item.center());
}

// Dropping the velocity keeps the item from carrying its old motion on from the new place.
void DynamicAnimator::take(const void* key, Point centre)
{
    for (Body& body : bodies_)
        if (body.key() == key) {
            body.position = centre;
            body.velocity = {0, 0};
        }
    wake();
}

std::vector<CollectionViewLayoutAttributesPtr> DynamicAnimator::itemsInRect(const Rect& rect) const
{
    std::vector<CollectionViewLayoutAttributesPtr> found;
    for (const Body& body : bodies_) {
        if (!body.attributes)
            continue;
        const Rect f = body.attributes->frame();
        // Strict comparisons: a frame that only touches the rectangle's edge, such as one ending
        // at x = 50 where the rectangle starts, is left out.
        if (f.minX() < rect.maxX() && rect.minX() < f.maxX() && f.minY() < rect.maxY() && rect.minY() < f.maxY())
            found.push_back(body.attributes);
    }
    return found;
}

CollectionViewLayoutAttributesPtr DynamicAnimator::layoutAttributesForCellAtIndexPath(const ns::IndexPath& path) const
{
    // The category is tested as well because a supplementary view can have the same index path as
    // a cell.
    for (const Body& body : bodies_)
        if (body.attributes && body.attributes->representedElementCategory() == CollectionElementCategory::Cell &&
            body.attributes->indexPath() == path)
            return body.attributes;
    return nullptr;
}

// The reference returned is valid only until another body is added, as the vector may then
// reallocate.
DynamicAnimator::Body& DynamicAnimator::bodyFor(const std::shared_ptr<View>& view)
{
    for (Body& body : bodies_)
        if (body.view.lock() == view)
            return body;
    bodies_.push_back({view, nullptr, view->center(), {0, 0}});
    return bodies_.back();
}

DynamicAnimator::Body& DynamicAnimator::bodyFor(const CollectionViewLayoutAttributesPtr& attributes)
{
    for (Body& body : bodies_)
        if (body.attributes == attributes)
            return body;
    bodies_.push_back({{}, attributes, attributes->center(), {0, 0}});
    return bodies_.back();
}

// When several item behaviours list the same view, the one added last wins. Only views are
// searched, so layout attributes have density 1.
double DynamicAnimator::densityOf(const void* key) const
{
    double density = 1;
    for (const auto& behavior : behaviors_)
        if (auto* item = dynamic_cast<const DynamicItemBehavior*>(behavior.get()))
            for (const auto& v : item->items())
                if (v.get() == key)
                    density = item->density();
    return density;
}

// The first rigid attachment in the order added wins, and step then ignores every spring on that
// body.
const AttachmentBehavior* DynamicAnimator::rigidOf(const Body& body) const
{
    const void* key = body.key();
    for (const auto& behavior : behaviors_) {
        auto* attachment = dynamic_cast<const AttachmentBehavior*>(behavior.get());
        if (attachment && attachment->isRigid() && attachment->firstItem() == key)
            return attachment;
    }
    return nullptr;
}

Point DynamicAnimator::acceleration(const Body& body, Point position, Point velocity) const
{
    const void* key = body.key();
    if (!key)
        return {0, 0};
    // The springs are tuned for the default density: k = m0 w^2 and c = 2 zeta m0 w with m0 the item's area at
    // density 1, so a denser item (mass m = density m0) answers more slowly. The area cancels.
    const double density = densityOf(key);
    Point force{0, 0};
    for (const auto& behavior : behaviors_) {
        auto* spring = dynamic_cast<const AttachmentBehavior*>(behavior.get());
        if (!spring || spring->isRigid() || spring->firstItem() != key)
            continue;
        // For a 1 Hz undamped spring of length 0, an item 10 points to the right gets 39.48 * 10 =
        // 394.8 points per second squared to the left, or 197.4 at density 2. Density divides the
        // damping term too, so at density 4 both the frequency and the effective damping ratio
        // halve.
        const double omega = 2 * std::numbers::pi * spring->frequency();
        const Point offset{position.x - spring->anchorPoint().x, position.y - spring->anchorPoint().y};
        const double distance = lengthOf(offset);
        // Along the line to the anchor; an item on the anchor with a length pulls straight down.
        const Point direction = distance > 1e-12 ? Point{offset.x / distance, offset.y / distance} : Point{0, 1};
        const double stretch = distance - spring->length();
        // Only the speed along the line to the anchor is damped; sideways swinging is not slowed.
        const double along = velocity.x * direction.x + velocity.y * direction.y;
        const double pull = -omega * omega * stretch - 2 * spring->damping() * omega * along;
        force.x += pull * direction.x;
        force.y += pull * direction.y;
    }
    return {force.x / density, force.y / density};
}

void DynamicAnimator::wake()
{
    if (timer_ || behaviors_.empty())
        return;
    // Restarting the clock here keeps the time spent at rest from being stepped as motion.
    last_ = ns::Clock::currentNow();
    pending_ = 0;
    timer_ = ns::Timer::create(std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kStep)),
                               true, [this](ns::Timer&) { tick(); });
    ns::RunLoop::main().addTimer(timer_, ns::RunLoopMode::Common);
}

void DynamicAnimator::tick()
{
    const ns::Clock::TimePoint now = ns::Clock::currentNow();
    // The cap of 0.25 seconds allows at most 30 steps in one tick. After 20 ms, two steps of 8.33
    // ms run and about 3.33 ms wait for the next tick. The 1e-9 tolerance stops rounding from
    // putting off a step that is due.
    pending_ = std::min(kLongestCatchUp, pending_ + std::chrono::duration<double>(now - last_).count());
    last_ = now;
    // Fixed steps, so a run is the same whatever the timer's jitter.
    while (pending_ >= kStep - 1e-9) {
        step(kStep);
        pending_ -= kStep;
    }
    // Attributes are compared before being written, so the layout is invalidated at most once a
    // tick, and only when something changed place.
    bool movedLayoutItems = false;
    for (Body& body : bodies_) {
        if (auto view = body.view.lock()) {
            view->setCenter(body.position);
        } else if (body.attributes && body.attributes->center() != body.position) {
            body.attributes->setCenter(body.position);
            movedLayoutItems = true;
        }
    }
    if (movedLayoutItems && layout_)
        layout_->invalidateLayout();
    // Checked after the centres are written, so the final positions reach the items. Clearing the
    // pointer lets wake start a new timer.
    if (atRest()) {
        timer_->invalidate();
        timer_ = nullptr;
    }
}

void DynamicAnimator::step(double dt)
{
    // Fourth-order Runge-Kutta for each body; springs tie a body only to its anchor. A rigid attachment needs
    // no integration: it puts its body back where it holds it.
    for (Body& body : bodies_) {
        if (const AttachmentBehavior* rigid = rigidOf(body)) {
            body.position = rigid->heldPosition(body.position);
            // With no velocity kept, a body whose attachment later becomes a spring starts from
            // rest.
            body.velocity = {0, 0};
            continue;
        }
        const Point p = body.position, v = body.velocity;
        const Point a1 = acceleration(body, p, v);
        const Point p2{p.x + v.x * dt / 2, p.y + v.y * dt / 2}, v2{v.x + a1.x * dt / 2, v.y + a1.y * dt / 2};
        const Point a2 = acceleration(body, p2, v2);
        const Point p3{p.x + v2.x * dt / 2, p.y + v2.y * dt / 2}, v3{v.x + a2.x * dt / 2, v.y + a2.y * dt / 2};
        const Point a3 = acceleration(body, p3, v3);
        const Point p4{p.x + v3.x * dt, p.y + v3.y * dt}, v4{v.x + a3.x * dt, v.y + a3.y * dt};
        const Point a4 = acceleration(body, p4, v4);
        body.position = {p.x + dt / 6 * (v.x + 2 * v2.x + 2 * v3.x + v4.x),
                         p.y + dt / 6 * (v.y + 2 * v2.y + 2 * v3.y + v4.y)};
        body.velocity = {v.x + dt / 6 * (a1.x + 2 * a2.x + 2 * a3.x + a4.x),
                         v.y + dt / 6 * (a1.y + 2 * a2.y + 2 * a3.y + a4.y)};
    }
}

bool DynamicAnimator::atRest() const
{
    for (const Body& body : bodies_) {
        // A destroyed view must not keep the timer running.
        if (body.gone())
            continue;
        if (const AttachmentBehavior* rigid = rigidOf(body)) {
            const Point held = rigid->heldPosition(body.position);
            if (lengthOf({held.x - body.position.x, held.y - body.position.y}) > kRestDistance)
                return false;
            continue;
        }
        // Speed alone is not enough: a swinging item stands still for an instant at its farthest
        // point, where the acceleration below is greatest.
        if (lengthOf(body.velocity) > kRestSpeed)
            return false;
        // Zero velocity leaves out damping, so only stretch counts. The limit is about 0.395
        // points per second squared, which a 1 Hz spring at density 1 reaches at a stretch of 0.01
        // and a 2 Hz one at 0.0025.
        const Point a = acceleration(body, body.position, {0, 0});
        // |a| = w^2 |stretch| / density at rest; compare as a distance for the stiffest spring's scale.
        if (lengthOf(a) > kRestDistance * 4 * std::numbers::pi * std::numbers::pi)
            return false;
    }
    return true;
}

} // namespace ui
