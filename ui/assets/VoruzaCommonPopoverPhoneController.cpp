/*
 * Shows a content controller's view as a popover built from plain views and placed by hand.
 * Presenting stores the anchor and direction, lays a fresh button that catches taps, then lets
 * placementFor work out the geometry from which addPopover builds the view. popoverFrame_ holds
 * the wanted content frame, and placementFor starts from it, not from the frames on screen, so a
 * popover squeezed once can grow back. addPopover and removePopover switch visible_ together with
 * popoverView_ and tell nobody; presenting, dismissing and swapping content compare visible_
 * before and after and send the content its appearance calls.
 */
#include "ui/assets/VoruzaCommonPopoverPhoneController.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSlideSeconds = 0.3;
constexpr double kFadeSeconds = 0.3;
constexpr double kAppearanceSeconds = 0.2;

// Unknown is the value that asks for the sheet without an arrow. It decides which view is built,
// whether it slides or fades, and how a new frame is applied while shown.
bool isArrowless(unsigned long direction)
{
    return direction == ui::PopoverArrowDirectionUnknown;
}

// Whole points in single precision, halves away from zero.
double whole(double value)
{
    // The cast to float comes before the rounding: 10.4999999999 becomes 10.5 and gives 11, where
    // rounding the double would give 10.
    return double(std::round(float(value)));
}

// A class without a make function counts as none given. Everything stored in backgroundViewClass_
// through the setter passes here, so addPopover can call make without a test.
PopoverBackgroundViewClass orDefault(PopoverBackgroundViewClass viewClass)
{
    return viewClass.make ? std::move(viewClass) : VoruzaCommonPopoverDefaultBackgroundView::viewClass();
}

// Sends the begin and end calls as a pair. The completion holds the content strongly, so a
// controller that has just been swapped out still gets its end call.
void tellAppearance(const std::shared_ptr<ui::ViewController>& content, bool appearing, bool animated)
{
    if (!content)
        return;
    content->beginAppearanceTransition(appearing, animated);
    // Animations are final at once; the appearance ends when they would have.
    ui::View::animateWithDuration(
        animated ? kAppearanceSeconds : 0, [] {}, [content](bool) { content->endAppearanceTransition(); });
}

} // namespace

// The invisible button under the popover: a tap on it is a tap outside. Touches over a passthrough view go on
// to the views below.
class VoruzaCommonPopoverPhoneController::CatchAll : public ui::Button {
public:
    // The button refers back weakly because the popover owns the button; a strong pointer here
    // would make a cycle and the popover's destructor would not run.
    static std::shared_ptr<CatchAll> create(std::weak_ptr<VoruzaCommonPopoverPhoneController> popover)
    {
        auto button = make<CatchAll>();
        button->popover_ = std::move(popover);
        return button;
    }
    const char* className() const override { return "VoruzaCommonPopoverCatchAll"; }
    std::shared_ptr<ui::View> hitTest(ui::Point point, ui::Event* event) override
    {
        // The passthrough list is read from the popover at each touch, so a list set while the
        // popover is shown works at once. Views that are gone or in no window are skipped, and the
        // point is converted into each view's own coordinates before the test. Returning null
        // makes the button transparent for that touch.
        if (auto popover = popover_.lock()) {
            for (const auto& weak : popover->passthroughViews_) {
                auto pass = weak.lock();
                if (pass && pass->window() && pass->pointInside(pass->convertPointFromView(point, this), event))
                    return nullptr;
            }
        }
        return ui::Button::hitTest(point, event);
    }

protected:
    friend class ui::View;
    CatchAll() = default;

private:
    std::weak_ptr<VoruzaCommonPopoverPhoneController> popover_;
};

