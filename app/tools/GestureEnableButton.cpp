/*
 * Runs a press as either a tap or a hold, told apart by a timer started on touch down. Touch down
 * lifts palm rejection at once; release then either settles the toggled state or, after a hold,
 * puts palm rejection back. The pictures are not changed by the touch handlers: they write to the
 * stylus manager, whose key path observer calls refreshState. Messages run through a second timer
 * and a fade in and out.
 */
#include "app/tools/GestureEnableButton.h"

#include "app/model/ViewConstants.h"
#include "app/tools/ToolImages.h"
#include "device/STYStylusManager.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "kit/Localization.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/kernel/Application.h"

#include <chrono>
#include <cmath>

namespace {
constexpr const char* kPalmRejectionPath = "instance.palmRejectionEnabled";
// Mirrors the pictures horizontally; positionUI applies it when the writing side is not right.
const cg::AffineTransform kRightTransform{-1, 0, 0, 1, 0, 0};

ns::Clock::Duration seconds(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

// Shared by the label and the text measurement, which must agree or the label's width would not
// fit its text.
cg::Font messageFont()
{
    return ViewConstants::uiLightFontWithSize(17);
}
} // namespace

std::shared_ptr<GestureEnableButton> GestureEnableButton::initWithFrame(const ui::Rect& frame, WritingSide side)
{
    // The set-up follows construction because the touch targets use shared_from_this, which needs
    // an owning shared pointer. The views must exist before positionUI and refreshState touch
    // them.
    auto button = make<GestureEnableButton>();
    button->setFrame(frame);
    button->right_ = side == WritingSide::Right;
    button->createGestureEnableButton();
    button->createMessageLabel();
    button->positionUI();
    button->refreshState();
    auto* raw = button.get();
    // Both observers hold a raw pointer, so they do not keep the button alive; the destructor
    // removes them.
    ns::ClassObject::named("STYStylusManager")
        ->addObserver(raw, kPalmRejectionPath, [raw](const std::string&, ns::Object&) { raw->refreshState(); });
    ns::NotificationCenter::defaultCenter().addObserver(raw, ui::ApplicationDidBecomeActiveNotification, nullptr,
                                                        [raw](const ns::Notification&) { raw->refreshState(); });
    return button;
}

GestureEnableButton::~GestureEnableButton()
{
    ns::ClassObject::named("STYStylusManager")->removeObserver(this);
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (tapTimer_)
        tapTimer_->invalidate();
    if (messageTimer_)
        messageTimer_->invalidate();
}

void GestureEnableButton::createGestureEnableButton()
{
    const ui::Rect b = bounds();
    // Template rendering makes this picture take the tint colour set below.
    activeView_ = ui::ImageView::create(
        toolImage("pelloc_rejection_off.png").imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate));
    activeView_->setFrame(b);
    activeView_->setHidden(true);
    activeView_->setTintColor(ViewConstants::accentColor());
    activeView_->setContentMode(ui::ViewContentMode::Center);
    // The picture covers the whole button, so it must let touches through to it.
    activeView_->setUserInteractionEnabled(false);
    addSubview(activeView_);
    inactiveView_ = ui::ImageView::create(toolImage("pelloc_rejection_on.png"));
    inactiveView_->setFrame(b);
    inactiveView_->setContentMode(ui::ViewContentMode::Center);
    inactiveView_->setUserInteractionEnabled(false);
    addSubview(inactiveView_);
    // The message lies outside the button.
    setClipsToBounds(false);
    setTintColor(ViewConstants::accentColor());
    std::weak_ptr<GestureEnableButton> weak = std::static_pointer_cast<GestureEnableButton>(shared_from_this());
    addTarget(ns::Selector(this, "touchDown:",
                           [weak] {
                               if (auto self = weak.lock())
                                   self->touchDown();
                           }),
              ui::ControlEventTouchDown);
    // Release outside and cancellation count as touch up too; otherwise a hold ending that way
    // would leave palm rejection lifted.
    addTarget(ns::Selector(this, "touchUp:",
                           [weak] {
                               if (auto self = weak.lock())
                                   self->touchUp();
                           }),
              ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside | ui::ControlEventTouchCancel);
}

void GestureEnableButton::createMessageLabel()
{
    messageLabel_ = ui::Label::create();
    messageLabel_->setFont(messageFont());
    messageLabel_->setTextColor(ViewConstants::accentColor());
    messageLabel_->setAlpha(0);
    messageLabel_->setUserInteractionEnabled(false);
    addSubview(messageLabel_);
}

void GestureEnableButton::setIsPenWritingStyleRight(WritingSide side)
{
    right_ = side == WritingSide::Right;
    positionUI();
}

void GestureEnableButton::positionUI()
{
    const cg::AffineTransform t = right_ ? cg::AffineTransform::identity() : kRightTransform;
    activeView_->setTransform(t);
    inactiveView_->setTransform(t);
    positionMessageLabel();
}

// Keeps the label's width and places it beside the button. For a button 44 wide and a label 100
// wide, x is 64 on the right; on the left it is -120, so the label ends 20 before the button.
void GestureEnableButton::positionMessageLabel()
{
    const double width = messageLabel_->frame().width();
    const double x = right_ ? bounds().width() + kMessageGap : -kMessageGap - width;
    messageLabel_->setFrame({x, 0, width, bounds().height()});
}

