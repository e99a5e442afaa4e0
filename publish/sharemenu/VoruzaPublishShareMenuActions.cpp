/*
 * Runs the share menu's publish and more entries, from the tap to the report to the host. Both ask
 * the host through the shared menu whether to go on, and fetch the items only once it agrees.
 * Publishing then passes to a single held object, which fills the editor's specs from the first
 * item and is driven afterwards by the editor's callbacks. The more entry keeps its items and
 * sheet in the action itself until the sheet's completion handler runs. In both, the kept items
 * are moved out before the host hears of the end, so its answer can begin another share.
 */
#include "publish/sharemenu/VoruzaPublishShareMenuActions.h"

#include "model/storage/dcx/VoruzaDCXMetadata.h"
#include "platform/foundation/objects/Value.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Device.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/system/ActivityViewController.h"
#include "platform/ui/system/AssetsLibrary.h"
#include "publish/VoruzaPublishComponent.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/base/GXLocalization.h"

#include "publish/sharemenu/VoruzaPublishShareMenuSupport.h"

using voruzapublishsharemenu::imageOf;
using voruzapublishsharemenu::kitText;
using voruzapublishsharemenu::reportsPadIdiom;
using voruzapublishsharemenu::valueOf;

namespace {

// Set only by the main thread.
std::shared_ptr<VoruzaPublishShareMenuPublishWip>& heldPublish()
{
    // Empty until instance() fills it and again after release(), so null means that no publish
    // object is held.
    static std::shared_ptr<VoruzaPublishShareMenuPublishWip> instance;
    return instance;
}

} // namespace

// Publish.

void VoruzaPublishShareMenuFolivoWIPAction::runAction()
{
    auto menu = VoruzaPublishShareMenu::sharedInstance();
    // True means online. When offline the menu has already shown the alert, and the host is not
    // asked at all.
    if (!menu->showAlertIfNotOnline(
            kitText("IDS_SHARE_MENU_ERROR_TITLE_NO_NETWORK_FOR_FOLIVO_SHARE", "No network connection to publish"),
            std::string()))
        return;
    // The continuation gets copies of both members and does not capture the action, so it stays
    // valid however late the host calls it. The presenter is kept alive by its copy, while the URL
    // delegate remains weak.
    auto presenter = presenting_;
    auto urlDelegate = urlDelegate_;
    menu->shareDestinationChosen(kVoruzaPublishShareMenuDestinationFolivoWIP, [presenter, urlDelegate](bool goOn) {
        if (!goOn)
            return;
        auto items = VoruzaPublishShareMenu::sharedInstance()->shareItemsForDestination(
            kVoruzaPublishShareMenuDestinationFolivoWIP);
        if (!items || items->empty())
            return;
        VoruzaPublishShareMenuFolivoCommands::publishWipForShareItems(*items, presenter, urlDelegate);
    });
}

// Items must not be empty, since front() is read below; runAction() has checked this before
// calling.
void VoruzaPublishShareMenuFolivoCommands::publishWipForShareItems(
    const VoruzaPublishShareItems& items, const std::shared_ptr<ui::ViewController>& presenter,
    const std::weak_ptr<VoruzaPublishURLDelegate>& urlDelegate)
{
    auto publish = VoruzaPublishShareMenuPublishWip::instance();
    // True only from wipPublishDidStart() until donePublish(). An editor that is open but has not
    // begun its upload does not count as publishing.
    if (publish->isPublishing()) {
        presentError(voruzapublishsharemenu::NSCommandFailed(std::string(), std::string(),
                                                             "IDS_SHARE_MENU_ERROR_TITLE_PUBLISH_ALREADY_IN_PROGRESS",
                                                             "Another publish is in progress", nullptr));
        return;
    }
    // Set for each publish, with an empty string when the first item has no id, so that the id of
    // an earlier share does not carry over.
    VoruzaPublish::sharedInstance().setFacebookAppId(
        valueOf<std::string>(items.front(), kVoruzaPublishShareMenuItemKeyFacebookAppId).value_or(std::string()));
    publish->publish(items, presenter, urlDelegate);
}

// The object has to be owned by a shared_ptr, as make_shared does here, because publish() and
// publishFinishedSuccessfully() call shared_from_this().
std::shared_ptr<VoruzaPublishShareMenuPublishWip> VoruzaPublishShareMenuPublishWip::instance()
{
    if (!heldPublish())
        heldPublish() = std::make_shared<VoruzaPublishShareMenuPublishWip>();
    return heldPublish();
}