std::shared_ptr<VoruzaCommonPopoverPhoneController>
VoruzaCommonPopoverPhoneController::initWithContentViewController(std::shared_ptr<ui::ViewController> content)
{
    // The object must be owned by a shared pointer before the observer is added, since both the
    // weak pointer here and shared_from_this in later methods depend on it.
    auto popover = std::make_shared<VoruzaCommonPopoverPhoneController>();
    popover->takeContent(std::move(content));
    // An empty class installs the default background and, with it, the arrow size that
    // placementFor needs before the first presentation.
    popover->setPopoverBackgroundViewClass({});
    popover->backgroundColor_ = ui::Color{1, 1, 1, 1};
    std::weak_ptr<VoruzaCommonPopoverPhoneController> weak = popover;
    // The observer captures a weak pointer, so being registered does not keep the popover alive; a
    // notification after its end finds nothing to lock.
    popover->orientationObserver_ = ns::NotificationCenter::defaultCenter().addObserver(
        ns::DeviceOrientationDidChangeNotification, nullptr, [weak](const ns::Notification&) {
            if (auto self = weak.lock())
                self->reposition();
        });
    return popover;
}

// The superview holds these views too, so dropping the members alone would leave them on screen.
// The content gets no appearance calls on this path.
VoruzaCommonPopoverPhoneController::~VoruzaCommonPopoverPhoneController()
{
    if (popoverView_)
        popoverView_->removeFromSuperview();
    if (catchAll_)
        catchAll_->removeFromSuperview();
}

// Takes the view's present frame, origin included, as the wanted popover frame, so size the view
// before handing its controller over. Without content the frame is empty and addPopover will
// refuse to show anything.
void VoruzaCommonPopoverPhoneController::takeContent(std::shared_ptr<ui::ViewController> content)
{
    content_ = std::move(content);
    contentView_ = content_ ? content_->view() : nullptr;
    const ui::Rect frame = contentView_ ? contentView_->frame() : ui::Rect{};
    contentSize_ = frame.size;
    popoverFrame_ = frame;
}

std::shared_ptr<ui::View> VoruzaCommonPopoverPhoneController::catchAll() const
{
    return catchAll_;
}

std::shared_ptr<ui::View> VoruzaCommonPopoverPhoneController::topView() const
{
    if (auto top = VoruzaUXCommon::topmostViewController())
        return top->view();
    // A window without a root controller: the top of the window that holds the anchor, or that window itself.
    auto anchor = inView_.lock();
    auto* window = anchor ? anchor->window() : nullptr;
    // No anchor, or an anchor outside a window, leaves nothing to lay the popover in; the callers
    // then return without showing it.
    if (!window)
        return nullptr;
    if (auto top = twk::topMostViewControllerFrom(window->rootViewController()))
        return top->view();
    return std::static_pointer_cast<ui::View>(window->shared_from_this());
}

ui::Rect VoruzaCommonPopoverPhoneController::anchorInTopView(const ui::View& top) const
{
    auto anchor = inView_.lock();
    // An empty rectangle does for a sheet, whose placement does not read the anchor, so a sheet
    // can be presented without a view to point at.
    if (!anchor)
        return {};
    return anchor->convertRectToView(fromRect_, &top);
}

