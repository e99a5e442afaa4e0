/*
 * Places the ruler by two rings that the user drags, and switches the ruler's shape when a ring is
 * tapped. The ring centres are the shared state: drags and direct calls change them, then
 * positionAndShowTouchStraven() turns their midpoint and direction into the ruler's transform.
 * Rings and recognizers must first be attached with addTouchStravenToGestureView(), and the mode
 * turned on, before a touch has an effect. Turning the mode on or off posts notifications, by
 * which the tool bar buttons keep their selected state in step.
 */
#include "device/ruler/VoruzaDeviceTouchStraven.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/ruler/VoruzaDeviceStravenShapeView.h"
#include "device/ruler/VoruzaDeviceStravenView.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Posted by setTouchStravenOn() only when the state really changes; each button observes both
// names.
const char* const VoruzaDeviceTouchStravenTurnedOn = "VoruzaDeviceTouchStravenTurnedOn";
const char* const VoruzaDeviceTouchStravenTurnedOff = "VoruzaDeviceTouchStravenTurnedOff";

namespace {

constexpr double kRingSide = 150;
// Starting centres in the presentation view's coordinates. They are about 175 points apart, so the
// minimum distance does not act on them, and they put the ruler's centre at (345, 410).
constexpr cg::Point kFirstRingOne{300, 335}, kFirstRingTwo{390, 485};
// Where the rings are taken to be while ring one still sits at the origin.
constexpr cg::Point kOriginRingOne{300, 35}, kOriginRingTwo{390, 485};
// Applies to a ring's centre, not its edge: with a half side of 75, up to 35 points of a ring's
// view may hang over the edge.
constexpr double kBorder = 40;
// Smallest distance between the ring centres; closer rings are pushed apart about their midpoint.
constexpr float kMinimumRingDistance = 100;
// In seconds. A touch held this long counts as a hold, and handleLongPress() then cancels the
// taps.
constexpr float kHoldTime = 0.18f;

using State = ui::GestureRecognizerState;

// True only while a gesture is in progress; a recognizer that is still waiting, or has ended,
// failed or been cancelled, does not count.
bool touchStravenIsRunning(State s)
{
    return s == State::Began || s == State::Changed;
}

bool touchStravenIsRunning(const ui::GestureRecognizer* g)
{
    return g && touchStravenIsRunning(g->state());
}

// Accepts null, so callers can pass recognizers that were not created yet.
void cancel(ui::GestureRecognizer* g)
{
    if (g) {
        VoruzaDeviceStravenGestureRecognizer::cancelGesture(*g);
    }
}

bool touchStravenWithin(cg::Point p, const cg::Rect& r)
{
    return p.x >= r.minX() && p.x <= r.maxX() && p.y >= r.minY() && p.y <= r.maxY();
}

} // namespace

std::shared_ptr<VoruzaDeviceTouchStraven> VoruzaDeviceTouchStraven::create(std::weak_ptr<VoruzaDeviceStraven> straven)
{
    // The object must be owned by a shared_ptr from the start, because attaching gestures calls
    // weak_from_this() and shared_from_this().
    return std::shared_ptr<VoruzaDeviceTouchStraven>(new VoruzaDeviceTouchStraven(std::move(straven)));
}

VoruzaDeviceTouchStraven::~VoruzaDeviceTouchStraven() = default;

cg::Color VoruzaDeviceTouchStraven::lightenedAccentColor()
{
    auto* hub = VoruzaDeviceHub::installed();
    const cg::Color c = hub ? hub->accentColor() : VoruzaDeviceColor::defaultAccentColor();
    // Mixes 78% of the accent with 22% white, so a component of 0.5 becomes 0.61 and black becomes
    // a dark grey. The accent's own alpha is dropped in favour of 1.
    return {0.78 * c.red + 0.22, 0.78 * c.green + 0.22, 0.78 * c.blue + 0.22, 1};
}

void VoruzaDeviceTouchStraven::updateAccentColor()
{
    const cg::Color tint = lightenedAccentColor();
    for (const auto& ring : {ringOne_, ringTwo_}) {
        if (ring) {
            ring->setTintColor(tint);
        }
    }
}

