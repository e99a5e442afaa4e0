#pragma once

#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/kernel/View.h"

#include <functional>
#include <memory>

namespace ui {

class ScrollView;

constexpr double ScrollViewDecelerationRateNormal = 0.998;
constexpr double ScrollViewDecelerationRateFast = 0.99;

enum class ScrollViewIndicatorStyle { Default = 0, Black = 1, White = 2 };

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // The velocity in points per millisecond; the delegate may move the target.
    virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/, Point* /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*decelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    // The view that zooms; none keeps the scroll view from zooming.
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView&, View* /*view*/) {}
    virtual void scrollViewDidZoom(ScrollView&) {}
    virtual void scrollViewDidEndZooming(ScrollView&, View* /*view*/, double /*scale*/) {}
};

// A view whose bounds' origin is the content offset. Dragging moves it with the finger (past an edge at half
// the rate, springing back on release); a release decelerates at the rate to a target the delegate may move,
// in steps at 60 Hz on the run loop's clock; paging stops on whole pages, at most one away. The desktop
// wheel scrolls it as a drag of its own. The offset and size are key-value observable.
// With a view for zooming from the delegate and room between the zoom limits, a two-finger pinch (the desktop's
// Ctrl with the wheel) scales that view about the fingers' middle; the content size follows the zoomed view,
// whose top left stays at the content's origin.
class ScrollView : public View {
public:
    static std::shared_ptr<ScrollView> create(const Rect& frame = {});
    ~ScrollView() override;
    const char* className() const override { return "ScrollView"; }

    Point contentOffset() const { return bounds().origin; }
    // Every move of the offset, the scroll view's own included, passes here: a subclass may refuse one.
    virtual void setContentOffset(Point offset);
    // Animated: steps over 0.3 s with did-scroll, then did-end-scrolling-animation.
    virtual void setContentOffset(Point offset, bool animated);
    // Scrolls the least that shows `rect` (content coordinates), within the content's extent; nothing when it
    // is already shown.
    void scrollRectToVisible(const Rect& rect, bool animated);
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    EdgeInsets contentInset() const { return contentInset_; }
    virtual void setContentInset(EdgeInsets inset);
    // The indicators run inside the bounds less these (a tab bar over the bottom keeps them clear of it).
    EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(EdgeInsets insets);

    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    // Whether a tap on the status bar scrolls this view to its top; the desktop has no status bar, so it is a
    // flag that views keep for the one on screen.
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool paging) { pagingEnabled_ = paging; }
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate) { decelerationRate_ = rate; }
    ScrollViewIndicatorStyle indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(ScrollViewIndicatorStyle style);
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }

    // Zooming. Limits default to 1; the current zoom is kept between them, except while a pinch bounces past
    // them when zoom bouncing is on, springing back as the fingers lift.
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double scale);
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double scale);
    double zoomScale() const { return zoomScale_; }
    // About the middle of the bounds. Animated: steps over 0.3 s at 60 Hz with will-begin, did-zoom on each step
    // and did-end.
    void setZoomScale(double scale) { setZoomScale(scale, false); }
    void setZoomScale(double scale, bool animated);
    // Zooms so that the rectangle of the zooming view's own coordinates fills the bounds as far as the limits
    // allow, centred.
    void zoomToRect(const Rect& rect, bool animated);
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool bounces) { bouncesZoom_ = bounces; }
    bool isZooming() const { return zooming_; }
    bool isZoomBouncing() const { return zoomBouncing_; }
    std::shared_ptr<PinchGestureRecognizer> pinchGestureRecognizer() const { return pinch_; }

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const { return pan_; }

    // Content touches: with the delay a touch reaches the content only after 0.15 s without movement, or at
    // once when it ends, so a drag that starts first gives the content nothing. A drag that starts later
    // cancels what the content has, where it may cancel and touchesShouldCancelInContentView() agrees.
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool delays);
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool cancels) { canCancelContentTouches_ = cancels; }
    // Asked before the content hears a touch; NO keeps the touch from it.
    virtual bool touchesShouldBegin(const TouchSet& touches, Event* event, View& contentView);
    // NO for controls, YES for other views.
    virtual bool touchesShouldCancelInContentView(View& view);

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // The offsets the content allows, insets included.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    // Where a release with this velocity (points per millisecond, in the offset's direction) comes to rest
    // before the delegate is asked: the rate's natural target clamped to the content, or the page.
    Point naturalTargetContentOffset(Point velocity) const;

    // The desktop wheel, in points: whether the content can move that way at all.
    bool canScrollBy(Point delta) const;
    // The bars that show while the content moves and fade 0.5 s after it stops.
    std::shared_ptr<View> verticalScrollIndicator() const { return vertical_; }
    std::shared_ptr<View> horizontalScrollIndicator() const { return horizontal_; }
    void layoutSubviews() override;
    // One notch (or a precise wheel's fraction) of a burst: the first begins a drag, each moves the offset,
    // and 0.15 s without one ends the drag with velocity zero.
    void scrollByWheel(Point delta);