// Works out the geometry without changing the popover, so it can be asked again after a rotation.
// The steps build on each other: choose the side, size and place the frame, round it, push it
// inside the margins, then take the arrow's strip off to get the content's frame.
VoruzaCommonPopoverPhoneController::Placement
VoruzaCommonPopoverPhoneController::placementFor(const ui::Rect& R, const ui::Rect& topBounds) const
{
    const double A = arrowSize_;
    const ui::Rect& F = popoverFrame_;
    const double W = topBounds.width(), H = topBounds.height();
    Placement p;
    p.direction = arrowDirection_;
    p.arrowOffset = arrowOffset_;
    // Wide content goes above or below the anchor, square or tall content beside it. Content of
    // 200 by 100 with the anchor's top at 300 leaves 200 above it, so the arrow points down; with
    // the top at 80 it would leave -20, so the popover goes below and the arrow points up.
    if (p.direction == ui::PopoverArrowDirectionAny) {
        if (F.width() > F.height())
            p.direction = R.minY() - F.height() > 0 ? ui::PopoverArrowDirectionDown : ui::PopoverArrowDirectionUp;
        else
            p.direction = R.maxX() + F.width() > W ? ui::PopoverArrowDirectionRight : ui::PopoverArrowDirectionLeft;
    }
    double x = F.minX(), y = F.minY(), w = F.width(), h = F.height();
    switch (p.direction) {
    case ui::PopoverArrowDirectionUnknown:
        w = std::min(F.width(), W);
        h = std::min(F.height(), H);
        break;
    case ui::PopoverArrowDirectionUp:
        w = std::min(F.width(), W);
        // The height is cut to the room under the anchor. With an arrow of 20, an anchor ending at
        // 340 and a view 480 high, content 200 high wants 220 but gets 150: the popover runs from
        // 330 to 480 and the content keeps 130.
        h = std::min(A + F.height(), H - R.maxY() + A / 2);
        x = (R.minX() + R.width() / 2) - w / 2;
        y = R.maxY() - A / 2;
        break;
    case ui::PopoverArrowDirectionDown:
        w = std::min(F.width(), W);
        // The frame includes the arrow and reaches half an arrow into the anchor. For an arrow of
        // 20, content 100 high and an anchor starting at 300, the height is 120 and y is 190, so
        // the popover ends at 310.
        h = std::min(A + F.height(), R.minY() + A / 2);
        x = (R.minX() + R.width() / 2) - w / 2;
        y = R.minY() - h + A / 2;
        break;
    case ui::PopoverArrowDirectionLeft:
        // The same sums as for up and down with the axes exchanged: here the arrow's strip adds to
        // the width, and the height is held to that of the top view.
        w = std::min(A + F.width(), W - R.maxX() + A / 2);
        h = std::min(F.height(), H);
        x = R.maxX() - A / 2;
        y = (R.minY() + R.height() / 2) - h / 2;
        break;
    case ui::PopoverArrowDirectionRight:
        w = std::min(A + F.width(), R.minX() + A / 2);
        h = std::min(F.height(), H);
        x = R.minX() - w + A / 2;
        y = (R.minY() + R.height() / 2) - h / 2;
        break;
    default:
        break;
    }
    // Rounded before the margins are applied, so that the arrow offset below is measured from the
    // frame that will really be moved.
    x = whole(x);
    y = whole(y);
    w = whole(w);
    h = whole(h);

    // Into the margins along the arrow's side only; the arrow moves the other way to keep pointing at the anchor.
    const ui::EdgeInsets& m = layoutMargins_;
    // In a view 320 wide with margins of 10, a popover 200 wide at x 200 ends at 400, which is 90
    // past the limit of 310. It moves to x 110 with its middle at 210, and the offset of 90 keeps
    // the arrow at 300. Past the left margin the value is negative.
    const double dx = x + w > W - m.right ? x + w - (W - m.right) : x < m.left ? x - m.left : 0;
    const double dy = y + h > H - m.bottom ? y + h - (H - m.bottom) : y < m.top ? y - m.top : 0;
    switch (p.direction) {
    case ui::PopoverArrowDirectionUp:
    case ui::PopoverArrowDirectionDown:
        x -= dx;
        p.arrowOffset = dx;
        // The content's frame is relative to the view that hosts it, hence the zero origin. The
        // strip added for the arrow is taken off again: 120 with an arrow of 20 leaves 100.
        p.contentFrame = {0, 0, w, h - A};
        break;
    case ui::PopoverArrowDirectionLeft:
    case ui::PopoverArrowDirectionRight:
        y -= dy;
        p.arrowOffset = dy;
        p.contentFrame = {0, 0, w - A, h};
        break;
    default:
        p.contentFrame = {0, 0, w, h};
        break;
    }
    p.frame = {x, y, w, h};
    return p;
}