// Registration.

void VoruzaDeviceTouchStraven::addTouchStravenToGestureView(const std::shared_ptr<ui::View>& g,
                                                            const std::shared_ptr<ui::View>& p)
{
    // Each view is handled on its own: null or the view already in use leaves that half as it is,
    // so repeated calls add no second set of rings or recognizers.
    if (p && p != presentationView_.lock()) {
        presentationView_ = p;
        const cg::Image ring = VoruzaDeviceBundleManager::getImage("touchstraven-ring-normal")
                                   .imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);
        const auto make = [&](cg::Point centre) {
            auto view = ui::ImageView::create(ring);
            view->setRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);
            view->setTintColor(lightenedAccentColor());
            view->setContentMode(ui::ViewContentMode::Center);
            view->setBounds({0, 0, kRingSide, kRingSide});
            view->setCenter(centre);
            view->setHidden(true);
            // The recognizers sit on the gesture view, not on the rings. With interaction off, the
            // rings do not catch the touches themselves, and gestureRecognizerShouldReceiveTouch()
            // decides which ring was meant.
            view->setUserInteractionEnabled(false);
            p->addSubview(view);
            return view;
        };
        // Both rings are created together, so a non-null ringOne_ stands for both; the rest of the
        // class relies on this and tests only ringOne_.
        if (ringOne_) {
            ringOne_->removeFromSuperview();
            ringTwo_->removeFromSuperview();
        }
        ringOne_ = make(kFirstRingOne);
        ringTwo_ = make(kFirstRingTwo);
    }
    if (g && g != gestureView_.lock()) {
        gestureView_ = g;
        // The handlers hold a weak pointer, so the recognizers do not keep this object alive and a
        // late callback after its end does nothing.
        std::weak_ptr<VoruzaDeviceTouchStraven> weak = weak_from_this();
        const auto self = std::static_pointer_cast<ui::GestureRecognizerDelegate>(shared_from_this());
        const auto action = [weak](std::function<void(VoruzaDeviceTouchStraven&, ui::GestureRecognizer&)> f) {
            return [weak, f](ui::GestureRecognizer& r) {
                if (auto s = weak.lock()) {
                    f(*s, r);
                }
            };
        };
        // With both delays off, touches reach the gesture view straight away instead of being held
        // back while a recognizer makes up its mind.
        const auto prepare = [&](const std::shared_ptr<ui::GestureRecognizer>& r) {
            r->setDelegate(self);
            r->setDelaysTouchesBegan(false);
            r->setDelaysTouchesEnded(false);
            g->addGestureRecognizer(r);
        };
        // One single-touch pan per ring lets two fingers drag both rings at once, each with its
        // own translation.
        for (const auto& [pan, ring, name] : {std::tuple{&panOne_, Ring::One, "handleTouchStravenPanOne:"},
                                              std::tuple{&panTwo_, Ring::Two, "handleTouchStravenPanTwo:"}}) {
            *pan = ui::PanGestureRecognizer::create();
            (*pan)->setMinimumNumberOfTouches(1);
            (*pan)->setMaximumNumberOfTouches(1);
            const Ring which = ring;
            (*pan)->addTarget(this, name, action([which](VoruzaDeviceTouchStraven& s, ui::GestureRecognizer& r) {
                                  s.handlePan(r, which);
                              }));
            prepare(*pan);
        }
        for (const auto& [tap, ring, name] : {std::tuple{&tapOne_, Ring::One, "handleTouchStravenTapOne:"},
                                              std::tuple{&tapTwo_, Ring::Two, "handleTouchStravenTapTwo:"}}) {
            *tap = ui::TapGestureRecognizer::create();
            const Ring which = ring;
            (*tap)->addTarget(this, name, action([which](VoruzaDeviceTouchStraven& s, ui::GestureRecognizer& r) {
                                  if (r.state() == State::Ended) {
                                      s.handleTap(which);
                                  }
                              }));
            prepare(*tap);
        }
        // Both presses share a handler because it treats them alike. Which ring is held matters
        // only in handlePan(), which looks at the state of the other ring's press.
        for (auto* press : {&longPressOne_, &longPressTwo_}) {
            *press = ui::LongPressGestureRecognizer::create();
            (*press)->setMinimumPressDuration(static_cast<double>(kHoldTime));
            (*press)->addTarget(
                this, "handleTouchStravenLongPress:", action([](VoruzaDeviceTouchStraven& s, ui::GestureRecognizer& r) {
                    s.handleLongPress(r);
                }));
            prepare(*press);
        }
    }
}