std::shared_ptr<VoruzaPublishShareMenuPublishWip> VoruzaPublishShareMenuPublishWip::existing()
{
    return heldPublish();
}

void VoruzaPublishShareMenuPublishWip::release()
{
    heldPublish().reset();
}

void VoruzaPublishShareMenuPublishWip::presentError(const ns::ErrorPtr& error, const std::string& message,
                                                    const std::string& comment)
{
    if (!error)
        return;
    // Errors already in the command domain are shown as they are. For others a new command error
    // is built from the caller's message and comment, and the given error is not passed on; the
    // failure callbacks log its description beforehand.
    if (error->domain() == voruzapublishsharemenu::kCommandErrorDomain) {
        VoruzaPublishShareMenuAnyCommand::presentError(error);
        return;
    }
    VoruzaPublishShareMenuAnyCommand::presentError(voruzapublishsharemenu::NSCommandFailed(message, comment, nullptr));
}

void VoruzaPublishShareMenuPublishWip::publish(const VoruzaPublishShareItems& items,
                                               const std::shared_ptr<ui::ViewController>& presenter,
                                               const std::weak_ptr<VoruzaPublishURLDelegate>& urlDelegate)
{
    if (publishing_)
        return;
    // The whole list is kept although only the first item is published, because the host gets all
    // the items back in shareCompleted().
    items_ = items;
    urlDelegate_ = urlDelegate;
    if (items_.empty())
        return;
    const VoruzaPublishShareItem& first = items_.front();
    auto image = imageOf(first);
    // Nothing to publish: nothing shown, nothing reported.
    if (!image)
        return;
    auto specs = VoruzaPublishWIPSpecs::create();
    specs->setImage(*image);
    specs->setMetadata(
        valueOf<std::shared_ptr<VoruzaDCXMutableMetadata>>(first, kVoruzaPublishShareMenuItemKeyXMPMetadata)
            .value_or(nullptr));
    // The id is set only when the item has one and it is not a null value; otherwise the specs are
    // left without an original id.
    if (auto wipId = valueOf<ns::Value>(first, kVoruzaPublishShareMenuItemKeyWipId); wipId && !wipId->isNull())
        specs->setOriginalWIPId(*wipId);
    specs->setTitle(valueOf<std::string>(first, kVoruzaPublishShareMenuItemKeyName));
    specs->setTags(valueOf<std::vector<std::string>>(first, kVoruzaPublishShareMenuItemKeyProjectTags)
                       .value_or(std::vector<std::string>()));
    // This object becomes the editor's delegate, and the rest of the publish happens in the wip
    // callbacks below.
    VoruzaPublish::sharedInstance().showWorkInProgressEditorWithSpecs(specs, presenter, shared_from_this());
}

std::shared_ptr<ui::ViewController> VoruzaPublishShareMenuPublishWip::donePublish(const VoruzaPublishShareItems& items,
                                                                                  const ns::DictionaryPtr& returnedData,
                                                                                  bool success,
                                                                                  const ns::ErrorPtr& error)
{
    // Cleared before the host is told, so isPublishing() is already false if the host starts
    // another publish from shareCompleted().
    publishing_ = false;
    return VoruzaPublishShareMenu::sharedInstance()->shareCompleted(
        success, items, returnedData, std::string(kVoruzaPublishShareMenuDestinationFolivoWIP), error);
}

// Ends the publish on failure as well as on success; the success flag is merely passed through.
// The order matters: items are moved out, the held object is let go, and only then is the host
// told. A publish started from the host's answer thus gets a fresh object from instance() and
// cannot overwrite the items being reported.
std::shared_ptr<ui::ViewController>
VoruzaPublishShareMenuPublishWip::publishFinishedSuccessfully(bool success, const ns::DictionaryPtr& returnedData,
                                                              const ns::ErrorPtr& error)
{
    // The host may start the next publish from its answer; this one is over first.
    auto keep = shared_from_this();
    const VoruzaPublishShareItems items = std::move(items_);
    items_.clear();
    // Lets go only if this object is still the held one, so a newer publish is not dropped. The
    // local reference keeps this object alive for the donePublish() call that follows.
    if (heldPublish() == keep)
        release();
    return donePublish(items, returnedData, success, error);
}