// Each presentation starts with a new clear button, so the dimming a sheet gave the last one does
// not carry over to an anchored popover. Call it before addPopover, which puts the popover above
// this button.
void VoruzaCommonPopoverPhoneController::layCatchAll()
{
    if (catchAll_)
        catchAll_->removeFromSuperview();
    catchAll_.reset();
    auto top = topView();
    if (!top)
        return;
    auto button = CatchAll::create(weak_from_this());
    button->setFrame(top->bounds());
    button->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    button->setBackgroundColor(VoruzaCommonColorWithHexString::colorWithHexString("ff0000", 0));
    button->addAction(ui::ControlEventTouchUpInside, shared_from_this(),
                      &VoruzaCommonPopoverPhoneController::dismissByUser);
    top->addSubview(button);
    catchAll_ = button;
}

// Does nothing when a popover is already up, when there is no content or when no view can hold it.
// It reports none of this, so callers look at visible_ afterwards.
void VoruzaCommonPopoverPhoneController::addPopover(bool animated)
{
    if (popoverView_ || !contentView_)
        return;
    auto top = topView();
    if (!top)
        return;
    const Placement p = placementFor(anchorInTopView(*top), top->bounds());
    // A sheet has no arrow to shift, so the last anchored offset is left as it was.
    arrowOffset_ = isArrowless(p.direction) ? arrowOffset_ : p.arrowOffset;
    contentView_->setFrame(p.contentFrame);
    if (isArrowless(p.direction)) {
        if (catchAll_)
            catchAll_->setBackgroundColor(VoruzaCommonColorWithHexString::colorWithHexString("000000", 0.2));
        popoverView_ = ui::View::create(p.frame);
        popoverView_->setBackgroundColor(backgroundColor_);
        popoverView_->addSubview(contentView_);
    } else {
        popoverView_ = backgroundViewClass_.make();
        popoverView_->setFrame(p.frame);
        if (auto* background = dynamic_cast<ui::PopoverBackgroundView*>(popoverView_.get())) {
            // Frame, direction and offset are set before the layout below, because the
            // background's subviews are then compared with the content size computed for this
            // placement.
            background->setArrowDirection(static_cast<ui::PopoverArrowDirection>(p.direction));
            background->setArrowOffset(arrowOffset_);
        }
        if (auto* colored = dynamic_cast<VoruzaCommonPopoverBackgroundViewProtocol*>(popoverView_.get()))
            colored->setBodyColor(backgroundColor_);
        popoverView_->layoutIfNeeded();
        const auto& subviews = popoverView_->subviews();
        std::shared_ptr<ui::View> host;
        for (const auto& subview : subviews) {
            // The background class does not say which subview is meant for the content, so the
            // first one of exactly the content's size is taken. Failing that it is the second
            // subview, then a lone one, then the background itself.
            if (subview->frame().size == p.contentFrame.size) {
                host = subview;
                break;
            }
        }
        if (!host)
            host = subviews.size() >= 2 ? subviews[1] : subviews.size() == 1 ? subviews[0] : popoverView_;
        host->addSubview(contentView_);
        popoverView_->setNeedsLayout();
    }
    // The button may sit in another view if the top-most one changed since it was laid, as can
    // happen when content is swapped while shown. There is then no sibling to insert above, and
    // the popover goes on top.
    if (catchAll_ && catchAll_->superview() == top.get())
        top->insertSubviewAbove(popoverView_, catchAll_.get());
    else
        top->addSubview(popoverView_);
    // Later steps must work in the view the popover was really put in, which topView might no
    // longer return.
    shownIn_ = top;
    if (animated && isArrowless(p.direction)) {
        ui::Rect start = p.frame;
        // The sheet starts just under the bottom edge: in a view 480 high it slides from y 480 up
        // to its place.
        start.origin.y = top->bounds().height();
        popoverView_->setFrame(start);
        auto view = popoverView_;
        ui::View::animateWithDuration(kSlideSeconds, [view, end = p.frame] { view->setFrame(end); });
    }
    visible_ = true;
}