void VoruzaDeviceTouchStraven::removeTouchStravenFromViews()
{
    // Done first, while the rings and recognizers are still attached, so that running gestures are
    // cancelled and the ruler is hidden before the parts are taken away.
    setTouchStravenOn(false);
    for (ui::GestureRecognizer* r :
         {static_cast<ui::GestureRecognizer*>(panOne_.get()), static_cast<ui::GestureRecognizer*>(panTwo_.get()),
          static_cast<ui::GestureRecognizer*>(tapOne_.get()), static_cast<ui::GestureRecognizer*>(tapTwo_.get()),
          static_cast<ui::GestureRecognizer*>(longPressOne_.get()),
          static_cast<ui::GestureRecognizer*>(longPressTwo_.get())}) {
        if (r) {
            if (auto v = r->view()) {
                v->removeGestureRecognizer(r);
            }
        }
    }
    for (const auto& ring : {ringOne_, ringTwo_}) {
        if (ring) {
            ring->removeFromSuperview();
        }
    }
    // Forgetting the views makes a later addTouchStravenToGestureView() with the same views build
    // everything again instead of skipping them as known.
    gestureView_.reset();
    presentationView_.reset();
}

// Switching.

void VoruzaDeviceTouchStraven::setTouchStravenOn(bool on)
{
    const bool changed = on != touchStravenOn_;
    // Set before anything is posted, so observers that ask see the new state.
    // positionAndShowTouchStraven() also returns early unless this flag is already true.
    touchStravenOn_ = on;
    if (changed) {
        ns::NotificationCenter::defaultCenter().postNotificationName(
            on ? VoruzaDeviceTouchStravenTurnedOn : VoruzaDeviceTouchStravenTurnedOff, this);
        if (auto d = delegate()) {
            if (on) {
                d->touchStravenDidTurnOn(*this);
            } else {
                d->touchStravenDidTurnOff(*this);
            }
        }
    }
    // Runs even without a change of state: a repeated "on" shows and places everything again, but
    // sends no second notification.
    if (on) {
        turnTouchStravenOn();
    } else {
        turnTouchStravenOff();
    }
}

void VoruzaDeviceTouchStraven::turnTouchStravenOn()
{
    // Drops any drag still in progress, so its leftover translation is not applied to the rings.
    cancel(panOne_.get());
    cancel(panTwo_.get());
    auto straven = straven_.lock();
    if (straven) {
        straven->setButtonEnabled(false);
    }
    if (auto p = presentationView_.lock(); p && ringOne_) {
        for (const auto& ring : {ringOne_, ringTwo_}) {
            ring->setHidden(false);
            p->bringSubviewToFront(ring.get());
        }
    }
    if (straven) {
        // Set before the ruler is shown, so the shape already sits at the shorter offset when it
        // appears.
        straven->stravenView()->setPresentedByTouchStraven(true);
        straven->showStravenView(true);
    }
    positionAndShowTouchStraven();
}

