/*
 * Lets the person choose a picture from the photo library and passes its full-screen image to the
 * receiver. runAction checks access and shows a new picker in one of three ways, depending on the
 * device and system version, and closing or cancelling has to follow the same way. A chosen
 * picture comes back as a reference URL, which is looked up asynchronously in the library and
 * then, if that yields no asset, in the photo stream groups. Cancelling brings the source menu
 * back and leaves the pick open, whereas a finished lookup or a dismissed popover ends it through
 * doneStrategy.
 */
#include "imagepanel/sources/MYRCameraRollAction.h"

#include "imagepanel/sources/MYRImageSourceDelegate.h"
#include "imagepanel/MYRResources.h"
#include "imagepanel/MYRViewConstants.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/Log.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

namespace {

// Analytics source of the photo library.
constexpr long kPhotoLibrarySource = 0;

// PadPopover presents the picker modally in popover style, PadSystemPopover wraps it in a separate
// popover controller, and Phone swaps it into the popover that holds the menu.
enum class Placement { PadPopover, PadSystemPopover, Phone };

// Computed afresh on each call rather than stored; device and system version do not change while
// the process runs, so presenting, closing and cancelling agree. A pad on system 7 gives
// PadSystemPopover, a pad on 8.0 gives PadPopover, and whatever is not a pad gives Phone.
Placement placement()
{
    if (!twk::UIDeviceCurrentDeviceIsPad())
        return Placement::Phone;
    return twk::CurrentOSVersionIs8_0OrLater() ? Placement::PadPopover : Placement::PadSystemPopover;
}

} // namespace

// Builds a new picker on each call, so no navigation state carries over from an earlier pick. The
// presentation style set here is only a starting value: presentPicker replaces it with Popover in
// the PadPopover case.
std::shared_ptr<ui::ImagePickerController> MYRCameraRollAction::picker()
{
    auto picker = ui::ImagePickerController::create();
    picker->setSourceType(ui::ImagePickerControllerSourceType::PhotoLibrary);
    picker->setAllowsEditing(false);
    picker->setModalPresentationStyle(ui::ModalPresentationStyle::CurrentContext);
    customizePicker();
    return picker;
}

// Styles through the appearance proxy, which takes effect when a bar enters a window, so it has to
// run before the picker is shown. The scope is the picker class, not one instance: bars elsewhere
// in the application keep their look, while other image pickers share this one.
void MYRCameraRollAction::customizePicker()
{
    cg::TextAttributes title;
    title.font = MYRViewConstants::uiLightFontWithSize(20);
    title.foregroundColor = twk::UIColorWithHex(0x3A3A3A, 1);
    ui::NavigationBar::appearanceWhenContainedIn<ui::ImagePickerController>().setTitleTextAttributes(title);
    cg::TextAttributes button;
    button.font = MYRViewConstants::uiLightFontWithSize(17);
    ui::BarButtonItem::appearanceWhenContainedIn<ui::ImagePickerController>().setTitleTextAttributes(
        button, ui::ControlStateNormal);
}

void MYRCameraRollAction::runAction()
{
    const ui::AuthorizationStatus status = ui::AssetsLibrary::authorizationStatus();
    // NotDetermined counts as allowed, since the system asks the person itself at the first access
    // to the library.
    const bool allowed =
        status == ui::AuthorizationStatus::Authorized || status == ui::AuthorizationStatus::NotDetermined;
    if (!allowed || !ui::AssetsLibrary::hasSavedPhotosAlbum()) {
        // The menu stays open, so another source can still be chosen.
        ui::AlertView::create(
            myr::LocalizeZString("$$$/MYRCameraRollAction/authAlert/alertTitle=Need Camera Roll Access"),
            myr::LocalizeZString("$$$/MYRCameraRollAction/authAlert/alertMessage=Could not access Camera Roll, please "
                                 "enable Photos access in iOS Privacy Settings."),
            {}, TWKAlertPresenterStrings::alertPresenterOkButton(), {})
            ->show();
        return;
    }
    auto self = std::static_pointer_cast<MYRCameraRollAction>(shared_from_this());
    auto imagePicker = picker();
    // The picker refers to the action weakly, so it does not keep the action alive while it is
    // open.
    imagePicker->setDelegate(std::weak_ptr<ui::ImagePickerControllerDelegate>(self));
    presentPicker(imagePicker);
}

