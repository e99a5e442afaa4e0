/*
 * Turns the scroll view's content offset into a spinner's alpha and, past kHeight, into a refresh.
 * While a refresh runs, the control makes room for itself by adding kHeight to the list's top
 * inset. roomOpen_ records that addition, so it is made once and taken back once, and the pull is
 * still measured from the list's own top. The offset is watched only while the superview is a
 * scroll view.
 */
#include "platform/ui/lists/RefreshControl.h"

#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/lists/ScrollView.h"

#include <algorithm>

namespace ui {

std::shared_ptr<RefreshControl> RefreshControl::create()
{
    // The spinner must exist before the frame is set, since layoutSubviews() uses it unchecked.
    auto control = make<RefreshControl>();
    control->spinner_ = ActivityIndicatorView::create(ActivityIndicatorViewStyle::Gray);
    control->spinner_->setHidesWhenStopped(false);
    control->spinner_->setAlpha(0);
    control->addSubview(control->spinner_);
    control->setFrame({0, -kHeight, 320, kHeight});
    return control;
}

RefreshControl::~RefreshControl() = default;

ScrollView* RefreshControl::scroll() const
{
    return dynamic_cast<ScrollView*>(superview());
}

void RefreshControl::setTintColor(std::optional<Color> color)
{
    tint_ = color;
    spinner_->setColor(color);
}

void RefreshControl::willMoveToSuperview(View*)
{
    // Dropped before the move, so that notices from the old list stop before the new superview is
    // looked up.
    offsetObserver_.disconnect();
}

void RefreshControl::didMoveToSuperview()
{
    auto* s = scroll();
    if (!s) {
        return;
    }
    offsetObserver_ = s->addObserver("contentOffset", [this](const std::string&, ns::Object&) { offsetChanged(); });
    setNeedsLayout();
    layoutIfNeeded();
}

void RefreshControl::layoutSubviews()
{
    Control::layoutSubviews();
    if (auto* s = scroll()) {
        // Just above the content's top, as wide as the list.
        const Rect f(0, -kHeight, s->bounds().width(), kHeight);
        if (f != frame()) {
            setFrame(f);
        }
    }
    const double side = ActivityIndicatorView::sizeForStyle(ActivityIndicatorViewStyle::Gray);
    spinner_->setFrame({(bounds().width() - side) / 2, (kHeight - side) / 2, side, side});
}

void RefreshControl::offsetChanged()
{
    auto* s = scroll();
    if (!s) {
        return;
    }
    // The rest position leaves out the added room. With an inset of 64 and no room, restTop is
    // -64, and an offset of -94 gives a pull of 30 and an alpha of 0.5. With the room open the
    // inset is 124 and restTop is still -64.
    const double restTop = -(s->contentInset().top - (roomOpen_ ? kHeight : 0));
    const double pulled = restTop - s->contentOffset().y;
    if (!refreshing_) {
        spinner_->setAlpha(std::clamp(pulled / kHeight, 0.0, 1.0));
    }
    if (!refreshing_ && s->isDragging() && pulled > kHeight) {
        // Set before the actions are sent, so offset notices that follow can't send them again,
        // and a handler that calls endRefreshing() finds a refresh to end.
        refreshing_ = true;
        spinner_->setAlpha(1);
        spinner_->startAnimating();
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

void RefreshControl::openRoom(ScrollView& s)
{
    if (roomOpen_) {
        return;
    }
    roomOpen_ = true;
    EdgeInsets inset = s.contentInset();
    inset.top += kHeight;
    s.setContentInset(inset);
}

void RefreshControl::scrollViewWillEndDragging(ScrollView& s)
{
    if (refreshing_) {
        openRoom(s);
    }
}

void RefreshControl::beginRefreshing()
{
    if (refreshing_) {
        return;
    }
    refreshing_ = true;
    spinner_->setAlpha(1);
    spinner_->startAnimating();
    if (auto* s = scroll()) {
        // Taken before openRoom() changes the inset. With an inset of 64, top is -64 and the list
        // moves to -124. A list scrolled further down keeps its place.
        const double top = -s->contentInset().top;
        openRoom(*s);
        // A list resting at its top shows the control again.
        if (s->contentOffset().y <= top + 0.5 && !s->isDragging()) {
            // Unanimated, which also stops an end's scroll back under way.
            s->setContentOffset({s->contentOffset().x, top - kHeight}, false);
        }
    }
}

void RefreshControl::endRefreshing()
{
    if (!refreshing_) {
        return;
    }
    refreshing_ = false;
    spinner_->stopAnimating();
    spinner_->setAlpha(0);
    auto* s = scroll();
    if (!s || !roomOpen_) {
        return;
    }
    // A refresh ended before the finger lifts never opened the room, so it has returned by now and
    // the inset isn't reduced by mistake.
    roomOpen_ = false;
    EdgeInsets inset = s->contentInset();
    inset.top -= kHeight;
    s->setContentInset(inset);
    if (!s->isDragging() && s->contentOffset().y < -inset.top) {
        s->setContentOffset({s->contentOffset().x, -inset.top}, true);
    }
}

} // namespace ui
