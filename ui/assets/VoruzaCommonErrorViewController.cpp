/*
 * Shows a message with optional retry and close buttons and a spinner. Message and handlers live
 * in members that may be set before the view exists; reload() copies them into the controls, once
 * at the end of loadView and again after later changes. A button tap adjusts the spinner and then
 * runs the stored handler.
 */
#include "ui/assets/VoruzaCommonErrorViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Selector.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "ui/assets/VoruzaUXCommon.h"

namespace {

const cg::Color kInk{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};

cg::Font lightFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

std::string commonText(const std::string& key)
{
    // Without the framework bundle the key itself becomes the visible text.
    auto bundle = VoruzaUXCommon::frameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}

} // namespace

std::shared_ptr<VoruzaCommonErrorViewController> VoruzaCommonErrorViewController::create()
{
    return make<VoruzaCommonErrorViewController>();
}

void VoruzaCommonErrorViewController::registerScene()
{
    VoruzaUXCommon::registerCommonScene(VoruzaCommonErrorViewControllerIdentifier, [] { return create(); });
}

void VoruzaCommonErrorViewController::loadView()
{
    // The size is only a starting value; viewDidLayoutSubviews places the controls from the actual
    // bounds.
    auto root = ui::View::create({0, 0, 320, 480});
    root->setBackgroundColor(cg::Color{1, 1, 1, 1});
    label_ = ui::Label::create();
    label_->setFont(lightFont(18));
    label_->setTextColor(kInk);
    label_->setTextAlignment(cg::TextAlignment::Center);
    // Zero lines means no limit, so a long message wraps within the label.
    label_->setNumberOfLines(0);
    root->addSubview(label_);
    // The controller owns the buttons, so an action holding it strongly would form a cycle and
    // keep it from being released. shared_from_this also requires the controller to be owned by a
    // shared_ptr, as create() arranges.
    auto weak = std::weak_ptr<VoruzaCommonErrorViewController>(
        std::static_pointer_cast<VoruzaCommonErrorViewController>(shared_from_this()));
    auto makeButton = [&](const std::string& key, void (VoruzaCommonErrorViewController::*action)()) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::System);
        button->setTitle(commonText(key), 0);
        button->addTarget(ns::Selector(this, key,
                                       [weak, action] {
                                           if (auto self = weak.lock())
                                               ((*self).*action)();
                                       }),
                          ui::ControlEventTouchUpInside);
        root->addSubview(button);
        return button;
    };
    retry_ = makeButton("IDS_CAPTION_RETRY", &VoruzaCommonErrorViewController::retryTapped);
    close_ = makeButton("IDS_CAPTION_CLOSE", &VoruzaCommonErrorViewController::closeTapped);
    spinner_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    root->addSubview(spinner_);
    setView(root);
    // Applies whatever message and handlers were set before loading; without it both buttons would
    // show even with no handler.
    reload();
}

void VoruzaCommonErrorViewController::viewDidLayoutSubviews()
{
    const ui::Rect b = view()->bounds();
    // Leaves 30 points on either side, and clamps at zero for views narrower than 60.
    const double width = std::max(0.0, b.width() - 60);
    label_->setFrame({30, b.height() / 2 - 80, width, 90});
    // The two buttons sit around the centre with a 20-point gap: in a view 320 wide, retry spans
    // 30 to 150 and close 170 to 290.
    retry_->setFrame({b.width() / 2 - 130, b.height() / 2 + 20, 120, 44});
    close_->setFrame({b.width() / 2 + 10, b.height() / 2 + 20, 120, 44});
    spinner_->setCenter({b.width() / 2, b.height() / 2 + 100});
}

void VoruzaCommonErrorViewController::setMessage(const std::string& message)
{
    const bool changed = message != message_;
    message_ = message;
    if (changed)
        reload();
}

void VoruzaCommonErrorViewController::setCloseButtonHandler(std::function<void()> handler)
{
    closeHandler_ = std::move(handler);
    reload();
}

void VoruzaCommonErrorViewController::setRetryButtonHandler(std::function<void()> handler)
{
    retryHandler_ = std::move(handler);
    reload();
}

void VoruzaCommonErrorViewController::reload()
{
    // Before loadView the controls are null; the values wait in the members until loadView calls
    // this itself.
    if (!isViewLoaded())
        return;
    label_->setText(message_);
    close_->setHidden(!closeHandler_);
    retry_->setHidden(!retryHandler_);
}

void VoruzaCommonErrorViewController::stopSpinner()
{
    // Callers may stop the spinner before the view is loaded, when there is none yet.
    if (spinner_)
        spinner_->stopAnimating();
}

void VoruzaCommonErrorViewController::retryTapped()
{
    // The spinner starts before the handler runs, so a handler that fails at once can call
    // stopSpinner and have it stay stopped. Nothing here stops it when the handler returns.
    if (spinner_)
        spinner_->startAnimating();
    // Calls a copy, so the handler may replace or clear the stored one without destroying the
    // function that is running.
    if (auto handler = retryHandler_)
        handler();
}

void VoruzaCommonErrorViewController::closeTapped()
{
    stopSpinner();
    if (auto handler = closeHandler_)
        handler();
}
