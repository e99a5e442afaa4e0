/*
 * Turns drags, wheel notches and pinches into one content offset, kept as the origin of the view's
 * bounds, and places the two bars that show it. handlePan() and scrollByWheel() both note
 * dragStart_, move the offset through setContentOffset() and finish in endDrag(), which picks the
 * resting point and lets animateTo() travel there. Zooming goes through applyZoom(), which sets
 * the content size before the offset, because the limits are worked out from that size. Both kinds
 * of animation are repeating timers that write the same offset, so whatever takes over the content
 * has to stop them first.
 */
#include "platform/ui/lists/ScrollView.h"

#include "platform/ui/controls/Control.h"
#include "platform/ui/kernel/GestureTouches.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Touch.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ui {

namespace {

constexpr double kStepsPerSecond = 60;
constexpr double kAnimationSeconds = 0.3;
constexpr double kWheelPause = 0.15;
// The speed, in points a millisecond, that a wheel burst ends with on a paging view: only its sign counts.
constexpr double kWheelPageVelocity = 0.001;
// Past an edge the content follows the finger at this rate.
constexpr double kRubberBand = 0.5;
constexpr double kHeldStill = 0.1;
constexpr double kContentTouchDelay = 0.15;
constexpr double kIndicatorThickness = 2.5;
constexpr double kIndicatorMargin = 3;
constexpr double kIndicatorMinimum = 36;
constexpr double kIndicatorFadeAfter = 0.5;
constexpr double kIndicatorFade = 0.25;

Color indicatorColor(ScrollViewIndicatorStyle style)
{
    return style == ScrollViewIndicatorStyle::White ? Color{1, 1, 1, 0.5} : Color{0, 0, 0, 0.35};
}

// The bar's start and length along a side of `visible` points showing `offset` of `content`.
std::pair<double, double> indicatorSpan(double offset, double minimum, double maximum, double visible, double content)
{
    // The track leaves a margin at both ends. With 480 points visible of 960, the track is 474 and
    // the bar 474 * 480 / 960 = 237 long; at offset 240 of a range from 0 to 480 it starts at 3 +
    // 237 * 0.5 = 121.5.
    const double track = visible - 2 * kIndicatorMargin;
    double length = std::max(kIndicatorMinimum, track * visible / std::max(visible, content));
    double progress = maximum > minimum ? (offset - minimum) / (maximum - minimum) : 0;
    // Past an edge the bar shortens instead of leaving its track.
    if (progress < 0) {
        // Progress is negative here, so the sum shortens the bar: pulled 48 points past the start
        // of a 480 point range, progress is -0.1 and a view of 480 points takes 48 off the length.
        // Progress then goes back to 0, which keeps the bar at its end of the track.
        length = std::max(kIndicatorThickness, length + progress * visible);
        progress = 0;
    } else if (progress > 1) {
        length = std::max(kIndicatorThickness, length - (progress - 1) * visible);
        progress = 1;
    }
    // On a side shorter than 42 points the minimum length is more than the track, and the start
    // worked out below would fall before the margin.
    length = std::min(length, track);
    return {kIndicatorMargin + (track - length) * progress, length};
}

ns::Clock::Duration seconds(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

double easeOut(double u)
{
    return 1 - (1 - u) * (1 - u);
}

double easeInOut(double u)
{
    return u < 0.5 ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u);
}

// The page a release rests on: one further in the velocity's direction from where the drag began, or the
// nearest without velocity, within the pages the content has.
double pageTarget(double start, double now, double velocity, double page, double minimum, double maximum)
{
    // A view without size has no pages, and the divisions below need a page above zero.
    if (page <= 0) {
        return now;
    }
    // With a velocity the page is counted from where the drag began, so a flick turns one page
    // however far the finger went: from 320 with pages of 320, a positive velocity gives 1 + 1 =
    // 2, offset 640. Without one, the present offset decides: 500 / 320 rounds to 2 as well, while
    // 400 / 320 goes back to 1.
    double index = velocity > 0   ? std::round(start / page) + 1
                   : velocity < 0 ? std::round(start / page) - 1
                                  : std::round(now / page);
    // The small tolerance keeps a limit that is a whole number of pages from losing its last page
    // when the division comes out a hair short.
    index = std::clamp(index, std::ceil(minimum / page - 1e-9), std::floor(maximum / page + 1e-9));
    return index * page;
}

// The pixel of the screen's grid nearest `value` within [low, high], or `value` where none lies there.
double onPixelGrid(double value, double low, double high, double scale)
{
    // At scale 2 the value 10.3 becomes 21 / 2 = 10.5. If the upper limit is 10.4, that lies
    // outside, and the last pixel inside is taken instead: floor(20.8) / 2 = 10.
    const double nearest = std::round(value * scale) / scale;
    if (nearest >= low && nearest <= high) {
        return nearest;
    }
    const double inside = nearest > high ? std::floor(high * scale) / scale : std::ceil(low * scale) / scale;
    return inside >= low && inside <= high ? inside : value;
}

// A programmed scroll's steps, ended where they are.
void endSteps(std::shared_ptr<ns::Timer>& steps)
{
    // The pointer comes by reference, so the caller's own member is emptied and a second call does
    // nothing.
    if (steps) {
        steps->invalidate();
        steps.reset();
    }
}

} // namespace