void GestureEnableButton::refreshState()
{
    auto* hub = VoruzaDeviceHub::installed();
    auto pens = hub ? hub->penManager() : nullptr;
    // Without a hub or a pen manager the button is hidden as well, yet the state below is still
    // brought up to date.
    setHidden(!(pens && pens->connectionStatus() == VoruzaDevicePenConnectionStatusConnected));
    auto stylus = STYStylusManager::instance();
    // A missing stylus manager counts as palm rejection off, that is, gestures enabled.
    if (stylus && stylus->palmRejectionEnabled()) {
        gesturesEnabled_ = false;
        activeView_->setHidden(true);
        inactiveView_->setHidden(false);
        setSelected(false);
        return;
    }
    gesturesEnabled_ = true;
    activeView_->setHidden(false);
    inactiveView_->setHidden(true);
    setSelected(true);
    // A ruler gesture that has not started yet restarts, so it hears the fingers again.
    auto straven = hub ? hub->straven() : nullptr;
    // Switching a recognizer off and on resets it. Only the Possible state qualifies, since a
    // gesture already under way would be cancelled.
    if (auto gesture = straven ? straven->stravenGesture() : nullptr;
        gesture && gesture->state() == ui::GestureRecognizerState::Possible) {
        gesture->setEnabled(false);
        gesture->setEnabled(true);
    }
}

void GestureEnableButton::enableGestures()
{
    if (auto stylus = STYStylusManager::instance())
        stylus->setEnablePalmRejectionIfSupported(false);
}

void GestureEnableButton::disableGestures()
{
    if (auto stylus = STYStylusManager::instance())
        stylus->setEnablePalmRejectionIfSupported(true);
}

void GestureEnableButton::touchDown()
{
    // Must be read before enableGestures, whose change can come back through refreshState and
    // overwrite gesturesEnabled_.
    gesturesEnabledOnTouchDown_ = gesturesEnabled_;
    enableGestures();
    if (tapTimer_)
        tapTimer_->invalidate();
    std::weak_ptr<GestureEnableButton> weak = std::static_pointer_cast<GestureEnableButton>(shared_from_this());
    tapTimer_ = ns::Timer::scheduledTimer(seconds(kTapSeconds), false, [weak](ns::Timer&) {
        if (auto self = weak.lock())
            self->tapTimerFinished();
    });
}

void GestureEnableButton::tapTimerFinished()
{
    if (tapTimer_)
        tapTimer_->invalidate();
    // A null timer tells touchUp that the press has become a hold.
    tapTimer_ = nullptr;
    showMessageAndFade("$$$/GestureButton/InstructionsLabel=Hold enables gestures");
}

void GestureEnableButton::touchUp()
{
    // A timer still valid means release within half a second. With palm rejection on at touch
    // down, a release after 0.2 s takes the else branch and leaves it off; with it off, the same
    // tap turns it on.
    if (tapTimer_ && tapTimer_->isValid()) {
        if (gesturesEnabledOnTouchDown_) {
            disableGestures();
            showMessageAndFade("$$$/GestureButton/GesturesOff=Palm Rejection On");
        } else {
            enableGestures();
            showMessageAndFade("$$$/GestureButton/GesturesOn=Palm Rejection Off");
        }
        tapTimer_->invalidate();
        tapTimer_ = nullptr;
        return;
    }
    // A hold ends with palm rejection in force, whatever it was before.
    disableGestures();
}

void GestureEnableButton::showMessageAndFade(const std::string& key)
{
    const std::string text = twk::LocalizeZString(key);
    messageLabel_->setText(text);
    const cg::Size size = cg::measureText(text, {messageFont()});
    // The size is set first because positionMessageLabel reads the width from the frame; it then
    // replaces the origin and the height.
    messageLabel_->setFrame({0, 0, double(std::ceil(float(size.width))), double(std::ceil(float(size.height)))});
    positionMessageLabel();
    // A newer message cancels the pending fade of the one before, so the delay starts afresh.
    if (messageTimer_)
        messageTimer_->invalidate();
    std::weak_ptr<GestureEnableButton> weak = std::static_pointer_cast<GestureEnableButton>(shared_from_this());
    messageTimer_ = ns::Timer::scheduledTimer(seconds(kMessageDelay), false, [weak](ns::Timer&) {
        if (auto self = weak.lock())
            self->fadeAndHideMessage();
    });
}

void GestureEnableButton::fadeAndHideMessage()
{
    if (messageTimer_)
        messageTimer_->invalidate();
    messageTimer_ = nullptr;
    auto label = messageLabel_;
    // The label's layer holds the completion until the fade ends: held weakly, a button that goes mid-fade
    // takes its label with it.
    std::weak_ptr<ui::Label> weakLabel = label;
    // The fade out is chained to the end of the fade in, so the text reaches full opacity first.
    ui::View::animateWithDuration(
        0.25, [label] { label->setAlpha(1); },
        [weakLabel](bool) {
            if (auto label = weakLabel.lock())
                ui::View::animateWithDuration(
                    0.8, 0.3, 0, [label] { label->setAlpha(0); }, nullptr);
        });
}