void VoruzaDeviceTouchStraven::turnTouchStravenOff()
{
    if (auto straven = straven_.lock()) {
        straven->showStravenView(false);
        straven->setButtonEnabled(true);
    }
    for (const auto& ring : {ringOne_, ringTwo_}) {
        if (ring) {
            ring->setHidden(true);
        }
    }
    // Cancels all six recognizers, so that a finger still down cannot go on moving the hidden
    // rings.
    for (ui::GestureRecognizer* r :
         {static_cast<ui::GestureRecognizer*>(tapOne_.get()), static_cast<ui::GestureRecognizer*>(tapTwo_.get()),
          static_cast<ui::GestureRecognizer*>(panOne_.get()), static_cast<ui::GestureRecognizer*>(panTwo_.get()),
          static_cast<ui::GestureRecognizer*>(longPressOne_.get()),
          static_cast<ui::GestureRecognizer*>(longPressTwo_.get())}) {
        cancel(r);
    }
}

// Placing the ruler.

void VoruzaDeviceTouchStraven::positionAndShowTouchStraven()
{
    auto straven = straven_.lock();
    // While a stroke is drawn along the ruler or its shape is resized, the ruler must stay put, so
    // the rings' centres are not applied.
    if (!straven || straven->drawing() || straven->resizingShape() || !touchStravenOn_ || !ringOne_) {
        return;
    }
    cg::Point p1 = ringOne_->center(), p2 = ringTwo_->center();
    if (p1 == cg::Point{}) {
        p1 = kOriginRingOne;
        p2 = kOriginRingTwo;
    }
    const cg::Point d{p1.x - p2.x, p1.y - p2.y};
    // Rotating by -theta turns the ruler's x axis to point from ring one to ring two. For the
    // starting centres d is (-90, -150), atan2 gives about -121 degrees, theta is about 301, and
    // the ruler ends up turned by 59 degrees, the slope of the line between the rings.
    float theta = std::numbers::pi_v<float> - std::atan2(static_cast<float>(d.y), static_cast<float>(d.x));
    // With ring one on the right the ruler would be upside down. For the line tool another half
    // turn corrects that: d = (200, 0) gives theta 180, raised to 360, so the ruler lies upright.
    // Other shapes keep the turned position.
    if (d.x > 0 && straven->isUsingLineTool()) {
        theta += std::numbers::pi_v<float>;
    }
    const cg::Point m{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
    // Rotation comes first, about the origin where the ruler's centre lies, and the move to the
    // midpoint second. In the other order the rotation would swing the ruler away from the
    // midpoint.
    const ui::AffineTransform t =
        ui::AffineTransform::rotation(-static_cast<double>(theta)).concat(ui::AffineTransform::translation(m.x, m.y));
    const auto rulerView = straven->stravenView();
    // Nothing moved and the ruler is visible, so the delegate is not told of a change that did not
    // happen.
    if (rulerView->transform() == t && straven->stravenViewShown()) {
        return;
    }
    // Clears a transform of the shape's own layer, leaving the shape to turn with the ruler alone.
    if (const auto& shape = rulerView->activeHandle()) {
        shape->layer()->setTransform(ca::Transform3D::identity());
    }
    rulerView->setTransform(t);
    // Called once the ruler has its new transform, but before rings that are too close are pushed
    // apart below.
    if (auto host = delegate()) {
        host->touchStravenChangedPosition(*this);
    }
    straven->showStravenView(true);
    straven->setButtonEnabled(false);

    const float apart = std::sqrt(static_cast<float>(d.x * d.x + d.y * d.y));
    // Scales both rings away from the midpoint: 50 points apart gives q = 2 and a distance of 100.
    // Midpoint and direction stay the same, so the transform set above still fits. Rings at the
    // same spot have no direction to be pushed in, and the test for 0 also avoids the division.
    if (apart < kMinimumRingDistance && apart > 0) {
        const double q = kMinimumRingDistance / apart;
        const auto p = presentationView_.lock();
        // A running drag keeps the push owed, so its ring stays under the finger's next move instead of
        // running ahead of it by the push; a pan not running starts afresh next time.
        const auto push = [&](ui::ImageView& ring, ui::PanGestureRecognizer& pan, cg::Point at) {
            const cg::Point out{at.x - m.x, at.y - m.y};
            ring.setCenter({m.x + out.x * q, m.y + out.y * q});
            // With out.x at -25 and q at 2, the ring goes 25 points left and the pan is left
            // holding +25, which the next handlePan() adds back to the centre.
            if (touchStravenIsRunning(&pan)) {
                pan.setTranslation({-out.x * (q - 1), -out.y * (q - 1)}, p.get());
            }
        };
        push(*ringOne_, *panOne_, p1);
        push(*ringTwo_, *panTwo_, p2);
    }
}

void VoruzaDeviceTouchStraven::setTouchStravenRingOneCenter(cg::Point ringOne, cg::Point ringTwoCenter)
{
    // The centres are used as given, without confinePoint(); the minimum distance is still applied
    // by the positioning call.
    if (ringOne_) {
        ringOne_->setCenter(ringOne);
        ringTwo_->setCenter(ringTwoCenter);
    }
    positionAndShowTouchStraven();
}

// Limits each axis separately. In a 768 by 1024 rectangle at the origin with a border of 40, (20,
// 1000) becomes (40, 984). The rectangle must be at least two borders wide and high, or the limits
// cross.
cg::Point VoruzaDeviceTouchStraven::confinePoint(cg::Point point, const cg::Rect& r, double border)
{
    cg::Point out = point;
    if (point.x < r.minX() + border) {
        out.x = r.minX() + border;
    } else if (point.x > r.minX() + r.width() - border) {
        out.x = r.minX() + r.width() - border;
    }
    if (point.y < r.minY() + border) {
        out.y = r.minY() + border;
    } else if (point.y > r.minY() + r.height() - border) {
        out.y = r.minY() + r.height() - border;
    }
    return out;
}

void VoruzaDeviceTouchStraven::cancelAllGesturesExeptGestures(const std::vector<const ui::GestureRecognizer*>& keep)
{
    // Collected first with shared ownership, so cancelling cannot upset the loop if a view's own
    // list changes meanwhile.
    std::vector<std::shared_ptr<ui::GestureRecognizer>> all;
    for (const auto& view : {gestureView_.lock(), std::static_pointer_cast<ui::View>(ringOne_),
                             std::static_pointer_cast<ui::View>(ringTwo_)}) {
        if (view) {
            const auto& on = view->gestureRecognizers();
            all.insert(all.end(), on.begin(), on.end());
        }
    }
    for (const auto& r : all) {
        // Null entries in keep do no harm, as they match no recognizer in the list.
        if (r->isEnabled() && std::find(keep.begin(), keep.end(), r.get()) == keep.end()) {
            cancel(r.get());
        }
    }
}

// Touches.

bool VoruzaDeviceTouchStraven::ringContains(const ui::ImageView& ring, const ui::Touch& touch) const
{
    // Converted to the ring's own coordinates and tested against its whole square, so the corners
    // outside the drawn ring count as hits too.
    return touchStravenWithin(touch.locationInView(&ring), ring.bounds());
}

bool VoruzaDeviceTouchStraven::touchIsOnTouchStravenRings(const ui::Touch& touch) const
{
    return touchStravenOn_ && ringOne_ && (ringContains(*ringOne_, touch) || ringContains(*ringTwo_, touch));
}

bool VoruzaDeviceTouchStraven::isOwnPanOrPress(const ui::GestureRecognizer& r) const
{
    return &r == panOne_.get() || &r == panTwo_.get() || &r == longPressOne_.get() || &r == longPressTwo_.get();
}

bool VoruzaDeviceTouchStraven::stravenGestureShouldCancelGestureForPotentialDetection(
    VoruzaDeviceStravenGestureRecognizer&, ui::GestureRecognizer& other) const
{
    // The four pans and presses survive detection of the ruler's own gesture; for others, the ring
    // taps included, the answer is to cancel.
    return !isOwnPanOrPress(other);
}

bool VoruzaDeviceTouchStraven::stravenGestureShouldCancelGestureForConfirmedDetection(
    VoruzaDeviceStravenGestureRecognizer&, ui::GestureRecognizer& other) const
{
    return !isOwnPanOrPress(other);
}

bool VoruzaDeviceTouchStraven::stravenGestureShouldBegin(VoruzaDeviceStravenGestureRecognizer&) const
{
    // The ruler's own gesture and the rings would both move the ruler, so it may not begin while a
    // ring is dragged or held.
    return !(touchStravenIsRunning(panOne_.get()) || touchStravenIsRunning(panTwo_.get()) ||
             touchStravenIsRunning(longPressOne_.get()) || touchStravenIsRunning(longPressTwo_.get()));
}

bool VoruzaDeviceTouchStraven::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& r, ui::Touch& touch)
{
    if (!touchStravenOn_ || !ringOne_) {
        return false;
    }
    // All six recognizers hang on the same view, so this is what ties each to its ring. A
    // recognizer not listed here gets no touches.
    if (&r == longPressOne_.get() || &r == panOne_.get() || &r == tapOne_.get()) {
        return ringContains(*ringOne_, touch);
    }
    if (&r == longPressTwo_.get() || &r == panTwo_.get() || &r == tapTwo_.get()) {
        return ringContains(*ringTwo_, touch);
    }
    return false;
}