// Holds a touch back from the content until it has rested 0.15 s, or ends; it decides nothing else, so it
// neither stops nor is stopped by the other recognisers.
class ScrollView::ContentTouchDelay : public GestureRecognizer {
public:
    explicit ContentTouchDelay(ScrollView& scroll) : scroll_(scroll)
    {
        setCancelsTouchesInView(false);
        setDelaysTouchesBegan(true);
    }
    const char* className() const override { return "ScrollViewDelayedTouchesBeganGestureRecognizer"; }
    bool canPreventGestureRecognizer(const GestureRecognizer&) const override { return false; }
    bool canBePreventedByGestureRecognizer(const GestureRecognizer&) const override { return false; }

protected:
    void touchesBegan(const TouchSet& touches, Event* event) override
    {
        // The scroll view is asked about each touch by itself. A refused touch is marked as
        // cancelled for its view, and mayBeginDragging() later passes over it, so it cannot hold
        // up a drag.
        for (const auto& touch : touches) {
            auto content = touch->view();
            if (content && !scroll_.touchesShouldBegin({touch}, event, *content)) {
                touch->setCancelledForView(true);
            }
        }
        // A new touch and each move begin the wait again, so only a finger that rests for the
        // whole 0.15 s runs it out.
        restart();
    }
    void touchesMoved(const TouchSet&, Event*) override { restart(); }
    void touchesEnded(const TouchSet&, Event*) override { release(); }
    void touchesCancelled(const TouchSet&, Event*) override { release(); }

private:
    void restart()
    {
        // With the delay switched off nothing is held back and no timer is wanted; the recogniser
        // then fails when the last finger lifts.
        if (!delaysTouchesBegan()) {
            return;
        }
        cancelTimers();
        performAfter(kContentTouchDelay, [this] { setState(GestureRecognizerState::Failed); });
    }
    void release()
    {
        // While another finger is still down the wait goes on; only the last one to leave ends it.
        if (gesture::activeCount(trackedTouches()) == 0) {
            setState(GestureRecognizerState::Failed);
        }
    }

    ScrollView& scroll_;
};

// The scroll view's say on its pan: a drag may not take touches the content already has unless the
// content may lose them.
class ScrollView::PanGate : public GestureRecognizerDelegate {
public:
    explicit PanGate(ScrollView& scroll) : scroll_(scroll) {}
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override
    {
        // One gate serves both recognisers, told apart by address: the pinch needs something to
        // zoom, and whatever else asks is judged as a drag.
        if (&recognizer == scroll_.pinch_.get())
            return scroll_.mayBeginZooming();
        return scroll_.mayBeginDragging(recognizer);
    }

private:
    ScrollView& scroll_;
};

std::shared_ptr<ScrollView> ScrollView::create(const Rect& frame)
{
    // setUp() creates the bars and recognisers that other methods use without a null check, so it
    // runs before the view gets its frame or reaches a caller.
    auto view = make<ScrollView>();
    view->setUp();
    view->setFrame(frame);
    return view;
}

void ScrollView::setUp()
{
    setClipsToBounds(true);
    // The bars are ordinary subviews that start transparent and take no touches, so a finger on a
    // bar still reaches what lies under it. showIndicators() makes them visible.
    for (auto* bar : {&vertical_, &horizontal_}) {
        *bar = View::create();
        (*bar)->setUserInteractionEnabled(false);
        (*bar)->setAlpha(0);
        (*bar)->layer()->setCornerRadius(kIndicatorThickness / 2);
        (*bar)->setBackgroundColor(indicatorColor(indicatorStyle_));
        addSubview(*bar);
    }
    pan_ = PanGestureRecognizer::create();
    pan_->addTarget(this, "handlePan",
                    [this](GestureRecognizer& g) { handlePan(static_cast<PanGestureRecognizer&>(g)); });
    // The gate is held in a member for as long as the view lives and refers back to it by plain
    // reference, so it must not be shared with another scroll view.
    panGate_ = std::make_shared<PanGate>(*this);
    pan_->setDelegate(panGate_);
    addGestureRecognizer(pan_);
    pinch_ = PinchGestureRecognizer::create();
    pinch_->addTarget(this, "handlePinch",
                      [this](GestureRecognizer& g) { handlePinch(static_cast<PinchGestureRecognizer&>(g)); });
    pinch_->setDelegate(panGate_);
    addGestureRecognizer(pinch_);
    contentTouchDelay_ = std::shared_ptr<ContentTouchDelay>(new ContentTouchDelay(*this));
    addGestureRecognizer(contentTouchDelay_);
}

void ScrollView::setDelaysContentTouches(bool delays)
{
    // Kept in both places: the recogniser reads its own flag whenever it would start the wait.
    delaysContentTouches_ = delays;
    contentTouchDelay_->setDelaysTouchesBegan(delays);
}

bool ScrollView::touchesShouldBegin(const TouchSet&, Event*, View&)
{
    return true;
}

bool ScrollView::touchesShouldCancelInContentView(View& view)
{
    // A control, or anything derived from one, keeps its touch, so a drag that starts on it does
    // not scroll. Other views lose theirs to the drag.
    return dynamic_cast<Control*>(&view) == nullptr;
}

