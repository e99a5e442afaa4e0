/*
 * Builds a full-screen overlay with a picture, two centred texts and a close button, stacked in
 * one column. The create method makes the controller, viewDidLoad builds the subviews, and
 * viewDidLayoutSubviews places them again on each layout pass. Layout uses the subviews without
 * null checks, so it depends on viewDidLoad having run. A tap on the button travels through a weak
 * reference to the controller and from there to the delegate, which decides what closing means.
 */
#include "ui/market/browser/VoruzaMarketUnsupportedOverlayViewController.h"

#include "platform/foundation/Device.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"

#include <algorithm>

namespace {

using Overlay = VoruzaMarketUnsupportedOverlayViewController;
const cg::Color kOverlayText{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
const cg::Color kOverlayAccent{32 / 255.0, 152 / 255.0, 245 / 255.0, 1};

// Falls back to the system font of the same size when the named font cannot be had, so the result
// always holds a value. The optional return type only matches the variables in viewDidLoad.
std::optional<cg::Font> overlayFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

} // namespace

std::shared_ptr<Overlay> VoruzaMarketUnsupportedOverlayViewController::create()
{
    auto made = make<Overlay>();
    made->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
    return made;
}

void VoruzaMarketUnsupportedOverlayViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Opaque white, so that a screen beneath does not show through.
    view()->setBackgroundColor(cg::Color{1, 1, 1, 1});
    yieldSignImageView = ui::ImageView::create();
    yieldSignImageView->setContentMode(ui::ViewContentMode::Center);
    // A missing picture becomes an empty image. Its 88-point slot in the layout stays, so the
    // texts do not move up.
    yieldSignImageView->setImage(VoruzaUXCommon::imageNamed("offline-yield-sign").value_or(cg::Image()));
    mainDescriptionLabel = ui::Label::create();
    secondaryDescriptionLabel = ui::Label::create();
    closeButton = ui::Button::buttonWithType(ui::ButtonType::Custom);

    // Tablets and phones (also a device that cannot tell) have their sizes; another idiom keeps the default font.
    const auto idiom = ns::Device::userInterfaceIdiom();
    // These stay empty for any idiom not matched below, and the later checks then skip setFont.
    std::optional<cg::Font> main, secondary, close;
    if (idiom == ns::Device::Idiom::Pad) {
        main = overlayFont(30), secondary = overlayFont(17), close = overlayFont(15);
    } else if (idiom == ns::Device::Idiom::Phone || idiom == ns::Device::Idiom::Unspecified) {
        main = overlayFont(20), secondary = overlayFont(17), close = overlayFont(13);
    }
    for (auto* label : {&mainDescriptionLabel, &secondaryDescriptionLabel}) {
        (*label)->setNumberOfLines(10);
        (*label)->setTextAlignment(cg::TextAlignment::Center);
        (*label)->setTextColor(kOverlayText);
    }
    if (main)
        mainDescriptionLabel->setFont(*main);
    if (secondary)
        secondaryDescriptionLabel->setFont(*secondary);
    mainDescriptionLabel->setText(
        VoruzaUXMarketAssetBrowserImpl::localizedString("MARKET_ASSETS_UNSUPPORTED_OVERLAY_MAIN_DESCRIPTION"));
    secondaryDescriptionLabel->setText(
        VoruzaUXMarketAssetBrowserImpl::localizedString("MARKET_ASSETS_UNSUPPORTED_OVERLAY_SECONDARY_DESCRIPTION"));
    // Without the background picture the button still gets its title, colour and action.
    if (auto background = VoruzaUXCommon::imageNamed("offline-retry-button"))
        closeButton->setBackgroundImage(*background, ui::ControlStateNormal);
    closeButton->setTitle(
        VoruzaUXMarketAssetBrowserImpl::localizedString("MARKET_ASSETS_UNSUPPORTED_OVERLAY_CLOSE_BUTTON_TITLE"),
        ui::ControlStateNormal);
    closeButton->setTitleColor(kOverlayAccent, ui::ControlStateNormal);
    if (close)
        if (auto title = closeButton->titleLabel())
            title->setFont(*close);
    // The controller owns the button and the button keeps the action, so a strong capture would
    // form a cycle and neither would be freed. Calling shared_from_this needs a controller already
    // held by a shared pointer, as one from create is.
    std::weak_ptr<Overlay> weak = std::static_pointer_cast<Overlay>(shared_from_this());
    closeButton->addTarget(ns::Selector(this, "closeButtonTouchUpInside",
                                        [weak] {
                                            if (auto me = weak.lock())
                                                me->closeButtonTouchUpInside();
                                        }),
                           ui::ControlEventTouchUpInside);
    // The list is typed as base views so that the three different classes can share one loop.
    for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{yieldSignImageView, mainDescriptionLabel,
                                                                             secondaryDescriptionLabel, closeButton})
        view()->addSubview(part);
}

void VoruzaMarketUnsupportedOverlayViewController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    const ui::Rect bounds = view()->bounds();
    // Keeps 20 points free on each side, up to 560 wide and not below zero: bounds 375 wide give
    // 335 with left at 20, and 1024 give 560 with left at 232.
    const double width = std::min(560.0, std::max(0.0, bounds.size.width - 40));
    const double left = (bounds.size.width - width) / 2;
    // Starts 190 above the middle but at least 20 from the top: a height of 667 gives 143.5, while
    // 400 would give 10 and so becomes 20.
    double y = std::max(20.0, bounds.size.height / 2 - 190);
    yieldSignImageView->setFrame({left, y, width, 88});
    // The picture's 88 plus a gap of 12.
    y += 100;
    // The text's height depends on the column width, so it is measured here before anything below
    // it can be placed.
    const double mainHeight = mainDescriptionLabel->sizeThatFits({width, 0}).height;
    mainDescriptionLabel->setFrame({left, y, width, mainHeight});
    y += mainHeight + 16;
    const double secondaryHeight = secondaryDescriptionLabel->sizeThatFits({width, 0}).height;
    secondaryDescriptionLabel->setFrame({left, y, width, secondaryHeight});
    y += secondaryHeight + 30;
    closeButton->setFrame({(bounds.size.width - 120) / 2, y, 120, 36});
}

void VoruzaMarketUnsupportedOverlayViewController::closeButtonTouchUpInside()
{
    // Locking gives a strong reference that keeps the delegate alive during the call. With no
    // delegate the tap does nothing, as the overlay does not dismiss itself.
    if (auto told = delegate())
        told->unsupportedOverlayViewDidTapCloseButton();
}