void MYRCameraRollAction::presentPicker(const std::shared_ptr<ui::ImagePickerController>& imagePicker)
{
    auto popover = presentingPopover();
    if (!popover)
        return;
    // Held strongly: on a phone the popover lets go of the menu when the picker replaces it, and cancel must
    // find it again.
    menu_ = popover->contentViewController();
    auto self = std::static_pointer_cast<MYRCameraRollAction>(shared_from_this());
    switch (placement()) {
    case Placement::PadPopover: {
        popover->dismissPopoverAnimated(false);
        // The style has to be set before popoverPresentationController is asked for, because that
        // object belongs to the popover style.
        imagePicker->setModalPresentationStyle(ui::ModalPresentationStyle::Popover);
        if (auto* presentation = imagePicker->popoverPresentationController()) {
            presentation->setPermittedArrowDirections(popover->popoverArrowDirection());
            presentation->setDelegate(std::weak_ptr<ui::PopoverPresentationControllerDelegate>(self));
            // The picker takes over the anchor of the menu's popover: its view and rectangle if it
            // has them, otherwise the view behind its bar button item. In the second case the
            // rectangle is the item view's own bounds, as a source rectangle is measured in the
            // source view's coordinates.
            if (auto view = popover->presentedView()) {
                presentation->setSourceView(view);
                presentation->setSourceRect(popover->presentedRect());
            } else if (auto item = popover->presentedBarButtonItem(); item && item->view()) {
                presentation->setSourceView(item->view());
                presentation->setSourceRect(item->view()->bounds());
            }
        }
        if (auto top = twk::UIViewTopMostViewController())
            top->presentViewController(imagePicker, false);
        break;
    }
    case Placement::PadSystemPopover:
        popover->dismissPopoverAnimated(false);
        // Kept in a member because the popover controller must stay alive while it is on screen
        // and closePicker needs it later.
        systemPopover_ = ui::PopoverController::create(imagePicker);
        systemPopover_->setDelegate(std::weak_ptr<ui::PopoverControllerDelegate>(self));
        if (auto view = popover->presentedView())
            systemPopover_->presentPopoverFromRect(popover->presentedRect(), view, popover->popoverArrowDirection(),
                                                   false);
        else if (auto item = popover->presentedBarButtonItem())
            systemPopover_->presentPopoverFromBarButtonItem(*item, popover->popoverArrowDirection(), false);
        break;
    case Placement::Phone: {
        popover->setContentViewController(imagePicker, true);
        // Phone placement covers every device that is not a pad, so the size is chosen separately:
        // the whole screen on a phone, the picker's preferred size on anything else.
        const ui::Size size = twk::UIDeviceCurrentDeviceIsPhone() ? ui::Screen::mainScreen()->bounds().size
                                                                  : imagePicker->preferredContentSize();
        popover->setPopoverContentSize(size, true);
        popover->pinPopoverToPhoneScreenBottomAnimated(true);
        break;
    }
    }
}

// Takes the picker off the screen by the route that presented it. It neither ends the pick nor
// touches menu_; both are left to the callers.
void MYRCameraRollAction::closePicker(ui::ImagePickerController& imagePicker)
{
    switch (placement()) {
    case Placement::Phone:
        if (auto popover = presentingPopover())
            popover->dismissPopoverAnimated(true);
        break;
    case Placement::PadPopover:
        if (auto* presenting = imagePicker.presentingViewController())
            presenting->dismissViewControllerAnimated(true);
        break;
    case Placement::PadSystemPopover:
        if (systemPopover_) {
            // The delegate is cleared first so that this dismissal cannot reach
            // popoverControllerDidDismissPopover, which would call doneStrategy while a lookup is
            // still running or the menu is about to return.
            systemPopover_->setDelegate({});
            systemPopover_->dismissPopoverAnimated(true);
        }
        systemPopover_.reset();
        break;
    }
}

void MYRCameraRollAction::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& imagePicker,
                                                                             const ui::ImagePickerMediaInfo& info)
{
    auto self = shared_from_this();
    const std::string url = info.referenceURL.value_or("");
    // The lookup answers later; the picker closes at once.
    lookUp(url);
    closePicker(imagePicker);
    menu_.reset();
}

// Asks the library for the asset behind the URL. The callbacks capture self strongly, which keeps
// the action alive after the picker has gone. A null asset is not an error: it means the library
// does not hold the picture under that URL, and the photo streams are searched next.
void MYRCameraRollAction::lookUp(const std::string& url)
{
    auto self = std::static_pointer_cast<MYRCameraRollAction>(shared_from_this());
    ui::AssetsLibrary::assetForURL(
        url,
        [self, url](ui::PhotoAssetPtr asset) {
            if (asset)
                self->addAsset(asset);
            else
                self->walkPhotoStreams(url);
        },
        [self](const ns::ErrorPtr& error) {
            ns::logWarning("The photo library could not look up the picture" +
                           (error ? ": " + error->localizedDescription() : std::string()));
            self->nothingFound();
        });
}