bool VoruzaDeviceTouchStraven::gestureRecognizerShouldBegin(ui::GestureRecognizer&)
{
    const auto straven = straven_.lock();
    if (!straven) {
        return true;
    }
    // The counterpart of stravenGestureShouldBegin(): ring gestures wait while the ruler's own
    // gesture is running. A shape being resized blocks them as well.
    if (straven->stravenGesture() && touchStravenIsRunning(straven->stravenGesture().get())) {
        return false;
    }
    return !straven->resizingShape();
}

// Dragging, tapping and holding the rings.

void VoruzaDeviceTouchStraven::handlePan(ui::GestureRecognizer& g, Ring ring)
{
    // The cast holds because only the two pan recognizers are wired to this handler.
    auto& pan = static_cast<ui::PanGestureRecognizer&>(g);
    auto straven = straven_.lock();
    const auto p = presentationView_.lock();
    if (!straven || !p || !ringOne_) {
        return;
    }
    auto& moving = ring == Ring::One ? *ringOne_ : *ringTwo_;
    auto& other = ring == Ring::One ? *ringTwo_ : *ringOne_;
    ui::GestureRecognizer* otherPan = ring == Ring::One ? panTwo_.get() : panOne_.get();
    ui::GestureRecognizer* otherPress = ring == Ring::One ? longPressTwo_.get() : longPressOne_.get();
    if (pan.state() == State::Began) {
        // The other ring's press is kept because it holds that ring in place. This ring's own
        // press is not, so a hold gives way to the drag. The ruler's gesture is left out here and
        // cancelled by the next call, which names the pan as the cause.
        cancelAllGesturesExeptGestures({panOne_.get(), panTwo_.get(), otherPress, straven->stravenGesture().get()});
        straven->cancelStravenGestureForDetectedGestureRecognizer(pan);
    }
    const cg::Point t = pan.translationInView(p.get());
    const cg::Point c = moving.center();
    const cg::Point moved = confinePoint({c.x + t.x, c.y + t.y}, p->bounds(), kBorder);
    moving.setCenter(moved);
    const cg::Point delta{moved.x - c.x, moved.y - c.y};
    // When the other ring is neither dragged nor held it moves along by the same distance, so the
    // ruler slides without turning. Otherwise it stays, and the ruler turns and shifts with the
    // moving ring.
    if (!touchStravenIsRunning(otherPan) && !touchStravenIsRunning(otherPress)) {
        const cg::Point o = other.center();
        other.setCenter({o.x + delta.x, o.y + delta.y});
    }
    // Only the distance really moved is used up. A ring at x = 50 dragged by -30 stops at 40,
    // having moved -10, and -20 stays in the pan, so the ring leaves the edge only once the finger
    // has come back that far.
    pan.setTranslation({t.x - delta.x, t.y - delta.y}, p.get());
    // Must come after setTranslation(), since pushing close rings apart stores its own translation
    // in the pans, which would otherwise be overwritten.
    positionAndShowTouchStraven();
}