void VoruzaPublishShareMenuPublishWip::wipPublishDidClose()
{
    // The editor may close while the upload still runs. Items and object must then survive,
    // because the completion or failure callback reports them.
    if (publishing_)
        return;
    items_.clear();
    // Comes last, as it may drop the final reference to this object; no member may be touched
    // after it.
    if (heldPublish().get() == this)
        release();
}

void VoruzaPublishShareMenuPublishWip::wipPublishDidStart()
{
    // Set before the host hears of the start, so a publish attempted from shareStarted() is turned
    // away as already in progress.
    publishing_ = true;
    VoruzaPublishShareMenu::sharedInstance()->shareStarted(kVoruzaPublishShareMenuDestinationFolivoWIP);
}

std::shared_ptr<ui::ViewController> VoruzaPublishShareMenuPublishWip::wipPublishDidComplete(const ns::Value& wipId,
                                                                                            const ns::Value& revisionId)
{
    // Null ids are left out instead of stored. With a work id and a null revision id, for example,
    // the host receives a dictionary with one entry.
    auto returned = ns::Dictionary::create();
    if (!wipId.isNull())
        returned->setObject(wipId, kVoruzaPublishShareMenuItemKeyWipId);
    if (!revisionId.isNull())
        returned->setObject(revisionId, kVoruzaPublishShareMenuItemKeyRevisionId);
    return publishFinishedSuccessfully(true, returned, nullptr);
}

// The host gets shareCompleted() with false in every case, and only the alert varies. Code 1 skips
// the alert, whatever the error's domain; a null error reaches presentError(), which shows nothing
// for it.
void VoruzaPublishShareMenuPublishWip::wipPublishDidFail(const ns::ErrorPtr& error)
{
    ns::logError("wipPublishDidFail: error: " + (error ? error->description() : std::string("(null)")));
    // Code 1 is the user's own cancel of the upload.
    if (!error || error->code() != 1)
        presentError(error, "IDS_SHARE_MENU_ERROR_TITLE_CANNOT_PUBLISH", "Cannot publish error message");
    (void)publishFinishedSuccessfully(false, nullptr, error); // a failure shows no closing screen
}

// Unlike a failed upload, this makes no exception for code 1. It does not look at publishing_
// either, so the host can hear of the end without having heard of a start.
void VoruzaPublishShareMenuPublishWip::wipEditDidFail(const ns::ErrorPtr& error)
{
    ns::logError("wipEditDidFail: error: " + (error ? error->description() : std::string("(null)")));
    presentError(error, "IDS_SHARE_MENU_ERROR_TITLE_CANNOT_PUBLISH", "Cannot publish error message");
    (void)publishFinishedSuccessfully(false, nullptr, error); // a failure shows no closing screen
}

void VoruzaPublishShareMenuPublishWip::openAppURL(const std::optional<ns::URL>& appURL,
                                                  const std::optional<ns::URL>& webURL)
{
    // The delegate is held weakly; if the host has gone, the request is dropped.
    if (auto delegate = urlDelegate_.lock())
        delegate->openAppURL(appURL, webURL);
}

// More.

