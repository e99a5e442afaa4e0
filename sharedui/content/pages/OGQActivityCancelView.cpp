/*
 * Builds the overlay's views once and lays them out again when the message or the cancel action
 * changes. Layout sizes the box from the label's text and from whether an action is set. A delay
 * hides the box and the dimming until a main-queue timer calls showAlert; cancelling runs the
 * stored action and then dismisses. Dismissal sets a flag that the timer checks before it shows
 * anything.
 */
#include "sharedui/content/pages/OGQActivityCancelView.h"

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/base/OGQActivityIndicatorView.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr double kBoxWidth = 220;
constexpr double kBoxHeight = 60;
// 60 for the message row and 50 for the button leave 2 points below the button.
constexpr double kBoxHeightWithCancel = 112;
constexpr double kButtonHeight = 50;
constexpr double kLabelX = 80;
constexpr double kLabelMinWidth = 100;

// Narrows to single precision first, then rounds halves away from zero: 50.5 gives 51.
double rounded(double value)
{
    return std::round(float(value));
}

} // namespace

std::shared_ptr<OGQActivityCancelView> OGQActivityCancelView::createWithParentView(ui::View& parentView)
{
    auto view = initWithFrame(OGQViewConstants::appFrame());
    parentView.addSubview(view);
    return view;
}

std::shared_ptr<OGQActivityCancelView> OGQActivityCancelView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<OGQActivityCancelView>();
    view->setFrame(frame);
    view->backgroundView_ = ui::View::create({0, 0, frame.width(), frame.height()});
    view->backgroundView_->setBackgroundColor(ui::Color{0, 0, 0, 0.2});
    view->addSubview(view->backgroundView_);
    // Runs only once make() has returned an owned object, because it calls shared_from_this(); it
    // follows the background so that the box lies on top.
    view->buildAlertView();
    return view;
}

void OGQActivityCancelView::buildAlertView()
{
    alertView_ = ui::View::create({0, 0, kBoxWidth, kBoxHeight});
    alertView_->setBackgroundColor(ui::Color{1, 1, 1, 1});

    activityIndicatorView_ = OGQActivityIndicatorView::init();
    activityIndicatorView_->setCenter({40, 30});
    activityIndicatorView_->startAnimating();
    alertView_->addSubview(activityIndicatorView_);

    alertLabel_ = ui::Label::create({kLabelX, 0, kLabelMinWidth, kBoxHeight});
    alertLabel_->setFont(OGQViewConstants::uiNormalFontWithSize(18));
    alertView_->addSubview(alertLabel_);

    // The divider and the button start at y 60, the lower edge of the short box. Without an action
    // they lie outside its bounds; the 112-high box takes them in.
    auto divider = ui::View::create({0, kBoxHeight, kBoxWidth, OGQViewConstants::dividerSize()});
    divider->setBackgroundColor(OGQViewConstants::dividerColor());
    alertView_->addSubview(divider);

    cancelButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
    cancelButton_->setFrame({0, kBoxHeight, kBoxWidth, kButtonHeight});
    cancelButton_->titleLabel()->setFont(OGQViewConstants::uiNormalFontWithSize(18));
    cancelButton_->setTitle(OGQLocalizeZString("$$$/OGQLibrary/Activity/OGQActivityCancelView/Cancel=Cancel"),
                            ui::ControlStateNormal);
    cancelButton_->addAction(ui::ControlEventTouchUpInside,
                             std::static_pointer_cast<OGQActivityCancelView>(shared_from_this()),
                             &OGQActivityCancelView::cancelAction);
    alertView_->addSubview(cancelButton_);

    addSubview(alertView_);
}

void OGQActivityCancelView::setDelay(double seconds)
{
    // Only the contents are hidden: the overlay itself stays in its parent during the delay.
    backgroundView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    alertView_->setHidden(true);
    // The weak reference lets the overlay be destroyed before the delay ends; dismissed_ covers
    // one that somebody still holds after its dismissal.
    std::weak_ptr<OGQActivityCancelView> weak = std::static_pointer_cast<OGQActivityCancelView>(shared_from_this());
    ns::dispatch::after(std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(seconds)),
                        ns::dispatch::mainQueue(), [weak] {
                            if (auto view = weak.lock(); view && !view->dismissed_)
                                view->showAlert();
                        });
}

void OGQActivityCancelView::showAlert()
{
    backgroundView_->setBackgroundColor(ui::Color{0, 0, 0, 0.2});
    alertView_->setHidden(false);
}

void OGQActivityCancelView::setLabel(std::string text)
{
    alertLabel_->setText(std::move(text));
    // The text's width decides the box's width, so a new message needs a new layout.
    setNeedsLayout();
}

void OGQActivityCancelView::setAccentColor(std::optional<ui::Color> color)
{
    accentColor_ = color;
    activityIndicatorView_->setAccentColor(color);
    cancelButton_->setTitleColor(color, ui::ControlStateNormal);
}

void OGQActivityCancelView::setCancelAction(std::function<void()> action)
{
    cancelAction_ = std::move(action);
    // The box's height depends on whether an action is set; passing an empty function shrinks it
    // again at the next layout.
    setNeedsLayout();
}

void OGQActivityCancelView::cancelAction()
{
    // Moved out first: the action may dismiss the overlay itself.
    if (auto action = std::move(cancelAction_))
        action();
    dismiss();
}

void OGQActivityCancelView::dismiss()
{
    dismissed_ = true;
    // Releases what the action captured, for example a reference back to this overlay that would
    // keep it alive.
    cancelAction_ = nullptr;
    removeFromSuperview();
}

void OGQActivityCancelView::layoutSubviews()
{
    ui::View::layoutSubviews();
    // Text 160 wide gives a label of 160 and a box of 160 + 80 + 35 = 275. Text 90 wide gives a
    // label of 100 and a sum of 215, so the box stays at 220.
    const double lw = std::max(kLabelMinWidth, OGQSizeForString(alertLabel_->text(), alertLabel_->font()).width);
    alertLabel_->setFrame({kLabelX, 0, lw, kBoxHeight});
    const double bw = std::max(lw + kLabelX + 35, kBoxWidth);
    const double bh = cancelAction_ ? kBoxHeightWithCancel : kBoxHeight;
    // The button keeps its width and is centred in a wider box: for 275 its x is 27.5, rounded to
    // 28.
    cancelButton_->setFrame({rounded(bw / 2 - kBoxWidth / 2), kBoxHeight, kBoxWidth, kButtonHeight});
    const ui::Rect b = bounds();
    // In bounds 480 high that start at 0, the box's top is at 210 without an action and at 184
    // with one.
    alertView_->setFrame(
        {rounded(b.minX() + b.width() / 2 - bw / 2), rounded(b.minY() + b.height() / 2 - bh / 2), bw, bh});
    // Applied on every layout and after the frame is set, since the box's size may have changed.
    OGQUIViewApplyRoundedCornerMask(*alertView_, ui::RectCornerAllCorners, 10);
}
