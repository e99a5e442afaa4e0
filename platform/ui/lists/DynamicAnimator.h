#pragma once

#include "platform/foundation/objects/IndexPath.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/kernel/Geometry.h"

#include <memory>
#include <vector>

namespace ui {

class View;
class DynamicAnimator;
class CollectionViewLayout;
class CollectionViewLayoutAttributes;
using CollectionViewLayoutAttributesPtr = std::shared_ptr<CollectionViewLayoutAttributes>;

// Something the animator runs for some of its items: views, or the attributes of a collection layout's
// elements (for an animator made for that layout).
class DynamicBehavior {
public:
    virtual ~DynamicBehavior() = default;
    const std::vector<std::shared_ptr<View>>& items() const { return items_; }
    const std::vector<CollectionViewLayoutAttributesPtr>& layoutItems() const { return layoutItems_; }

protected:
    explicit DynamicBehavior(std::vector<std::shared_ptr<View>> items) : items_(std::move(items)) {}
    explicit DynamicBehavior(std::vector<CollectionViewLayoutAttributesPtr> items) : layoutItems_(std::move(items)) {}
    // Tells the animator that runs this behaviour that it has something to move again.
    void changed();
    // The first item, whichever kind it is.
    const void* firstItem() const;

private:
    friend class DynamicAnimator;
    std::vector<std::shared_ptr<View>> items_;
    std::vector<CollectionViewLayoutAttributesPtr> layoutItems_;
    DynamicAnimator* animator_ = nullptr;
};

// The item's centre held to an anchor point by a damped spring on their distance: `length` is the distance
// at rest, `damping` the damping ratio and `frequency` the spring's frequency in hertz for an item of the
// default density (1); a denser item is heavier and so slower. A frequency of 0 (the default) makes the
// attachment rigid: the item is held at `length` from the anchor, put back there at the animator's next
// step whatever moved it, with no physics to run.
class AttachmentBehavior : public DynamicBehavior {
public:
    // The length is the distance between the item's centre and the anchor now.
    static std::shared_ptr<AttachmentBehavior> create(const std::shared_ptr<View>& item, Point anchor);
    static std::shared_ptr<AttachmentBehavior> create(const CollectionViewLayoutAttributesPtr& item, Point anchor);
    bool isRigid() const { return frequency_ == 0; }

    Point anchorPoint() const { return anchor_; }
    void setAnchorPoint(Point anchor);
    double length() const { return length_; }
    void setLength(double length);
    double damping() const { return damping_; }
    void setDamping(double damping);
    double frequency() const { return frequency_; }
    void setFrequency(double frequency);

    // Where a rigid attachment holds an item that is now at `position`.
    Point heldPosition(Point position) const;

private:
    AttachmentBehavior(const std::shared_ptr<View>& item, Point anchor);
    AttachmentBehavior(const CollectionViewLayoutAttributesPtr& item, Point anchor);
    Point anchor_;
    double length_ = 0;
    double damping_ = 0;
    double frequency_ = 0;
};

// Properties of its items; here their density (mass per square point), 1 by default.
class DynamicItemBehavior : public DynamicBehavior {
public:
    static std::shared_ptr<DynamicItemBehavior> create(std::vector<std::shared_ptr<View>> items);
    double density() const { return density_; }
    void setDensity(double density);

private:
    using DynamicBehavior::DynamicBehavior;
    double density_ = 1;
};

// Moves the items of its behaviours in the reference view's coordinates, integrating in fixed 1/120-second
// steps of the clock on the main run loop (common modes) while any item moves, and resting otherwise. The
// items' centres are set by it; a centre set from outside counts once `updateItemUsingCurrentState` is told.
// One made for a collection layout moves layout attributes in the collection view's content, and has the
// layout prepared again whenever it moved them.
class DynamicAnimator {
public:
    static constexpr double kStep = 1.0 / 120;

    explicit DynamicAnimator(const std::shared_ptr<View>& referenceView);
    // The layout owns the animator and outlives it.
    explicit DynamicAnimator(CollectionViewLayout& layout);
    ~DynamicAnimator();
    DynamicAnimator(const DynamicAnimator&) = delete;
    DynamicAnimator& operator=(const DynamicAnimator&) = delete;

    std::shared_ptr<View> referenceView() const;
    void addBehavior(const std::shared_ptr<DynamicBehavior>& behavior);
    void removeBehavior(const std::shared_ptr<DynamicBehavior>& behavior);
    void removeAllBehaviors();
    const std::vector<std::shared_ptr<DynamicBehavior>>& behaviors() const { return behaviors_; }
    // Takes the item's centre as it is now, at rest.
    void updateItemUsingCurrentState(const View& item);
    void updateItemUsingCurrentState(const CollectionViewLayoutAttributes& item);
    bool isRunning() const { return timer_ != nullptr; }

    // For a collection layout: the layout items whose frames meet the rectangle, in the order they were
    // added, and the item of the cell at an index path (none when no behaviour has it).
    std::vector<CollectionViewLayoutAttributesPtr> itemsInRect(const Rect& rect) const;
    CollectionViewLayoutAttributesPtr layoutAttributesForCellAtIndexPath(const ns::IndexPath& path) const;

private:
    friend class DynamicBehavior;
    struct Body {
        std::weak_ptr<View> view;
        CollectionViewLayoutAttributesPtr attributes;
        Point position;
        Point velocity;
        const void* key() const;
        bool gone() const;
    };
    Body& bodyFor(const std::shared_ptr<View>& view);
    Body& bodyFor(const CollectionViewLayoutAttributesPtr& attributes);
    void take(const void* key, Point centre);
    double densityOf(const void* key) const;
    // The rigid attachment that holds a body, if any.
    const AttachmentBehavior* rigidOf(const Body& body) const;
    // The acceleration of a body at a position and velocity, from every spring on it.
    Point acceleration(const Body& body, Point position, Point velocity) const;
    void wake();
    void tick();
    void step(double dt);
    bool atRest() const;

    std::weak_ptr<View> referenceView_;
    CollectionViewLayout* layout_ = nullptr;
    std::vector<std::shared_ptr<DynamicBehavior>> behaviors_;
    std::vector<Body> bodies_;
    std::shared_ptr<ns::Timer> timer_;
    ns::Clock::TimePoint last_{};
    double pending_ = 0; // clock time not yet stepped
};

} // namespace ui
