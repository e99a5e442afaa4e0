/*
 * Builds the network error screen in code and leads back to the palette through one exit segue,
 * which both the retry button and the bar button perform. The two ways out differ in the segue's
 * sender and in the retry flag, which only buttonPressed raises. loadView makes the label, the
 * buttons and the outlets that viewDidLoad then fills with localized text, so it has to run first.
 * The outlets are weak, and the view tree keeps their views alive.
 */
#include "color/firstgen/VoruzaTintaraNetworkErrorViewController.h"

#include "color/firstgen/VoruzaTintara.h"
#include "color/firstgen/VoruzaTintaraCommon.h"
#include "color/firstgen/VoruzaTintaraViewConstants.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/containers/Storyboard.h"

namespace {

const cg::Color kText{0.24, 0.24, 0.26, 1};
const cg::Color kAccent{0.15, 0.47, 0.8, 1};

} // namespace

std::shared_ptr<VoruzaTintaraNetworkErrorViewController>
VoruzaTintaraNetworkErrorViewController::create(Failure failure)
{
    return make<VoruzaTintaraNetworkErrorViewController>(failure);
}

void VoruzaTintaraNetworkErrorViewController::loadView()
{
    auto root = ui::View::create(ui::Screen::mainScreen()->bounds());
    root->setBackgroundColor(ui::Color{1, 1, 1, 1});
    // Both views keep 20-point margins: on a 375-point screen they are 335 wide, and the flexible
    // width preserves the margins when the root is resized.
    const double width = root->bounds().size.width;

    // One label serves both failures. Only the outlet matching failure_ is pointed at it, so
    // viewDidLoad can test both outlets and still set a single text.
    auto label = ui::Label::create({20, 90, width - 40, 60});
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    label->setNumberOfLines(0);
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setFont(VoruzaTintaraViewConstants::uiLightFontWithSize(18));
    label->setTextColor(kText);
    root->addSubview(label);
    (failure_ == Failure::NoConnection ? noConnection_ : somethingWrong_) = label;

    auto retry = ui::Button::buttonWithType(ui::ButtonType::Custom);
    retry->setFrame({20, 160, width - 40, 44});
    retry->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    retry->titleLabel()->setFont(VoruzaTintaraViewConstants::uiRegularFontWithSize(16));
    retry->setTitleColor(kAccent, ui::ControlStateNormal);
    // The actions hold the controller weakly, because it owns the view that holds the button: a
    // strong capture would close a cycle and keep the screen alive.
    std::weak_ptr<VoruzaTintaraNetworkErrorViewController> weak =
        std::static_pointer_cast<VoruzaTintaraNetworkErrorViewController>(shared_from_this());
    retry->addTarget(ns::Selector(this, "buttonPressed:",
                                  [weak] {
                                      if (auto self = weak.lock())
                                          self->buttonPressed();
                                  }),
                     ui::ControlEventTouchUpInside);
    root->addSubview(retry);
    retry_ = retry;

    // Its action is ours to choose: it leaves the screen as the exit segue does, without a retry.
    rightButton_ = ui::BarButtonItem::createWithImage(
        VoruzaTintaraCommon::getImageFromTintaraResource("VoruzaTintaraButtonXLight"), ui::BarButtonItemStyle::Plain,
        ns::Selector(this, "barButtonItemRightButton", [weak] {
            if (auto self = weak.lock())
                self->performSegueWithIdentifier(tintara::kExitToPaletteSegue, self->rightButton_);
        }));
    navigationItem()->setRightBarButtonItem(rightButton_);
    setView(root);
}

void VoruzaTintaraNetworkErrorViewController::viewDidLoad()
{
    isRetryPressed_ = false;
    navigationItem()->setHidesBackButton(true);
    // Keeps the image's own colours; a bar would otherwise draw it as a template in its tint.
    // rightButton_ is used unchecked, so loadView must have made it.
    rightButton_->setImage(rightButton_->image().imageWithRenderingMode(cg::ImageRenderingMode::AlwaysOriginal));
    setTitle(tintara::localizedString("IDS_CAPTION_NAVIGATIONBAR_TEXT"));
    if (auto label = labelYouAreNotConnectedToTheInternet())
        label->setText(tintara::localizedString("IDS_CAPTION_NETWORK_ERROR_NO_CONNECTION_TO_INTERNET"));
    if (auto label = labelItLooksLikeSomethingWentWrong())
        label->setText(tintara::localizedString("IDS_CAPTION_NETWORK_ERROR_SOMETHING_WENT_WRONG"));
    // Set with animations off, so the title does not animate in.
    ui::View::setAnimationsEnabled(false);
    if (auto retry = buttonTapHereToRetry())
        retry->setTitle(tintara::localizedString("IDS_BUTTON_NETWORK_ERROR_RETRY_CONNECTION"), ui::ControlStateNormal);
    ui::View::setAnimationsEnabled(true);
}

void VoruzaTintaraNetworkErrorViewController::viewDidAppear(bool)
{
    // viewDidLoad runs once per loaded view, so a controller shown again needs the flag cleared
    // here too, or an earlier retry would still be reported.
    isRetryPressed_ = false;
}

void VoruzaTintaraNetworkErrorViewController::buttonPressed()
{
    // Raised before the segue is queued, so that isRetryPressed already answers true while the
    // segue runs.
    isRetryPressed_ = true;
    std::weak_ptr<VoruzaTintaraNetworkErrorViewController> weak =
        std::static_pointer_cast<VoruzaTintaraNetworkErrorViewController>(shared_from_this());
    // The segue starts on a later turn of the main queue, after the tap's own handling has
    // returned. If the controller is gone by then, nothing happens.
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
        if (auto self = weak.lock())
            self->performSegueWithIdentifier(tintara::kExitToPaletteSegue, self);
    });
}