bool ScrollView::mayBeginDragging(const GestureRecognizer& pan)
{
    // Two fingers on a view that zooms are the pinch's.
    if (&pan == pan_.get() && pan.numberOfTouches() >= 2 && mayBeginZooming()) {
        return false;
    }
    // A drag mostly along an axis this view cannot scroll is not its own: it is left to a list around it, so
    // a card's vertical list does not keep a sideways flick from the horizontal list of cards.
    if (&pan == pan_.get()) {
        const Point t = pan_->translationInView(nullptr);
        const bool sideways = std::abs(t.x) > std::abs(t.y);
        const bool upright = std::abs(t.y) > std::abs(t.x);
        // An exact diagonal is neither sideways nor upright and passes. A move of (12, 3) on a
        // view that scrolls only vertically is sideways and is refused.
        if ((sideways && !canScrollHorizontally()) || (upright && !canScrollVertically())) {
            return false;
        }
    }
    // Only touches the content is in the middle of handling can stand in the way. Those on the
    // scroll view itself, not yet delivered, cancelled or already ended are skipped, which is why
    // a drag made before the content touch delay runs out meets no objection.
    for (const auto& touch : pan.trackedTouches()) {
        auto content = touch->view();
        if (!content || content.get() == this || !touch->viewSawBegan() || touch->isCancelledForView() ||
            touch->viewSawEnd()) {
            continue;
        }
        // One touch that the content may not lose is enough to refuse the whole drag.
        if (!canCancelContentTouches_ || !touchesShouldCancelInContentView(*content)) {
            return false;
        }
    }
    return true;
}

ScrollView::~ScrollView()
{
    // The timers' blocks hold the view by plain pointer next to a weak one, so all of them are
    // stopped here and none goes on ticking for a view that is gone.
    stopAnimation();
    stopZoomAnimation();
    for (const auto& timer : {wheelEnd_, indicatorFade_}) {
        if (timer) {
            timer->invalidate();
        }
    }
}

void ScrollView::setIndicatorStyle(ScrollViewIndicatorStyle style)
{
    indicatorStyle_ = style;
    vertical_->setBackgroundColor(indicatorColor(style));
    horizontal_->setBackgroundColor(indicatorColor(style));
}

void ScrollView::layoutSubviews()
{
    View::layoutSubviews();
    placeIndicators();
}

void ScrollView::setScrollIndicatorInsets(EdgeInsets insets)
{
    indicatorInsets_ = insets;
    placeIndicators();
}

void ScrollView::placeIndicators()
{
    // The origin of the bounds is the content offset, and the bars are subviews that would scroll
    // with the content. Measuring their frames from that origin keeps them still on the screen,
    // which means placing them again after each move.
    const Rect b = bounds();
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    const EdgeInsets& in = indicatorInsets_;
    // indicatorSpan() works on the full side, and the result is then squeezed into what the
    // indicator insets leave. With a height of 400 and insets of 60 and 40 the scale is 300 / 400
    // = 0.75, so a start of 100 lands at 60 + 75 = 135 from the top.
    const double trackHeight = std::max(0.0, b.height() - in.top - in.bottom);
    const double trackWidth = std::max(0.0, b.width() - in.left - in.right);
    const double scaleY = b.height() > 0 ? trackHeight / b.height() : 0;
    const double scaleX = b.width() > 0 ? trackWidth / b.width() : 0;
    // The content insets are added to the length because the offset's range includes them too.
    const auto [y, height] =
        indicatorSpan(b.minY(), lo.y, hi.y, b.height(), contentSize_.height + contentInset_.top + contentInset_.bottom);
    vertical_->setFrame(Rect(b.maxX() - in.right - kIndicatorMargin - kIndicatorThickness,
                             b.minY() + in.top + y * scaleY, kIndicatorThickness, height * scaleY));
    const auto [x, width] =
        indicatorSpan(b.minX(), lo.x, hi.x, b.width(), contentSize_.width + contentInset_.left + contentInset_.right);
    horizontal_->setFrame(Rect(b.minX() + in.left + x * scaleX,
                               b.maxY() - in.bottom - kIndicatorMargin - kIndicatorThickness, width * scaleX,
                               kIndicatorThickness));
    // Above the content, whatever was added since.
    bringSubviewToFront(vertical_.get());
    bringSubviewToFront(horizontal_.get());
}

void ScrollView::showIndicators()
{
    placeIndicators();
    // An axis without a range shows no bar, even when it bounces.
    vertical_->setAlpha(showsVertical_ && maximumContentOffset().y > minimumContentOffset().y ? 1 : 0);
    horizontal_->setAlpha(showsHorizontal_ && maximumContentOffset().x > minimumContentOffset().x ? 1 : 0);
    // Each move replaces the pending fade, so the half second counts from the last one.
    if (indicatorFade_) {
        indicatorFade_->invalidate();
    }
    std::weak_ptr<ns::Object> weak = shared_from_this();
    // The timer repeats because a tick that finds the content still dragged or decelerating only
    // waits for the next one; the first quiet tick stops it and fades the bars.
    indicatorFade_ = ns::Timer::scheduledTimer(seconds(kIndicatorFadeAfter), true, [weak, this](ns::Timer& timer) {
        if (!weak.lock()) {
            timer.invalidate();
            return;
        }
        // Held while a finger or a deceleration still moves the content.
        if (dragging_ || decelerating_) {
            return;
        }
        timer.invalidate();
        indicatorFade_.reset();
        // The animation block gets its own references to the bars, so it does not depend on the
        // scroll view staying alive.
        auto bars = std::make_pair(vertical_, horizontal_);
        View::animateWithDuration(kIndicatorFade, [bars] {
            bars.first->setAlpha(0);
            bars.second->setAlpha(0);
        });
    });
}