void VoruzaDeviceTouchStraven::handleTap(Ring ring)
{
    auto straven = straven_.lock();
    if (!straven) {
        return;
    }
    // The delegate can refuse the change; without a delegate the tap goes ahead.
    if (auto d = straven->delegate(); d && !d->voruzaStravenShouldChangeActiveHandle(*straven)) {
        return;
    }
    switchShapeForTapOnRing(ring);
}

void VoruzaDeviceTouchStraven::handleLongPress(ui::GestureRecognizer& g)
{
    // Stops a touch that was held from also counting as a tap and changing the shape when the
    // finger lifts.
    if (g.state() == State::Began) {
        cancel(tapOne_.get());
        cancel(tapTwo_.get());
    }
}

bool VoruzaDeviceTouchStraven::reorientForSwitchAwayFromLine()
{
    auto straven = straven_.lock();
    // Only the line tool gets the extra half turn when ring one is on the right. Swapping the
    // centres as the line is left keeps the ruler at the same angle for the next shape, where it
    // would otherwise flip over.
    if (!straven || !ringOne_ || !(ringOne_->center().x > ringTwo_->center().x) || !straven->isUsingLineTool()) {
        return false;
    }
    const cg::Point one = ringOne_->center();
    ringOne_->setCenter(ringTwo_->center());
    ringTwo_->setCenter(one);
    return true;
}

