#pragma once

#include "platform/foundation/Timer.h"
#include "platform/ui/Geometry.h"

#include <memory>
#include <vector>

namespace ui {

class View;
class DynamicAnimator;

// Something the animator runs for some of its items.
class DynamicBehavior {
public:
    virtual ~DynamicBehavior() = default;
    const std::vector<std::shared_ptr<View>>& items() const { return items_; }

protected:
    explicit DynamicBehavior(std::vector<std::shared_ptr<View>> items) : items_(std::move(items)) {}
    // Tells the animator that runs this behaviour that it has something to move again.
    void changed();

private:
    friend class DynamicAnimator;
    std::vector<std::shared_ptr<View>> items_;
    DynamicAnimator* animator_ = nullptr;
};

// The item's centre held to an anchor point by a damped spring on their distance: `length` is the distance
// at rest, `damping` the damping ratio and `frequency` the spring's frequency in hertz for an item of the
// default density (1); a denser item is heavier and so slower.
class AttachmentBehavior : public DynamicBehavior {
public:
    // The length is the distance between the item's centre and the anchor now.
    static std::shared_ptr<AttachmentBehavior> create(const std::shared_ptr<View>& item, Point anchor);

    Point anchorPoint() const { return anchor_; }
    void setAnchorPoint(Point anchor);
    double length() const { return length_; }
    void setLength(double length);
    double damping() const { return damping_; }
    void setDamping(double damping);
    double frequency() const { return frequency_; }
    void setFrequency(double frequency);

private:
    AttachmentBehavior(const std::shared_ptr<View>& item, Point anchor);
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
class DynamicAnimator {
public:
    static constexpr double kStep = 1.0 / 120;

    explicit DynamicAnimator(const std::shared_ptr<View>& referenceView);
    ~DynamicAnimator();
    DynamicAnimator(const DynamicAnimator&) = delete;
    DynamicAnimator& operator=(const DynamicAnimator&) = delete;

    std::shared_ptr<View> referenceView() const { return referenceView_.lock(); }
    void addBehavior(const std::shared_ptr<DynamicBehavior>& behavior);
    void removeBehavior(const std::shared_ptr<DynamicBehavior>& behavior);
    void removeAllBehaviors();
    const std::vector<std::shared_ptr<DynamicBehavior>>& behaviors() const { return behaviors_; }
    // Takes the item's centre as it is now, at rest.
    void updateItemUsingCurrentState(const View& item);
    bool isRunning() const { return timer_ != nullptr; }

private:
    friend class DynamicBehavior;
    struct Body {
        std::weak_ptr<View> view;
        Point position;
        Point velocity;
    };
    Body& bodyFor(const std::shared_ptr<View>& view);
    double densityOf(const View* view) const;
    // The acceleration of a body at a position and velocity, from every spring on it.
    Point acceleration(const Body& body, Point position, Point velocity) const;
    void wake();
    void tick();
    void step(double dt);
    bool atRest() const;

    std::weak_ptr<View> referenceView_;
    std::vector<std::shared_ptr<DynamicBehavior>> behaviors_;
    std::vector<Body> bodies_;
    std::shared_ptr<ns::Timer> timer_;
    ns::Clock::TimePoint last_{};
    double pending_ = 0; // clock time not yet stepped
};

} // namespace ui