void VoruzaPublishShareMenuMoreAction::runAction()
{
    // Weak in both closures. The host may answer after the action is gone, and the action owns the
    // sheet whose completion handler is set below, so a strong capture there would form a cycle.
    std::weak_ptr<VoruzaPublishShareMenuMoreAction> weak = shared_from_this();
    VoruzaPublishShareMenu::sharedInstance()->shareDestinationChosen(
        kVoruzaPublishShareMenuDestinationMore, [weak](bool goOn) {
            auto self = weak.lock();
            if (!self)
                return;
            auto menu = VoruzaPublishShareMenu::sharedInstance();
            auto popover = self->presentingPopover();
            if (!goOn) {
                if (popover)
                    popover->dismissPopoverAnimated(true);
                // The menu is told explicitly after the dismissal, and also when there was no
                // popover left to dismiss.
                menu->dismissedPopover();
                return;
            }
            auto items = menu->shareItemsForDestination(kVoruzaPublishShareMenuDestinationMore);
            if (!items || items->empty())
                return;
            // Kept in the action until sheetClosed() hands them to the host.
            self->items_ = std::move(*items);
            std::vector<std::any> activityItems;
            for (const VoruzaPublishShareItem& item : self->items_) {
                // Each item adds its image, its name, both or neither. One item with both and a
                // second with only a name give three entries: image, name, name.
                if (auto image = imageOf(item))
                    activityItems.push_back(std::make_shared<const cg::Image>(*image));
                if (auto name = valueOf<std::string>(item, kVoruzaPublishShareMenuItemKeyName))
                    activityItems.push_back(*name);
            }
            auto sheet = ui::ActivityViewController::create(std::move(activityItems), menu->activityTypesForMore());
            const bool pad = reportsPadIdiom();
            if (pad) {
                sheet->setModalTransitionStyle(ui::ModalTransitionStyle::CoverVertical);
                sheet->setModalPresentationStyle(ui::ModalPresentationStyle::None);
            } else {
                // The action holds its own reference to the transition delegate, until
                // popoverControllerDidDismissPopover() or the next share on this path replaces it.
                self->transitionDelegate_ = VoruzaPublishComponentModalTransitionDelegate::create();
                sheet->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
                sheet->setTransitioningDelegate(self->transitionDelegate_);
            }
            // The print type is added to the host's own exclusions, so the host can exclude more
            // types but cannot bring printing back.
            auto excluded = menu->excludedActivityTypesForMore();
            excluded.push_back(kVoruzaPublishShareMenuPrintActivityType);
            sheet->setExcludedActivityTypes(std::move(excluded));
            self->sheet_ = sheet;
            sheet->setCompletionHandler([weak](const std::optional<std::string>& type, bool completed) {
                if (auto action = weak.lock())
                    action->sheetClosed(type, completed);
            });
            if (pad) {
                // Where the menu pointed, with the menu gone.
                const ui::Rect rect = popover ? popover->presentedRect() : ui::Rect{};
                // Rectangle and view are both read before the popover is dismissed, since the
                // sheet is anchored to them afterwards. Without a view there is nothing to anchor
                // to and the sheet is not presented.
                auto view = popover ? popover->presentedView() : nullptr;
                if (popover)
                    popover->dismissPopoverAnimated(false);
                menu->dismissedPopover();
                if (view)
                    sheet->presentFromRect(rect, view, ui::PopoverArrowDirectionUp);
            } else {
                // Here the sheet needs a presenter instead of an anchor, and it is presented
                // before the popover is dismissed.
                if (auto presenter = self->presentingViewController())
                    presenter->presentViewController(sheet, true);
                if (popover)
                    popover->dismissPopoverAnimated(true);
                menu->dismissedPopover();
            }
        });
}

void VoruzaPublishShareMenuMoreAction::sheetClosed(const std::optional<std::string>& activityType, bool completed)
{
    auto menu = VoruzaPublishShareMenu::sharedInstance();
    // The start is reported only now that the sheet has closed, directly before the end, and also
    // when the user cancelled.
    menu->shareStarted(kVoruzaPublishShareMenuDestinationMore);
    // Moved to a local so that the host's answer may start a new share, which fills items_ and
    // sheet_ again, without disturbing the report.
    const VoruzaPublishShareItems items = std::move(items_);
    items_.clear();
    sheet_.reset();
    (void)menu->shareCompleted(completed, items, nullptr, activityType, nullptr); // the sheet has closed already
    // Only saving to the camera roll goes further. A sheet closed without a chosen activity has no
    // type, which compares unequal and returns here.
    if (activityType != ui::kActivityTypeSaveToCameraRoll)
        return;
    const auto status = ui::AssetsLibrary::authorizationStatus();
    // NotDetermined counts as no refusal, so it brings no alert; every status other than these two
    // does.
    if (status == ui::AuthorizationStatus::Authorized || status == ui::AuthorizationStatus::NotDetermined)
        return;
    if (auto presenter = presentingViewController())
        presenter->presentViewController(
            GXAlertUtilities::okButtonAlertControllerWithTitle(
                kitText("IDS_SHARE_MENU_NEED_CAMERA_ROLL_AUTH_ALERT_TITLE", "Access to Pictures needed"),
                kitText("IDS_SHARE_MENU_NEED_CAMERA_ROLL_AUTH_ALERT_MESSAGE",
                        "Allow access to your pictures to save images"),
                ui::AlertControllerStyle::Alert),
            true);
}

void VoruzaPublishShareMenuMoreAction::popoverControllerDidDismissPopover(ui::PopoverController&)
{
    transitionDelegate_.reset();
}
