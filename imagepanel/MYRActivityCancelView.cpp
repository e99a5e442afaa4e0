/*
 * Covers a parent view with a light shade and a centred alert that holds a spinner, a label and,
 * when a cancel action is set, room for a Cancel button. The subviews are made once in build;
 * setLabel and setCancelAction then change only the data and ask for a layout, and layoutSubviews
 * derives the sizes from it. A delay keeps the alert hidden until a main-queue timer shows it.
 * Cancelling runs the stored action and ends in dismiss, which takes the view off its parent.
 */
#include "imagepanel/MYRActivityCancelView.h"

#include "imagepanel/MYRActivityIndicatorView.h"
#include "imagepanel/MYRResources.h"
#include "imagepanel/MYRViewConstants.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr double kAlertWidth = 220;
// Height of the spinner and label row alone. The divider and the button start at this y, so they
// lie below the alert's edge unless it has the taller size.
constexpr double kAlertHeight = 60;
constexpr double kAlertWithCancelHeight = 112;
constexpr double kLabelX = 80;
constexpr double kLabelMinimumWidth = 100;

ui::Color shade()
{
    return {0, 0, 0, 0.2};
}

} // namespace

std::shared_ptr<MYRActivityCancelView>
MYRActivityCancelView::createWithParentView(const std::shared_ptr<ui::View>& parent)
{
    auto view = initWithFrame(MYRViewConstants::appFrame());
    // Without a parent the view is returned unattached, and isShowing stays false until it is
    // added somewhere.
    if (parent)
        parent->addSubview(view);
    return view;
}

std::shared_ptr<MYRActivityCancelView> MYRActivityCancelView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<MYRActivityCancelView>();
    // Set before build, which sizes the shade from the frame.
    view->setFrame(frame);
    // Kept out of construction because build calls shared_from_this, which needs a shared_ptr that
    // already owns the view.
    view->build();
    return view;
}

void MYRActivityCancelView::build()
{
    const ui::Rect whole{0, 0, frame().width(), frame().height()};
    backgroundView_ = ui::View::create(whole);
    backgroundView_->setBackgroundColor(shade());
    addSubview(backgroundView_);

    alertView_ = ui::View::create({0, 0, kAlertWidth, kAlertHeight});
    alertView_->setBackgroundColor(ui::Color{1, 1, 1, 1});

    spinner_ = MYRActivityIndicatorView::init();
    spinner_->setCenter({40, 30});
    spinner_->startAnimating();
    alertView_->addSubview(spinner_);

    label_ = ui::Label::create({kLabelX, 0, kLabelMinimumWidth, kAlertHeight});
    label_->setFont(MYRViewConstants::uiNormalFontWithSize(18));
    alertView_->addSubview(label_);

    divider_ = ui::View::create({0, kAlertHeight, kAlertWidth, MYRViewConstants::dividerSize()});
    divider_->setBackgroundColor(MYRViewConstants::dividerColor());
    alertView_->addSubview(divider_);

    cancelButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
    cancelButton_->setFrame({0, kAlertHeight, kAlertWidth, 50});
    cancelButton_->setTitle(myr::LocalizeZString("$$$/MyrixLibrary/Activity/MYRActivityCancelView/Cancel=Cancel"),
                            ui::ControlStateNormal);
    cancelButton_->titleLabel()->setFont(MYRViewConstants::uiNormalFontWithSize(18));
    // The view owns the button, so a strong pointer in its handler would form a cycle and keep
    // both alive.
    std::weak_ptr<MYRActivityCancelView> weak = std::static_pointer_cast<MYRActivityCancelView>(shared_from_this());
    cancelButton_->addTarget(ns::Selector(this, "cancelAction",
                                          [weak] {
                                              if (auto self = weak.lock())
                                                  self->cancelAction();
                                          }),
                             ui::ControlEventTouchUpInside);
    alertView_->addSubview(cancelButton_);

    // Last, above the shade.
    addSubview(alertView_);
}

void MYRActivityCancelView::setAccentColor(std::optional<ui::Color> color)
{
    accentColor_ = color;
    spinner_->setAccentColor(color);
    cancelButton_->setTitleColor(color, ui::ControlStateNormal);
}

void MYRActivityCancelView::setDelay(double seconds)
{
    delay_ = seconds;
    // The shade is made clear rather than hidden, so the background view stays in place during the
    // delay; showAlert restores its colour.
    backgroundView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    alertView_->setHidden(true);
    std::weak_ptr<MYRActivityCancelView> weak = std::static_pointer_cast<MYRActivityCancelView>(shared_from_this());
    const auto delay = std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(seconds));
    ns::dispatch::after(delay, ns::dispatch::mainQueue(), [weak] {
        // A view dismissed meanwhile has been let go (or left its parent) and shows nothing.
        if (auto self = weak.lock(); self && self->superview())
            self->showAlert();
    });
}

void MYRActivityCancelView::showAlert()
{
    backgroundView_->setBackgroundColor(shade());
    alertView_->setHidden(false);
}

std::string MYRActivityCancelView::label() const
{
    return label_->text();
}

void MYRActivityCancelView::setLabel(std::string label)
{
    label_->setText(std::move(label));
    setNeedsLayout();
}

void MYRActivityCancelView::setCancelAction(std::function<void()> action)
{
    cancel_ = std::move(action);
    setNeedsLayout();
}

void MYRActivityCancelView::cancelAction()
{
    // Taken out first: the block may dismiss the view itself.
    if (auto cancel = std::move(cancel_)) {
        // A moved-from std::function has an unspecified value, so it is emptied explicitly. A
        // second cancel arriving during the call then finds no action to repeat.
        cancel_ = nullptr;
        cancel();
    }
    dismiss();
}

bool MYRActivityCancelView::isShowing() const
{
    // False during a delay, even though the view is already attached.
    return superview() && !alertView_->isHidden();
}

void MYRActivityCancelView::dismiss()
{
    // Releases whatever the action captured. It comes before the removal, which may drop the
    // parent's reference to this view.
    cancel_ = nullptr;
    removeFromSuperview();
}

void MYRActivityCancelView::layoutSubviews()
{
    const double labelWidth = std::max(kLabelMinimumWidth, twk::sizeForString(label_->text(), label_->font()).width);
    label_->setFrame({kLabelX, 0, labelWidth, kAlertHeight});
    // The alert widens only for long labels: a label of 100 needs 215 and gets the minimum 220,
    // while one of 200 gives 315.
    const double alertWidth = std::max(kAlertWidth, labelWidth + kLabelX + 35);
    const double alertHeight = cancel_ ? kAlertWithCancelHeight : kAlertHeight;
    const ui::Point centre = {bounds().width() / 2, bounds().height() / 2};
    alertView_->setFrame(
        {std::round(centre.x - alertWidth / 2), std::round(centre.y - alertHeight / 2), alertWidth, alertHeight});
    // 110 is half the button's width, which keeps it centred: x is 0 in an alert of 220 and 48 in
    // one of 315.
    cancelButton_->setFrame({std::round(alertWidth / 2 - 110), kAlertHeight, kAlertWidth, 50});
    twk::UIViewApplyRoundedCornerMask(*alertView_, ~0u, 10);
}