void MYRCameraRollAction::walkPhotoStreams(const std::string& url)
{
    auto self = std::static_pointer_cast<MYRCameraRollAction>(shared_from_this());
    // Shared by the successive calls of the group callback. After a match, a closing call with a
    // null group may still come; the flag stops it from calling nothingFound and ending the pick a
    // second time.
    auto found = std::make_shared<bool>(false);
    ui::AssetsLibrary::enumeratePhotoStreamGroups(
        [self, url, found](const ui::AssetsGroupPtr& group, bool& stop) {
            if (!group) {
                // Every group walked without a match.
                if (!*found)
                    self->nothingFound();
                return;
            }
            ui::PhotoAssetPtr match;
            // Walks backwards, from the end of the group, and stops at the first equal URL. match
            // is captured by reference, so this relies on the enumeration finishing before the
            // call returns.
            group->enumerateAssetsInReverse([&](const ui::PhotoAssetPtr& asset, std::size_t, bool& stopAssets) {
                if (asset && asset->url() == url) {
                    match = asset;
                    stopAssets = true;
                }
            });
            if (match) {
                *found = true;
                stop = true;
                self->addAsset(match);
            }
        },
        [self](const ns::ErrorPtr&) { self->nothingFound(); });
}

// Ends the pick without an alert; a failed lookup, a failed walk and a walk without a match all
// come here.
void MYRCameraRollAction::nothingFound()
{
    doneStrategy();
}

// Last step of a successful lookup. doneStrategy runs even when the image is empty or the receiver
// is gone, so the pick cannot stay open; the progress indicator is shown only when there is
// something to add.
void MYRCameraRollAction::addAsset(const ui::PhotoAssetPtr& asset)
{
    auto self = shared_from_this();
    const cg::Image image = asset ? asset->fullScreenImage() : cg::Image();
    auto receiver = imageSourceDelegate();
    // A file that does not decode is nothing to add.
    if (image && receiver) {
        receiver->showProgressIndicator();
        receiver->addImage(image, asset->fileName());
        receiver->trackImageAnalytics(kPhotoLibrarySource, 1);
        receiver->hideProgressIndicator();
    }
    doneStrategy();
}

// Returns to the source menu instead of ending the pick, so doneStrategy is not called. On a phone
// the menu goes back into the popover that is still open; on a pad the picker is closed first and
// the menu's popover is presented again at its earlier anchor.
void MYRCameraRollAction::imagePickerControllerDidCancel(ui::ImagePickerController& imagePicker)
{
    auto self = shared_from_this();
    auto popover = presentingPopover();
    auto menu = menu_;
    if (placement() == Placement::Phone) {
        if (popover && menu) {
            popover->setContentViewController(menu, true);
            popover->setPopoverContentSize(menu->preferredContentSize(), true);
            popover->pinPopoverToPhoneScreenBottomAnimated(true);
        }
    } else {
        closePicker(imagePicker);
        if (popover) {
            if (auto view = popover->presentedView())
                popover->presentPopoverFromRect(popover->presentedRect(), view, popover->popoverArrowDirection(), true);
            else if (auto item = popover->presentedBarButtonItem())
                popover->presentPopoverFromBarButtonItem(item, popover->popoverArrowDirection(), true);
            if (menu)
                popover->setPopoverContentSize(menu->preferredContentSize(), true);
        }
    }
    // Once the popover holds the menu again, the extra strong reference has done its work.
    menu_.reset();
}

// The picker is a navigation controller and can change the status bar's look as it moves between
// screens, so the topmost controller is asked to work it out again.
void MYRCameraRollAction::navigationControllerWillShowViewController(ui::NavigationController&, ui::ViewController&,
                                                                     bool)
{
    if (auto top = twk::UIViewTopMostViewController())
        top->setNeedsStatusBarAppearanceUpdate();
}

// Dismissing the popover without choosing gives up the whole pick, unlike cancel, which goes back
// to the menu.
void MYRCameraRollAction::popoverPresentationControllerDidDismissPopover(ui::PopoverPresentationController&)
{
    menu_.reset();
    doneStrategy();
}

void MYRCameraRollAction::popoverControllerDidDismissPopover(ui::PopoverController&)
{
    systemPopover_.reset();
    menu_.reset();
    doneStrategy();
}