void VoruzaCommonPopoverPhoneController::removePopover(bool animated)
{
    if (!popoverView_)
        return;
    // The members are cleared before the animation starts, so a new popover can be added while the
    // old view is still leaving, and a second call returns early.
    auto view = std::move(popoverView_);
    popoverView_.reset();
    visible_ = false;
    if (!animated) {
        view->removeFromSuperview();
        return;
    }
    // The animation, in the view's own layer, holds this end: a strong view here would keep it, and the content in
    // it, for ever once its window closed mid-way.
    std::weak_ptr<ui::View> leaving = view;
    auto done = [leaving](bool) {
        if (auto gone = leaving.lock())
            gone->removeFromSuperview();
    };
    if (isArrowless(arrowDirection_)) {
        auto top = shownIn_.lock();
        ui::Rect end = view->frame();
        // If the view it was shown in is gone, the sheet moves down by its own height: from y 300
        // with a height of 100 it goes to 400.
        end.origin.y = top ? top->bounds().height() : end.maxY();
        ui::View::animateWithDuration(
            kSlideSeconds, [view, end] { view->setFrame(end); }, done);
    } else {
        ui::View::animateWithDuration(
            kFadeSeconds, [view] { view->setAlpha(0); }, done);
    }
}

void VoruzaCommonPopoverPhoneController::presentPopoverFromRect(const ui::Rect& rect,
                                                                const std::shared_ptr<ui::View>& inView,
                                                                unsigned long permittedArrowDirections, bool animated)
{
    const bool wasShown = visible_;
    fromRect_ = rect;
    inView_ = inView;
    arrowDirection_ = permittedArrowDirections;
    // Presented again while shown: moved to the new anchor, over one new catch-all.
    removePopover(false);
    layCatchAll();
    addPopover(animated && isArrowless(permittedArrowDirections));
    if (visible_ && !wasShown)
        tellAppearance(content_, true, animated);
}

void VoruzaCommonPopoverPhoneController::presentPopoverFromBarButtonItem(const std::shared_ptr<ui::BarButtonItem>& item,
                                                                         unsigned long permittedArrowDirections,
                                                                         bool animated)
{
    auto view = item ? item->view() : nullptr;
    if (!view) {
        arrowDirection_ = permittedArrowDirections;
        return;
    }
    presentPopoverFromRect(view->bounds(), view, permittedArrowDirections, animated);
}

void VoruzaCommonPopoverPhoneController::dismissPopoverAnimated(bool animated)
{
    // Read before removePopover clears the flag. Dismissing a hidden popover therefore sends the
    // content nothing.
    const bool wasShown = visible_;
    removePopover(animated);
    if (catchAll_)
        catchAll_->removeFromSuperview();
    catchAll_.reset();
    if (wasShown)
        tellAppearance(content_, false, animated);
}

void VoruzaCommonPopoverPhoneController::dismissByUser()
{
    // Whoever is told may let go of the popover: it stays alive until this returns.
    auto self = shared_from_this();
    // The copy keeps the delegate alive even if it replaces itself during the first call. Without
    // a delegate the tap dismisses at once; with one, the last call comes when the dismissal has
    // begun, not when its animation ends.
    auto delegate = myrDelegate_;
    if (delegate && !delegate->popoverControllerShouldDismissPopover(*this))
        return;
    dismissPopoverAnimated(true);
    if (delegate)
        delegate->popoverControllerDidDismissPopover(*this);
}

// The content is swapped at once, asked to animate or not.
void VoruzaCommonPopoverPhoneController::setContentViewController(std::shared_ptr<ui::ViewController> content,
                                                                  bool /*animated*/)
{
    if (content == content_)
        return;
    const bool wasShown = visible_;
    // takeContent overwrites content_, so the old controller is kept for its farewell. It is told
    // to disappear before the new one is told to appear, and the catch-all stays in place between
    // the two.
    auto old = content_;
    removePopover(false);
    if (wasShown)
        tellAppearance(old, false, false);
    takeContent(std::move(content));
    // A hidden popover waits for its next presentation: shown now it would have no catch-all to close it.
    if (!wasShown)
        return;
    addPopover(false);
    if (visible_)
        tellAppearance(content_, true, false);
}

