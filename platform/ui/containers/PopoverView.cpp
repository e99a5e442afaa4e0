/*
 * Lays a transparent view over the whole host and places in it a bubble with the content and a
 * rotated square as its tip. Both ways of showing end in showAtPoint(), which takes over the
 * content, covers the host and then calls place() to choose the side and the position. A touch
 * that ends outside the bubble leads to dismiss(), which tells the delegate before and after the
 * view leaves the host.
 */
#include "platform/ui/containers/PopoverView.h"

#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/kernel/Touch.h"

#include <algorithm>

namespace ui {

namespace {

// Smallest gap kept between the bubble and the left and right sides of the host.
constexpr double kMargin = 4;

} // namespace

std::shared_ptr<PopoverView> PopoverView::create()
{
    auto made = make<PopoverView>();
    made->setBackgroundColor(Color{0, 0, 0, 0});
    made->bubble_ = View::create();
    made->bubble_->setClipsToBounds(true);
    made->bubble_->layer()->setCornerRadius(6);
    made->tipView_ = View::create();
    // The tip goes in before the bubble, so the bubble covers the inner half of the square.
    made->addSubview(made->tipView_);
    made->addSubview(made->bubble_);
    made->setTipColor(made->tipColor_);
    return made;
}

void PopoverView::setTipColor(Color color)
{
    tipColor_ = color;
    // The subviews exist only once create() has made them, hence the checks.
    if (tipView_)
        tipView_->setBackgroundColor(color);
    if (bubble_)
        bubble_->setBackgroundColor(color);
}

void PopoverView::showAtPoint(Point point, const std::shared_ptr<View>& inView,
                              const std::shared_ptr<View>& withContentView)
{
    if (!inView)
        return;
    if (content_ && content_ != withContentView)
        content_->removeFromSuperview();
    content_ = withContentView;
    if (content_)
        bubble_->addSubview(content_);
    tip_ = point;
    // The frame must be set before place(), which reads the bounds as the host's size.
    setFrame(inView->bounds());
    inView->addSubview(std::static_pointer_cast<View>(shared_from_this()));
    // Undoes the fade of an earlier animated dismissal.
    setAlpha(1);
    visible_ = true;
    place();
}

void PopoverView::showPointingAtBarButtonItem(const std::shared_ptr<BarButtonItem>& item,
                                              const std::shared_ptr<View>& inView,
                                              const std::shared_ptr<View>& withContentView)
{
    if (!inView)
        return;
    std::shared_ptr<View> anchor = item ? (item->customView() ? item->customView() : item->view()) : nullptr;
    Point point{inView->bounds().width() / 2, 0};
    // An anchor in no window has no usable position, so the top centre stays. Otherwise the tip
    // goes to the middle of its lower edge: a frame from x 100 to 140 ending at y 44 gives (120,
    // 44).
    if (anchor && anchor->window()) {
        const Rect frame = anchor->convertRectToView(anchor->bounds(), inView.get());
        point = {(frame.minX() + frame.maxX()) / 2, frame.maxY()};
    }
    showAtPoint(point, inView, withContentView);
}

void PopoverView::place()
{
    const Size size = content_ ? content_->frame().size : Size{};
    const Rect host = bounds();
    const double tipHeight = tipStyle_ == PopoverViewTip::Pointing ? kTipHeight : 0;
    // Below if it fits, or if the point is in the upper half anyway. In a host 480 high with
    // content 200 high, y 260 ends at 470 and stays below; y 300 would end at 510, so the bubble
    // goes above, at 300 - 10 - 200 = 90.
    below_ = tip_.y + tipHeight + size.height <= host.height() || tip_.y < host.height() / 2;
    // Centred on the tip, then kept inside the margins: host 320, content 200 and tip at 300 give
    // 200, limited to 116. The inner max keeps the upper limit from falling under the lower one,
    // which std::clamp does not allow; content that is too wide starts at the margin.
    double x = std::clamp(tip_.x - size.width / 2, kMargin, std::max(kMargin, host.width() - size.width - kMargin));
    const double y = below_ ? tip_.y + tipHeight : tip_.y - tipHeight - size.height;
    bubble_->setFrame({x, y, size.width, size.height});
    if (content_)
        content_->setFrame({0, 0, size.width, size.height});
    // The tip: a small square turned a quarter, half under the bubble's edge.
    const double side = kTipHeight * 1.4;
    // The square is centred on the bubble's edge, kTipHeight from the point. Its side is 14, so at
    // 45 degrees its corner reaches about 9.9 outwards, almost to the point.
    tipView_->setFrame(
        {tip_.x - side / 2, below_ ? tip_.y + kTipHeight - side / 2 : tip_.y - kTipHeight - side / 2, side, side});
    tipView_->setTransform(AffineTransform::rotation(0.785398163397448));
    tipView_->setHidden(tipStyle_ == PopoverViewTip::None);
}

void PopoverView::setTip(PopoverViewTip tip)
{
    tipStyle_ = tip;
    if (visible_)
        place();
}

Rect PopoverView::bubbleFrame() const
{
    return bubble_->frame();
}

void PopoverView::dismiss(bool animated)
{
    if (!visible_)
        return;
    // Cleared before the delegate is told, so a dismiss() from inside its callback does nothing.
    visible_ = false;
    // The strong reference, copied into the blocks, keeps the view alive through the fade and past
    // its removal from the host.
    auto self = std::static_pointer_cast<PopoverView>(shared_from_this());
    if (auto told = delegate())
        told->popoverViewWillDismiss(*self);
    auto finish = [self](bool) {
        self->removeFromSuperview();
        if (auto told = self->delegate())
            told->popoverViewDidDismiss(*self);
    };
    if (animated)
        View::animateWithDuration(
            kDismissDuration, [self] { self->setAlpha(0); }, finish);
    else
        finish(true);
}

void PopoverView::touchesEnded(const TouchSet& touches, Event*)
{
    // A touch in the bubble that its content left to its superviews is not an outside tap.
    const Rect bubble = bubbleFrame();
    // One touch inside is enough to keep the popover, even if others ended outside. The bubble is
    // a direct subview, so its frame and these locations share coordinates.
    for (const auto& touch : touches) {
        const Point at = touch->locationInView(this);
        if (at.x >= bubble.minX() && at.x < bubble.maxX() && at.y >= bubble.minY() && at.y < bubble.maxY())
            return;
    }
    dismiss(true);
}

} // namespace ui
