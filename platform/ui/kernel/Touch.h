#pragma once

#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/kernel/Responder.h"

#include <any>
#include <memory>
#include <utility>
#include <vector>

namespace ui {

class View;
class Window;
class GestureRecognizer;

// Names one kind of value kept on touches; keys compare by address, so each is one static object.
struct TouchAttachmentKey {
    const char* name;
};

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };
enum class TouchType { Direct = 0, Indirect = 1, Stylus = 2 };

// One finger or stylus on the screen over the span of one touch sequence. Locations are kept in window
// coordinates and converted on request.
class Touch {
public:
    static std::shared_ptr<Touch> create() { return std::make_shared<Touch>(); }

    TouchPhase phase() const { return phase_; }
    long tapCount() const { return tapCount_; }
    double timestamp() const { return timestamp_; } // seconds on the run loop's clock
    TouchType type() const { return type_; }
    double force() const { return force_; }
    double maximumPossibleForce() const { return maximumPossibleForce_; }
    double altitudeAngle() const { return altitudeAngle_; } // pi/2 is perpendicular to the screen
    double azimuthAngleInView(const View* view) const;      // radians, in the view's coordinates
    double majorRadius() const { return majorRadius_; }

    // A null view means the window.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;

    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<Window> window() const { return window_.lock(); }
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // Set by whoever makes the touches (the host, or the test driver).
    void setPhase(TouchPhase phase) { phase_ = phase; }
    void setTapCount(long count) { tapCount_ = count; }
    void setTimestamp(double seconds) { timestamp_ = seconds; }
    void setType(TouchType type) { type_ = type; }
    void setForce(double force, double maximumPossibleForce)
    {
        force_ = force;
        maximumPossibleForce_ = maximumPossibleForce;
    }
    void setAltitudeAngle(double radians) { altitudeAngle_ = radians; }
    void setAzimuthAngle(double radiansInWindow) { azimuthAngle_ = radiansInWindow; }
    void setMajorRadius(double radius) { majorRadius_ = radius; }
    // Moves the touch: the old location becomes the previous one.
    void setWindowLocation(Point location)
    {
        previous_ = hasLocation_ ? location_ : location;
        location_ = location;
        hasLocation_ = true;
    }
    Point windowLocation() const { return location_; }
    void setWindow(const std::shared_ptr<Window>& window);

    // For event delivery.
    void setView(const std::shared_ptr<View>& view) { view_ = view; }
    std::vector<std::shared_ptr<GestureRecognizer>>& mutableGestureRecognizers() { return recognizers_; }
    bool isCancelledForView() const { return cancelledForView_; }
    void setCancelledForView(bool cancelled) { cancelledForView_ = cancelled; }
    // What the view has heard of the touch, so that touches held back by a recogniser reach it once each.
    bool viewSawBegan() const { return viewSawBegan_; }
    void setViewSawBegan(bool saw) { viewSawBegan_ = saw; }
    bool viewSawEnd() const { return viewSawEnd_; }
    void setViewSawEnd(bool saw) { viewSawEnd_ = saw; }

    // Values other layers keep on the touch for its sequence: one per key, gone with the touch. They are
    // no part of the touch's own state, so a reader holding the touch as const may set them.
    const std::any* attachment(const TouchAttachmentKey& key) const;
    template <class T> const T* attachment(const TouchAttachmentKey& key) const
    {
        const std::any* value = attachment(key);
        return value ? std::any_cast<T>(value) : nullptr;
    }
    void setAttachment(const TouchAttachmentKey& key, std::any value) const;
    void removeAttachment(const TouchAttachmentKey& key) const;

private:
    Point convert(Point p, const View* view) const;

    TouchPhase phase_ = TouchPhase::Began;
    long tapCount_ = 1;
    double timestamp_ = 0;
    TouchType type_ = TouchType::Direct;
    double force_ = 0;
    double maximumPossibleForce_ = 0;
    double altitudeAngle_ = 1.5707963267948966;
    double azimuthAngle_ = 0;
    double majorRadius_ = 10;
    Point location_;
    Point previous_;
    bool hasLocation_ = false;
    std::weak_ptr<View> view_;
    std::weak_ptr<Window> window_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    bool cancelledForView_ = false;
    bool viewSawBegan_ = false;
    bool viewSawEnd_ = false;
    // Few keys per touch: a list beats a map.
    mutable std::vector<std::pair<const TouchAttachmentKey*, std::any>> attachments_;
};

enum class EventType { Touches = 0, Motion = 1, RemoteControl = 2 };

// The touches of one moment: every touch that is down, with its phase.
class Event {
public:
    EventType type() const { return type_; }
    void setType(EventType type) { type_ = type; }
    double timestamp() const { return timestamp_; }
    void setTimestamp(double seconds) { timestamp_ = seconds; }

    const TouchSet& allTouches() const { return touches_; }
    void setTouches(TouchSet touches) { touches_ = std::move(touches); }
    TouchSet touchesForView(const View* view) const;
    TouchSet touchesForWindow(const Window* window) const;
    TouchSet touchesForGestureRecognizer(const GestureRecognizer* recognizer) const;

private:
    EventType type_ = EventType::Touches;
    double timestamp_ = 0;
    TouchSet touches_;
};

} // namespace ui
