/*
 * Turns the window coordinates a touch keeps into a view's on request, keeps values attached by
 * key, and filters an event's touches by view, window or recogniser. A touch holds its view and
 * window weakly, so they are locked at the moment of use.
 */
#include "platform/ui/kernel/Touch.h"

#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <cmath>

namespace ui {

void Touch::setWindow(const std::shared_ptr<Window>& window)
{
    window_ = window;
}

const std::any* Touch::attachment(const TouchAttachmentKey& key) const
{
    for (const auto& [k, value] : attachments_)
        if (k == &key)
            return &value;
    // A pointer returned above leads into the list itself, so it must not be kept across a later
    // setAttachment() or removeAttachment().
    return nullptr;
}

void Touch::setAttachment(const TouchAttachmentKey& key, std::any value) const
{
    for (auto& entry : attachments_)
        if (entry.first == &key) {
            entry.second = std::move(value);
            return;
        }
    attachments_.emplace_back(&key, std::move(value));
}

void Touch::removeAttachment(const TouchAttachmentKey& key) const
{
    std::erase_if(attachments_, [&](const auto& entry) { return entry.first == &key; });
}

Point Touch::convert(Point p, const View* view) const
{
    if (!view) {
        return p;
    }
    return view->convertPointFromView(p, viewOfWindow(window().get()));
}

Point Touch::locationInView(const View* view) const
{
    return convert(location_, view);
}

Point Touch::previousLocationInView(const View* view) const
{
    return convert(previous_, view);
}

double Touch::azimuthAngleInView(const View* view) const
{
    if (!view) {
        return azimuthAngle_;
    }
    // Turn the window direction into the view's.
    Point origin = convert(location_, view);
    // A point one unit along the direction is converted as well, and the difference taken, so the
    // view's offset cancels and its rotation stays.
    Point tip = convert({location_.x + std::cos(azimuthAngle_), location_.y + std::sin(azimuthAngle_)}, view);
    return std::atan2(tip.y - origin.y, tip.x - origin.x);
}

TouchSet Event::touchesForView(const View* view) const
{
    TouchSet out;
    for (const auto& t : touches_) {
        // A null view matches touches that have no view, or whose view has been destroyed.
        if (t->view().get() == view) {
            out.push_back(t);
        }
    }
    return out;
}

TouchSet Event::touchesForWindow(const Window* window) const
{
    TouchSet out;
    for (const auto& t : touches_) {
        if (t->window().get() == window) {
            out.push_back(t);
        }
    }
    return out;
}

TouchSet Event::touchesForGestureRecognizer(const GestureRecognizer* recognizer) const
{
    TouchSet out;
    for (const auto& t : touches_) {
        const auto& list = t->gestureRecognizers();
        if (std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.get() == recognizer; })) {
            out.push_back(t);
        }
    }
    return out;
}

} // namespace ui