void VoruzaDeviceTouchStraven::switchShapeForTapOnRing(Ring ring)
{
    auto straven = straven_.lock();
    if (!straven || !ringOne_) {
        return;
    }
    // Has to run before the switch, because it asks whether the line tool is still the one in use.
    const bool swapped = reorientForSwitchAwayFromLine();
    // An odd count means the tapped ring is the right-hand one, which selects the next shape; the
    // left one selects the previous. With ring one on the left, tapping ring two gives 1, so next.
    // After a swap, tapping ring one, which was on the right, gives 1 + 0 + 0, so next again.
    const int holding = int(swapped) + int(ring == Ring::Two) + int(ringOne_->center().x > ringTwo_->center().x);
    const bool next = holding == 1 || holding == 3;
    if (next) {
        straven->switchToNextShapeInStravenPack();
    } else {
        straven->switchToPreviousShapeInStravenPack();
    }
    ui::ImageView* lit = ring == Ring::One ? ringOne_.get() : ringTwo_.get();
    // After a swap the other ring stands where the finger tapped, so the highlight goes to that
    // one: ring two on the right for next, ring one on the left for previous.
    if (swapped) {
        lit = next ? ringTwo_.get() : ringOne_.get();
    }
    highlight(*lit);
    // Comes after the switch, as the half turn for the line tool depends on the shape now in use.
    positionAndShowTouchStraven();
}

void VoruzaDeviceTouchStraven::highlight(ui::ImageView& ring)
{
    auto overlay = ui::View::create(ring.bounds());
    overlay->setBackgroundColor(cg::Color{0, 0, 0, 0});
    overlay->setAlpha(0);
    overlay->setUserInteractionEnabled(false);
    const cg::Image image = VoruzaDeviceBundleManager::getImage("touchstraven-ring-highlighted")
                                .imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);
    // Falls back to the ring's side if the image is missing, so the disc still gets a usable size.
    const cg::Size size = image ? image.size() : cg::Size{kRingSide, kRingSide};
    const cg::Point centre{ring.bounds().width() / 2, ring.bounds().height() / 2};
    // An opaque white backing for the tinted image, 2 points smaller so that it does not show
    // around the image's rim. The radius of half its side makes it round.
    auto disc = ui::View::create({0, 0, size.width - 2, size.height - 2});
    disc->setCenter(centre);
    disc->setBackgroundColor(cg::Color{1, 1, 1, 1});
    disc->layer()->setCornerRadius((size.width - 2) / 2);
    overlay->addSubview(disc);
    auto lit = ui::ImageView::create(image);
    lit->setRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);
    lit->setTintColor(lightenedAccentColor());
    lit->setContentMode(ui::ViewContentMode::Center);
    lit->setFrame(ring.bounds());
    overlay->addSubview(lit);
    ring.addSubview(overlay);
    // Fades in over 0.1 seconds and out over 0.2. The closures hold the overlay until it is
    // removed, and each tap has its own, so quick taps do not disturb one another.
    ui::View::animateWithDuration(
        0.1, [overlay] { overlay->setAlpha(1); },
        [overlay](bool) {
            ui::View::animateWithDuration(
                0.2, [overlay] { overlay->setAlpha(0); }, [overlay](bool) { overlay->removeFromSuperview(); });
        });
}