void ScrollView::setContentOffset(Point offset)
{
    // Setting the same offset tells nobody and does not bring the bars back, so callers need not
    // check for animation steps that round to the pixel already shown.
    if (offset == contentOffset()) {
        return;
    }
    willChangeValueForKey("contentOffset");
    const Rect b = bounds();
    // Only the origin changes. By the time the bars, the subclass hook and then the delegate are
    // called, contentOffset() already gives the new value.
    setBounds(Rect(offset.x, offset.y, b.width(), b.height()));
    didChangeValueForKey("contentOffset");
    showIndicators();
    contentOffsetDidChange();
    if (auto d = delegate()) {
        d->scrollViewDidScroll(*this);
    }
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    // A running animation is stopped for a plain jump as well, or its next step would pull the
    // content back onto the old path.
    stopAnimation();
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    // The delegate hears of the end only if the last step is reached; an animation stopped on the
    // way drops this block.
    animateTo(offset, kAnimationSeconds, easeInOut, [this] {
        if (auto d = delegate()) {
            d->scrollViewDidEndScrollingAnimation(*this);
        }
    });
}

void ScrollView::setContentSize(Size size)
{
    willChangeValueForKey("contentSize");
    contentSize_ = size;
    didChangeValueForKey("contentSize");
    // The offset is left alone even if it now lies past the new end; only the bars are placed
    // again, on the next layout.
    setNeedsLayout();
}

void ScrollView::setContentInset(EdgeInsets inset)
{
    contentInset_ = inset;
    setNeedsLayout();
}

void ScrollView::setScrollEnabled(bool enabled)
{
    scrollEnabled_ = enabled;
    // This covers fingers only. The wheel methods read scrollEnabled_ themselves.
    pan_->setEnabled(enabled);
}

Point ScrollView::minimumContentOffset() const
{
    return {-contentInset_.left, -contentInset_.top};
}

Point ScrollView::maximumContentOffset() const
{
    const Point lo = minimumContentOffset();
    const Size s = bounds().size;
    // Content of 1000 with a bottom inset of 20 in a view 480 high ends at 540. Content of 300
    // would give -160, so the minimum wins and the range is empty. The result is never below the
    // minimum, as std::clamp in clamped() requires.
    return {std::max(lo.x, contentSize_.width + contentInset_.right - s.width),
            std::max(lo.y, contentSize_.height + contentInset_.bottom - s.height)};
}