void VoruzaCommonPopoverPhoneController::setPopoverContentSize(ui::Size size, bool animated)
{
    contentSize_ = size;
    setPopoverFrame({popoverFrame_.origin.x, popoverFrame_.origin.y, size.width, size.height}, animated);
}

void VoruzaCommonPopoverPhoneController::setPopoverContentOrigin(ui::Point origin, bool animated)
{
    contentOrigin_ = origin;
    setPopoverFrame({origin.x, origin.y, popoverFrame_.size.width, popoverFrame_.size.height}, animated);
}

// The given frame leaves out the arrow. While hidden it is just stored for the next presentation.
void VoruzaCommonPopoverPhoneController::setPopoverFrame(const ui::Rect& frame, bool animated)
{
    if (frame == popoverFrame_)
        return;
    popoverFrame_ = frame;
    if (!popoverView_)
        return;
    // An anchored popover is built anew, since another size can change its side: under Any, going
    // from 200 by 100 to 100 by 200 moves it from above the anchor to beside it. This happens
    // without animation and without appearance calls.
    if (!isArrowless(arrowDirection_)) {
        removePopover(false);
        addPopover(false);
        return;
    }
    // The sheet goes exactly where it is told, past the margins too.
    auto view = popoverView_;
    auto content = contentView_;
    auto apply = [view, content, frame] {
        view->setFrame(frame);
        if (content)
            content->setFrame({0, 0, frame.width(), frame.height()});
    };
    if (animated)
        ui::View::animateWithDuration(kSlideSeconds, apply);
    else
        apply();
}

void VoruzaCommonPopoverPhoneController::setPassthroughViews(std::vector<std::weak_ptr<ui::View>> views)
{
    passthroughViews_ = std::move(views);
}

void VoruzaCommonPopoverPhoneController::setBackgroundColor(std::optional<ui::Color> color)
{
    backgroundColor_ = color;
    // While hidden the pointer is null and so is the cast; the colour then waits for addPopover.
    if (auto* colored = dynamic_cast<VoruzaCommonPopoverBackgroundViewProtocol*>(popoverView_.get()))
        colored->setBodyColor(color);
}

void VoruzaCommonPopoverPhoneController::setPopoverBackgroundViewClass(PopoverBackgroundViewClass viewClass)
{
    backgroundViewClass_ = orDefault(std::move(viewClass));
    // placementFor reserves this much room for the arrow the background draws, so the class and
    // the size have to change together.
    arrowSize_ = backgroundViewClass_.arrowHeight;
}

// Runs on each device orientation notification. The rectangle and view left in the locals after
// the delegate's call become the new anchor, so the delegate can choose another one.
void VoruzaCommonPopoverPhoneController::reposition()
{
    auto self = shared_from_this();
    ui::Rect rect = fromRect_;
    std::shared_ptr<ui::View> view = inView_.lock();
    if (myrDelegate_)
        myrDelegate_->popoverControllerWillRepositionPopoverToRect(*this, rect, view);
    fromRect_ = rect;
    inView_ = view;
    auto top = shownIn_.lock();
    if (!popoverView_ || !top)
        return;
    // Aimed again as a whole: the frame, the arrow's direction and offset, and the content's frame.
    const Placement p = placementFor(anchorInTopView(*top), top->bounds());
    popoverView_->setFrame(p.frame);
    if (!isArrowless(p.direction)) {
        arrowOffset_ = p.arrowOffset;
        if (auto* background = dynamic_cast<ui::PopoverBackgroundView*>(popoverView_.get())) {
            background->setArrowDirection(static_cast<ui::PopoverArrowDirection>(p.direction));
            background->setArrowOffset(arrowOffset_);
        }
    }
    if (contentView_)
        contentView_->setFrame(p.contentFrame);
    popoverView_->setNeedsLayout();
}