protected:
    friend class View;
    ScrollView() = default;
    void setUp();
    // A move of the offset by the scroll view itself: told to the subclass (lists lay out here).
    virtual void contentOffsetDidChange() {}
    // Where a drag that ends with this velocity comes to rest before the delegate is asked (lists ask their
    // layout here).
    virtual Point adjustedTargetContentOffset(Point proposed, Point /*velocity*/) { return proposed; }

private:
    class ContentTouchDelay;
    class PanGate;
    friend class PanGate;
    bool mayBeginDragging(const GestureRecognizer& pan);
    void handlePan(PanGestureRecognizer& pan);
    void endDrag(Point velocity);
    // Steps from the offset to `target` at 60 Hz over `seconds` with the curve; `done` after the last step.
    void animateTo(Point target, double seconds, std::function<double(double)> curve, std::function<void()> done);
    void stopAnimation();
    double decelerationSeconds(Point from, Point to) const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    Point clamped(Point offset) const;
    // Where a wheel's move by `delta` puts the offset: clamped to the content, on the screen's pixels.
    Point wheelTarget(Point delta) const;
    void placeIndicators();
    void showIndicators();
    std::shared_ptr<View> zoomingView() const;
    bool mayBeginZooming() const;
    void handlePinch(PinchGestureRecognizer& pinch);
    // Scales the zooming view to `scale` keeping the content under `anchor` (a point of the bounds) in place,
    // the offset kept within the content unless `free`, and tells the delegate.
    void applyZoom(double scale, Point anchor, bool free);
    void animateZoom(double scale, Point offset, std::function<void()> done);
    void stopZoomAnimation();
    double clampedZoom(double scale) const;

    Size contentSize_;
    EdgeInsets contentInset_;
    EdgeInsets indicatorInsets_;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool scrollEnabled_ = true;
    bool scrollsToTop_ = true;
    bool pagingEnabled_ = false;
    double decelerationRate_ = ScrollViewDecelerationRateNormal;
    ScrollViewIndicatorStyle indicatorStyle_ = ScrollViewIndicatorStyle::Default;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool wheelBurst_ = false;
    bool delaysContentTouches_ = true;
    bool canCancelContentTouches_ = true;
    std::shared_ptr<GestureRecognizer> contentTouchDelay_;
    std::shared_ptr<GestureRecognizerDelegate> panGate_;
    Point dragStart_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
    double minimumZoomScale_ = 1;
    double maximumZoomScale_ = 1;
    double zoomScale_ = 1;
    double pinchStartScale_ = 1;
    bool bouncesZoom_ = true;
    bool zooming_ = false;
    bool zoomBouncing_ = false;
    std::shared_ptr<ns::Timer> zoomAnimation_;
    std::shared_ptr<ns::Timer> animation_;
    std::shared_ptr<ns::Timer> wheelEnd_;
    std::shared_ptr<ns::Timer> indicatorFade_;
    std::shared_ptr<View> vertical_;
    std::shared_ptr<View> horizontal_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
};

} // namespace ui