// The tool bar button.

namespace {

// Weak entries, so the list does not keep buttons alive; expired ones are dropped when the next
// button is made.
std::vector<std::weak_ptr<VoruzaDeviceTouchStravenButton>>& liveButtons()
{
    static std::vector<std::weak_ptr<VoruzaDeviceTouchStravenButton>> buttons;
    return buttons;
}

} // namespace

std::shared_ptr<VoruzaDeviceTouchStravenButton> VoruzaDeviceTouchStravenButton::touchStravenButton()
{
    auto button = make<VoruzaDeviceTouchStravenButton>();
    button->setFrame({0, 0, 44, 44});
    const auto icon = [](const char* name) {
        return VoruzaDeviceBundleManager::getImage(name).imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);
    };
    button->setImage(icon("touchstraven-icon-normal"), ui::ControlStateNormal);
    button->setImage(icon("touchstraven-icon-selected"), ui::ControlStateSelected);
    button->setAdjustsImageWhenHighlighted(false);
    std::weak_ptr<VoruzaDeviceTouchStravenButton> weak = button;
    // Looks up the hub and its ruler at the time of the press, so the button does nothing while
    // there is none. The press does not select the button itself; that follows from the
    // notifications below.
    button->addTarget(ns::Selector(button.get(), "touchStravenButtonPressed:",
                                   [] {
                                       auto* hub = VoruzaDeviceHub::installed();
                                       if (auto straven = hub ? hub->straven() : nullptr) {
                                           straven->touchStravenButtonPressed();
                                       }
                                   }),
                      ui::ControlEventTouchUpInside);
    auto& center = ns::NotificationCenter::defaultCenter();
    // A null object means the notification is accepted from any sender, so the button needs no
    // reference to the ring controller.
    center.addObserver(button.get(), VoruzaDeviceTouchStravenTurnedOn, nullptr, [weak](const ns::Notification&) {
        if (auto b = weak.lock()) {
            b->setSelected(true);
        }
    });
    center.addObserver(button.get(), VoruzaDeviceTouchStravenTurnedOff, nullptr, [weak](const ns::Notification&) {
        if (auto b = weak.lock()) {
            b->setSelected(false);
        }
    });
    auto& live = liveButtons();
    live.erase(std::remove_if(live.begin(), live.end(), [](const auto& w) { return w.expired(); }), live.end());
    live.push_back(weak);
    button->updateAccentColor();
    auto* hub = VoruzaDeviceHub::installed();
    const auto straven = hub ? hub->straven() : nullptr;
    // The notifications report only changes, so a button made while the mode is already on has to
    // read the state once.
    button->setSelected(straven && straven->touchStravenOn());
    return button;
}

VoruzaDeviceTouchStravenButton::~VoruzaDeviceTouchStravenButton()
{
    // The observers were registered under this button's address, so they must go before that
    // address can be reused.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void VoruzaDeviceTouchStravenButton::updateAccentColor()
{
    auto* hub = VoruzaDeviceHub::installed();
    // Uses the plain accent colour, not the lightened one of the rings.
    setTintColor(hub ? hub->accentColor() : VoruzaDeviceColor::defaultAccentColor());
}

void VoruzaDeviceTouchStravenButton::updateAccentColorOfAllButtons()
{
    // Reaches each button still alive, whichever tool bar it is in, and passes over expired
    // entries.
    for (const auto& weak : liveButtons()) {
        if (auto b = weak.lock()) {
            b->updateAccentColor();
        }
    }
}