Point ScrollView::clamped(Point offset) const
{
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

bool ScrollView::canScrollHorizontally() const
{
    // An axis set to bounce can be dragged without any range; the offset then moves only past the
    // edges and springs back.
    return alwaysBounceHorizontal_ || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::canScrollVertically() const
{
    return alwaysBounceVertical_ || maximumContentOffset().y > minimumContentOffset().y;
}

Point ScrollView::naturalTargetContentOffset(Point velocity) const
{
    const Point now = contentOffset();
    const double r = decelerationRate_;
    // The speed falls by the factor r each millisecond, so the way still to go is v * (r + r² +
    // ...) = v * r / (1 - r). At r = 0.998 that is 499, so a release at 1 point a millisecond goes
    // about 499 points. A rate outside 0 to 1 has no such sum and gives no travel.
    const double travel = r > 0 && r < 1 ? r / (1 - r) : 0;
    Point target{now.x + velocity.x * travel, now.y + velocity.y * travel};
    if (pagingEnabled_) {
        const Point lo = minimumContentOffset();
        const Point hi = maximumContentOffset();
        const Size page = bounds().size;
        // Paging ignores the travel just worked out; only the sign of the velocity and the start
        // of the drag count.
        target = {pageTarget(dragStart_.x, now.x, velocity.x, page.width, lo.x, hi.x),
                  pageTarget(dragStart_.y, now.y, velocity.y, page.height, lo.y, hi.y)};
    }
    return clamped(target);
}

void ScrollView::handlePan(PanGestureRecognizer& pan)
{
    switch (pan.state()) {
    case GestureRecognizerState::Began:
        // A finger stops the content where it is.
        stopAnimation();
        tracking_ = true;
        dragging_ = true;
        // Later moves are measured from this offset and not from the previous one, so neither
        // pixel rounding nor the half rate past an edge adds up over a drag.
        dragStart_ = contentOffset();
        if (auto d = delegate()) {
            d->scrollViewWillBeginDragging(*this);
        }
        break;
    case GestureRecognizerState::Changed: {
        const Point t = pan.translationInView(nullptr);
        const Point lo = minimumContentOffset();
        const Point hi = maximumContentOffset();
        // The offset runs against the finger. Pulled 100 points down from offset 0 with a minimum
        // of 0, the proposed offset is -100, and the content stops at -50, or at 0 when it does
        // not bounce. An axis that cannot scroll keeps its present value.
        auto follow = [&](double start, double moved, double min, double max, bool can, double now) {
            if (!can) {
                return now;
            }
            const double proposed = start - moved;
            if (proposed < min) {
                return bounces_ ? min - (min - proposed) * kRubberBand : min;
            }
            if (proposed > max) {
                return bounces_ ? max + (proposed - max) * kRubberBand : max;
            }
            return proposed;
        };
        // On the screen's pixels, as where the fingers let go is where the content may rest: the half rate past
        // an edge falls between two, and a list that grows under the pulled content leaves it there, inside.
        const double scale = Screen::mainScreen()->scale();
        auto onPixels = [&](double value, double min, double max, double now) {
            // An axis that does not move keeps its exact value, so a vertical drag does not nudge
            // content that rests between two pixels sideways.
            if (value == now) {
                return now;
            }
            // Inside the range the rounding must not carry the offset over an edge, so the limits
            // go with it; past an edge there is no limit to respect and plain rounding does.
            return value >= min && value <= max ? onPixelGrid(value, min, max, scale)
                                                : std::round(value * scale) / scale;
        };
        const Point now = contentOffset();
        setContentOffset(
            {onPixels(follow(dragStart_.x, t.x, lo.x, hi.x, canScrollHorizontally(), now.x), lo.x, hi.x, now.x),
             onPixels(follow(dragStart_.y, t.y, lo.y, hi.y, canScrollVertically(), now.y), lo.y, hi.y, now.y)});
        break;
    }
    case GestureRecognizerState::Ended:
    case GestureRecognizerState::Cancelled: {
        tracking_ = false;
        // The finger's points per second become the offset's points per millisecond; a finger held still
        // before it lifts throws nothing, and neither does a drag the scroll view gave up (scrolling turned off).
        // Held still is read from the touches' stamps: a busy program handles a quick lift late.
        const bool held = pan.state() == GestureRecognizerState::Cancelled || pan.stillBeforeEnd() > kHeldStill;
        const Point v = held ? Point{} : pan.velocityInView(nullptr);
        // The sign turns as well as the unit: a finger moving up at 1500 points a second has a
        // velocity of -1500 and sends the offset on at +1.5 points a millisecond.
        endDrag({canScrollHorizontally() ? -v.x / 1000 : 0, canScrollVertically() ? -v.y / 1000 : 0});
        break;
    }
    default:
        break;
    }
}

double ScrollView::decelerationSeconds(Point from, Point to) const
{
    // Both axes share one animation, so the longer way sets the time.
    const double distance = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    const double r = decelerationRate_;
    // The logarithm of a rate of 1 is zero and would be a divisor below; such a rate gets the
    // fixed animation time instead.
    if (!(r > 0 && r < 1)) {
        return kAnimationSeconds;
    }
    // Until the natural curve leaves less than half a point to go.
    const double ms = distance > 0.5 ? std::log(0.5 / distance) / std::log(r) : 0;
    // For 499 points at a rate of 0.998 this is ln(0.5 / 499) / ln(0.998), about 3449 ms or 3.4 s.
    // The lower bound leaves room for one step, the upper one ends very slow rates after ten
    // seconds.
    return std::clamp(ms / 1000, 1 / kStepsPerSecond, 10.0);
}

void ScrollView::endDrag(Point velocity)
{
    // A refresh control pulled far enough opens its room before the spring back is aimed.
    for (const auto& view : subviews()) {
        if (auto* refresh = dynamic_cast<RefreshControl*>(view.get())) {
            refresh->scrollViewWillEndDragging(*this);
        }
    }
    const Point now = contentOffset();
    const bool outside = clamped(now) != now;
    // Sprung back onto the last pixel inside, as the wheel stops there where an end of the content lies between two.
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    const double scale = Screen::mainScreen()->scale();
    const Point back{onPixelGrid(clamped(now).x, lo.x, hi.x, scale), onPixelGrid(clamped(now).y, lo.y, hi.y, scale)};
    Point target =
        outside ? back : clamped(adjustedTargetContentOffset(naturalTargetContentOffset(velocity), velocity));
    // The delegate may write another resting point through the pointer, and everything below works
    // with what it leaves there. dragging_ is still true during this call and false from the next
    // one on.
    if (auto d = delegate()) {
        d->scrollViewWillEndDragging(*this, velocity, &target);
    }
    dragging_ = false;
    // With nowhere to go the drag ends here: the delegate is told that no deceleration follows and
    // gets none of the deceleration calls.
    if (target == now) {
        if (auto d = delegate()) {
            d->scrollViewDidEndDragging(*this, false);
        }
        return;
    }
    if (auto d = delegate()) {
        d->scrollViewDidEndDragging(*this, true);
    }
    // Set before the animation starts, so that the delegate sees it and the fade timer leaves the
    // bars up for the whole way.
    decelerating_ = true;
    if (auto d = delegate()) {
        d->scrollViewWillBeginDecelerating(*this);
    }
    auto finish = [this] {
        decelerating_ = false;
        if (auto d = delegate()) {
            d->scrollViewDidEndDecelerating(*this);
        }
    };
    // Springing back and turning a page take a fixed 0.3 s whatever the speed; only a free throw
    // inside the content follows the deceleration rate.
    if (outside || pagingEnabled_) {
        animateTo(target, kAnimationSeconds, easeOut, finish);
        return;
    }
    const double r = decelerationRate_;
    const double total = decelerationSeconds(now, target) * 1000;
    // The share of the endless curve covered in the time given. Dividing by it makes the curve
    // reach 1 at the end: at 0.998 over 1000 ms the whole is about 0.865, and halfway 0.632 /
    // 0.865 puts the content 73 per cent along. Where the share is not above zero the steps are
    // even.
    const double whole = 1 - std::pow(r, total);
    animateTo(
        target, total / 1000,
        [r, total, whole](double u) { return whole > 0 ? (1 - std::pow(r, u * total)) / whole : u; }, finish);
}

void ScrollView::animateTo(Point target, double secs, std::function<double(double)> curve, std::function<void()> done)
{
    // Not stopAnimation(): a deceleration is marked before its animation starts.
    endSteps(animation_);
    const Point start = contentOffset();
    // At 60 steps a second 0.3 s makes 18 steps; the small subtraction keeps a product a hair
    // above 18 from being rounded up to 19. There is at least one step, the one that lands on the
    // target.
    const int steps = std::max(1, int(std::ceil(secs * kStepsPerSecond - 1e-9)));
    // The block holds copies and cannot change them, so the count lives outside it, behind a
    // shared pointer.
    auto step = std::make_shared<int>(0);
    std::weak_ptr<ns::Object> weak = shared_from_this();
    animation_ = ns::Timer::scheduledTimer(seconds(1 / kStepsPerSecond), true, [=, this](ns::Timer& timer) {
        auto self = weak.lock();
        if (!self) {
            timer.invalidate();
            return;
        }
        const int k = ++*step;
        if (k >= steps) {
            // The timer is ended and the member emptied before the offset and the completion block
            // call out, so a delegate that starts a new animation from there does not have it
            // cleared afterwards.
            timer.invalidate();
            animation_.reset();
            setContentOffset(target);
            if (done) {
                done();
            }
            return;
        }
        // Each step lands on the screen's pixels, as the finger's do: content moving between pixels would have
        // every picture in it sampled afresh for each frame, where on whole pixels it is only copied. The last
        // step lands on the target itself.
        const double f = curve(double(k) / steps);
        const double scale = Screen::mainScreen()->scale();
        const auto along = [&](double from, double to) {
            const double value = from + (to - from) * f;
            // An axis with no way to go keeps its value unrounded, and a scale of zero is never
            // divided by.
            return to == from || !(scale > 0) ? value : std::round(value * scale) / scale;
        };
        setContentOffset({along(start.x, target.x), along(start.y, target.y)});
    });
}

void ScrollView::stopAnimation()
{
    endSteps(animation_);
    // A deceleration cut short ends with it, unannounced: whatever stopped it moves the content now. Left marked,
    // the indicators would never fade.
    decelerating_ = false;
}

Point ScrollView::wheelTarget(Point delta) const
{
    // The wheel leaves the content on the screen's pixels: at rest between two it is drawn smeared over both,
    // its text and thin lines blurred, as where an end of the content lies between pixels and the notches that
    // follow step on from it.
    const Point to = clamped({contentOffset().x + delta.x, contentOffset().y + delta.y});
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    const double scale = Screen::mainScreen()->scale();
    // An axis the notch does not touch is not put on the grid; otherwise an offset resting between
    // two pixels would shift sideways, and canScrollBy() would take that shift for a scroll.
    return {delta.x != 0 ? onPixelGrid(to.x, lo.x, hi.x, scale) : to.x,
            delta.y != 0 ? onPixelGrid(to.y, lo.y, hi.y, scale) : to.y};
}

bool ScrollView::canScrollBy(Point delta) const
{
    // Judged by the result, so a notch at the end of the content, or one too small to reach the
    // next pixel, answers false: at scale 2, offset 10 and 0.2 more rounds back to 10.
    return scrollEnabled_ && std::isfinite(delta.x) && std::isfinite(delta.y) && wheelTarget(delta) != contentOffset();
}

void ScrollView::scrollByWheel(Point delta)
{
    if (!scrollEnabled_ || !std::isfinite(delta.x) || !std::isfinite(delta.y)) {
        return;
    }
    // The first notch of a burst stands for the finger coming down; the following ones only move
    // the offset. The flag stays set until the wheel has paused for 0.15 s.
    if (!wheelBurst_) {
        stopAnimation();
        wheelBurst_ = true;
        dragging_ = true;
        dragStart_ = contentOffset();
        if (auto d = delegate()) {
            d->scrollViewWillBeginDragging(*this);
        }
    }
    setContentOffset(wheelTarget(delta));
    // Each notch puts the end off again, so only the last one's timer gets to fire.
    if (wheelEnd_) {
        wheelEnd_->invalidate();
    }
    std::weak_ptr<ns::Object> weak = shared_from_this();
    wheelEnd_ = ns::Timer::scheduledTimer(seconds(kWheelPause), false, [weak, this](ns::Timer&) {
        if (!weak.lock()) {
            return;
        }
        wheelEnd_.reset();
        wheelBurst_ = false;
        // Paging, a burst turns one page its way, however short; else it stops where it is.
        Point velocity{0, 0};
        if (pagingEnabled_) {
            // The net way of the whole burst gives the direction. One that ends where it started
            // has no velocity, and pageTarget() then picks the nearest page.
            const Point moved{contentOffset().x - dragStart_.x, contentOffset().y - dragStart_.y};
            velocity = {moved.x > 0   ? kWheelPageVelocity
                        : moved.x < 0 ? -kWheelPageVelocity
                                      : 0,
                        moved.y > 0   ? kWheelPageVelocity
                        : moved.y < 0 ? -kWheelPageVelocity
                                      : 0};
        }
        // Without paging the velocity is zero, so the natural target is where the content already
        // is, and it moves on only if the adjustment or the delegate asks for another place.
        endDrag(velocity);
    });
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    const Rect shown = bounds();
    Point offset = contentOffset();
    // Moves an axis as little as possible. With 0 to 480 shown, a rectangle from 500 to 540 needs
    // offset 540 - 480 = 60. One 600 long at 500 does not fit, and the smaller of 500 and 620
    // shows its beginning instead of its end.
    const auto axis = [](double start, double length, double rectStart, double rectLength) {
        if (rectStart < start)
            return rectStart;
        if (rectStart + rectLength > start + length)
            return std::min(rectStart, rectStart + rectLength - length);
        return start;
    };
    offset.x = axis(shown.minX(), shown.width(), rect.minX(), rect.width());
    offset.y = axis(shown.minY(), shown.height(), rect.minY(), rect.height());
    const Point low = minimumContentOffset(), high = maximumContentOffset();
    offset.x = std::clamp(offset.x, low.x, std::max(low.x, high.x));
    offset.y = std::clamp(offset.y, low.y, std::max(low.y, high.y));
    // Asking for the offset already shown would still stop a running animation, so nothing is
    // called when the rectangle needs no move.
    if (offset.x != contentOffset().x || offset.y != contentOffset().y)
        setContentOffset(offset, animated);
}

void ScrollView::setMinimumZoomScale(double scale)
{
    minimumZoomScale_ = scale;
}

void ScrollView::setMaximumZoomScale(double scale)
{
    maximumZoomScale_ = scale;
}

double ScrollView::clampedZoom(double scale) const
{
    // A maximum below the minimum counts as the minimum, since std::clamp needs its limits in
    // order.
    return std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
}

std::shared_ptr<View> ScrollView::zoomingView() const
{
    // The delegate is asked each time and nothing is remembered, so its answer may change between
    // calls; without a delegate nothing zooms.
    auto d = delegate();
    return d ? d->viewForZoomingInScrollView(const_cast<ScrollView&>(*this)) : nullptr;
}

bool ScrollView::mayBeginZooming() const
{
    return maximumZoomScale_ > minimumZoomScale_ && zoomingView() != nullptr;
}

void ScrollView::applyZoom(double scale, Point anchor, bool free)
{
    auto view = zoomingView();
    if (!view || !std::isfinite(scale) || scale <= 0) {
        return;
    }
    // The point of the zooming view under the anchor stays under it.
    const Point offset = contentOffset();
    const Rect was = view->frame();
    // The anchor is measured from the visible corner. At zoom 1, offset 100 and anchor 50 with the
    // frame at 0, the point is 150; at scale 2 the offset becomes 300 - 50 = 250. This has to be
    // read before zoomScale_ and the frame change.
    const Point local{was.width() > 0 ? (offset.x + anchor.x - was.minX()) / zoomScale_ : 0,
                      was.height() > 0 ? (offset.y + anchor.y - was.minY()) / zoomScale_ : 0};
    zoomScale_ = scale;
    const Size natural = view->bounds().size;
    view->setTransform(AffineTransform::scale(scale, scale));
    // Half the scaled size as the centre puts the scaled view's corner at the content's origin, so
    // the offset below needs no frame origin added.
    view->setCenter({natural.width * scale / 2, natural.height * scale / 2});
    willChangeValueForKey("contentSize");
    contentSize_ = {natural.width * scale, natural.height * scale};
    didChangeValueForKey("contentSize");
    const Point wanted{local.x * scale - anchor.x, local.y * scale - anchor.y};
    // clamped() reads the content size written just above; set earlier, the offset would be held
    // to the limits of the old zoom.
    setContentOffset(free ? wanted : clamped(wanted));
    setNeedsLayout();
    if (auto d = delegate()) {
        d->scrollViewDidZoom(*this);
    }
}

void ScrollView::setZoomScale(double scale, bool animated)
{
    auto view = zoomingView();
    if (!view) {
        return;
    }
    const double target = clampedZoom(scale);
    const Point middle{bounds().width() / 2, bounds().height() / 2};
    if (!animated) {
        stopZoomAnimation();
        applyZoom(target, middle, false);
        return;
    }
    const Point offset = contentOffset();
    const Rect frame = view->frame();
    const Point local{(offset.x + middle.x - frame.minX()) / zoomScale_,
                      (offset.y + middle.y - frame.minY()) / zoomScale_};
    if (auto d = delegate()) {
        d->scrollViewWillBeginZooming(*this, view.get());
    }
    // The end offset keeps the middle of the view over the same point. It may lie past an edge,
    // and animateZoom() clamps it on its last step.
    animateZoom(target, {local.x * target - middle.x, local.y * target - middle.y}, [this, view] {
        if (auto d = delegate()) {
            d->scrollViewDidEndZooming(*this, view.get(), zoomScale_);
        }
    });
}

void ScrollView::zoomToRect(const Rect& rect, bool animated)
{
    auto view = zoomingView();
    const Size b = bounds().size;
    if (!view || rect.width() <= 0 || rect.height() <= 0 || b.width <= 0 || b.height <= 0) {
        return;
    }
    // The smaller ratio shows the whole rectangle: 100 by 100 in a view of 320 by 480 gives
    // min(3.2, 4.8) = 3.2. Centred at (200, 200), the offset is 640 - 160 = 480 across and 640 -
    // 240 = 400 down.
    const double target = clampedZoom(std::min(b.width / rect.width(), b.height / rect.height()));
    const Point centre{rect.minX() + rect.width() / 2, rect.minY() + rect.height() / 2};
    const Point offset{centre.x * target - b.width / 2, centre.y * target - b.height / 2};
    if (auto d = delegate()) {
        d->scrollViewWillBeginZooming(*this, view.get());
    }
    auto done = [this, view] {
        if (auto d = delegate()) {
            d->scrollViewDidEndZooming(*this, view.get(), zoomScale_);
        }
    };
    if (!animated) {
        stopZoomAnimation();
        // The zoom comes first because it sets the content size that the clamping on the next line
        // depends on.
        applyZoom(target, {0, 0}, false);
        setContentOffset(clamped(offset));
        done();
        return;
    }
    animateZoom(target, offset, done);
}

void ScrollView::animateZoom(double scale, Point offset, std::function<void()> done)
{
    // Either animation would go on writing the offset against this one, so both end before the
    // starting values are read.
    stopZoomAnimation();
    stopAnimation();
    const double from = zoomScale_;
    const Point start = contentOffset();
    const int steps = std::max(1, int(std::ceil(kAnimationSeconds * kStepsPerSecond - 1e-9)));
    auto step = std::make_shared<int>(0);
    std::weak_ptr<ns::Object> weak = shared_from_this();
    zoomAnimation_ = ns::Timer::scheduledTimer(seconds(1 / kStepsPerSecond), true, [=, this](ns::Timer& timer) {
        auto self = weak.lock();
        if (!self) {
            timer.invalidate();
            return;
        }
        const int k = ++*step;
        const double f = k >= steps ? 1 : easeInOut(double(k) / steps);
        // This call is wanted for the scale alone; the offset it sets is replaced at once by the
        // one worked out below, and being free it is not held at an edge in between.
        applyZoom(from + (scale - from) * f, {0, 0}, true);
        // Offset and scale advance by the same fraction, so a point whose offset is local * scale
        // - anchor at both ends stays under its anchor all the way. Only the last step is clamped.
        const Point target{start.x + (offset.x - start.x) * f, start.y + (offset.y - start.y) * f};
        setContentOffset(k >= steps ? clamped(target) : target);
        if (k >= steps) {
            timer.invalidate();
            zoomAnimation_.reset();
            zoomBouncing_ = false;
            if (done) {
                done();
            }
        }
    });
}

void ScrollView::stopZoomAnimation()
{
    if (zoomAnimation_) {
        zoomAnimation_->invalidate();
        zoomAnimation_.reset();
    }
}

void ScrollView::handlePinch(PinchGestureRecognizer& pinch)
{
    auto view = zoomingView();
    if (!view) {
        return;
    }
    // The location counts from the content's origin; taking the offset away gives the distance
    // from the visible corner that applyZoom() expects.
    const Point at = pinch.locationInView(this);
    const Point anchor{at.x - contentOffset().x, at.y - contentOffset().y};
    switch (pinch.state()) {
    case GestureRecognizerState::Began:
        stopAnimation();
        stopZoomAnimation();
        zooming_ = true;
        pinchStartScale_ = zoomScale_;
        if (auto d = delegate()) {
            d->scrollViewWillBeginZooming(*this, view.get());
        }
        break;
    case GestureRecognizerState::Changed: {
        // The pinch's factor is applied to the zoom at the start of the gesture, not to the
        // present one, which already contains it.
        double scale = pinchStartScale_ * pinch.scale();
        const double low = minimumZoomScale_, high = std::max(minimumZoomScale_, maximumZoomScale_);
        // Past a limit the zoom follows the fingers at half the rate, on a logarithmic scale.
        if (bouncesZoom_ && scale > high) {
            // With a limit of 4, fingers asking for 16 get 4 * sqrt(4) = 8. Below a minimum of 1,
            // asking for 0.25 gives 0.5 in the same way.
            scale = high * std::pow(scale / high, kRubberBand);
        } else if (bouncesZoom_ && scale < low) {
            scale = low * std::pow(scale / low, kRubberBand);
        } else {
            scale = clampedZoom(scale);
        }
        // Bouncing, the point under the fingers stays there even past the content's edge until they lift.
        applyZoom(scale, anchor, bouncesZoom_);
        break;
    }
    case GestureRecognizerState::Ended:
    case GestureRecognizerState::Cancelled: {
        zooming_ = false;
        const double settled = clampedZoom(zoomScale_);
        auto done = [this, view] {
            if (auto d = delegate()) {
                d->scrollViewDidEndZooming(*this, view.get(), zoomScale_);
            }
        };
        // Within the limits only the offset can be out of place, left there by the free zoom, and
        // it alone is animated back. The delegate is told at once that the zoom has ended.
        if (settled == zoomScale_) {
            const Point offset = contentOffset();
            if (clamped(offset) != offset) {
                setContentOffset(clamped(offset), true);
            }
            done();
            break;
        }
        // Back to the limit about the same point.
        zoomBouncing_ = true;
        const Rect frame = view->frame();
        const Point local{(contentOffset().x + anchor.x - frame.minX()) / zoomScale_,
                          (contentOffset().y + anchor.y - frame.minY()) / zoomScale_};
        animateZoom(settled, {local.x * settled - anchor.x, local.y * settled - anchor.y}, done);
        break;
    }
    default:
        break;
    }
}

} // namespace ui
