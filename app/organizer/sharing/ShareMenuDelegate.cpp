/*
 * Supplies the share menu with content and carries out what surrounds a share. showIn opens the
 * menu, willPresentInView prepares the open-in entry, and shareDestinationChosen decides whether
 * the chosen entry may go on. shareItemsForDestination then builds a package, a layered file or a
 * flat image, depending on the destination. shareStarted and shareCompleted bracket the share
 * itself: what the first begins, the second ends, after it has recorded the result and removed the
 * temporary package. The page and project are read afresh from the model at each step.
 */
#include "app/organizer/sharing/ShareMenuDelegate.h"

#include "app/analytics/AnalyticConstants.h"
#include "app/analytics/AnalyticService.h"
#include "app/core/base/RootViewHost.h"
#include "app/core/base/SuspendManager.h"
#include "app/model/AppData.h"
#include "app/model/AppDataConstants.h"
#include "app/model/AppState.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/coaching/CoachingWIPView.h"
#include "app/organizer/sharing/FolivoCommands.h"
#include "app/organizer/sharing/OpenInActivity.h"
#include "app/organizer/base/CoachingCommands.h"
#include "app/organizer/base/SendToCommands.h"
#include "app/page/PageContents.h"
#include "app/page/ProjectPage.h"
#include "app/pagecommands/PageCommands.h"
#include "kit/Localization.h"
#include "kit/account/TWKAccountModel.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/ui/kernel/Application.h"

namespace {

constexpr std::size_t kWorkInProgressNameUnits = 55;
const char* const kTamsorMimeType = "image/vnd.voruza.tamsor";
const char* const kJPEGMimeType = "image/jpeg";

// Null without a model or an open page; callers take that as nothing to share.
std::shared_ptr<PageContents> openPage()
{
    auto model = Model::instance();
    return model ? model->pageContents() : nullptr;
}

std::shared_ptr<TWKProjectAsset> focusedProject()
{
    auto model = Model::instance();
    return model ? TWKProjectAssetBehind(model->project()) : nullptr;
}

// Metadata of the project's rendition for that type; none without a focused project.
void addMetadata(VoruzaPublishShareItem& item, const std::string& type)
{
    if (auto project = focusedProject())
        if (auto metadata = project->createMetadataForRenditionWithType(type))
            item[kVoruzaPublishShareMenuItemKeyXMPMetadata] = metadata;
}

// The first `units` UTF-16 units, never ending inside a surrogate pair.
std::string cutToUnits(const std::string& text, std::size_t units)
{
    std::size_t counted = 0, at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t weight = bytes == 4 ? 2 : 1;
        if (counted + weight > units)
            break;
        counted += weight;
        at += bytes;
    }
    // A sequence cut short at the end of the text can push the position past it, hence the
    // minimum.
    return text.substr(0, std::min(at, text.size()));
}

} // namespace

// The menu is a process-wide object, so a later call replaces the delegate set by an earlier one.
std::shared_ptr<ShareMenuDelegate> ShareMenuDelegate::init()
{
    auto delegate = std::make_shared<ShareMenuDelegate>();
    auto menu = VoruzaPublishShareMenu::sharedInstance();
    menu->setDelegate(delegate);
    menu->setAccentColor(ViewConstants::accentColor());
    return delegate;
}

std::string ShareMenuDelegate::shareString()
{
    const std::string link = ns::AppConfiguration::stringForKey(ns::AppConfiguration::kShareStoreShortLink);
    std::string text =
        twk::LocalizeZString("$$$/PellocToolsView/share/shareString=Made with Voruza Tamsor Pelloc\nGet it at: ^0\n");
    // The link goes in where the translation puts the placeholder. Just the first one is replaced,
    // and a translation without it stays as it is.
    if (auto at = text.find("^0"); at != std::string::npos)
        text.replace(at, 2, link);
    return text;
}

std::string ShareMenuDelegate::replaceIllegalCharacters(const std::string& text)
{
    return SendToCommands::replaceIllegalCharacters(text);
}

// Does nothing while a share is in progress, or without a view to anchor to or a controller to
// present from.
void ShareMenuDelegate::showIn(const std::shared_ptr<ui::View>& view, ui::Rect fromRect)
{
    auto model = Model::instance();
    if (model && model->sharingInProgress())
        return;
    auto root = RootViewHost::current();
    auto controller = root ? root->presentingViewController() : nullptr;
    if (!view || !controller || !controller->view())
        return;
    // The button's rectangle, in the presenting controller's view.
    const ui::Rect rect =
        view == controller->view() ? fromRect : view->convertRectToView(fromRect, controller->view().get());
    // The rectangle must already be in the controller's view coordinates; the button may sit in a
    // nested view, hence the conversion above.
    VoruzaPublishShareMenu::sharedInstance()->showIn(controller, rect, ui::PopoverArrowDirectionUp);
}

void ShareMenuDelegate::dismiss()
{
    VoruzaPublishShareMenu::sharedInstance()->dismiss();
}

// Builds a new open-in entry for each presentation, because the button's place may have changed.
// The view must be owned by a shared_ptr, as shared_from_this is called on it.
void ShareMenuDelegate::willPresentInView(ui::View& view, ui::Rect buttonRect)
{
    openInActivity_ =
        OpenInActivity::initWithButtonFrame(buttonRect, std::static_pointer_cast<ui::View>(view.shared_from_this()));
    continueSharing_ = true;
}

// Returns a list of one item, or nothing when no page is open or its content can't be built. The
// page travels inside the item, so that shareCompleted records the result on the page that was
// shared, even if another is open by then.
std::optional<VoruzaPublishShareItems> ShareMenuDelegate::shareItemsForDestination(const std::string& destination)
{
    auto contents = openPage();
    auto item = initializeImageData(destination);
    if (!item || !contents)
        return std::nullopt;
    (*item)[kProjectPageKey] = ProjectPage::initWithPage(contents->page());
    (*item)[kVoruzaPublishShareMenuItemKeyName] = nameForDestination(destination);
    if (destination == kVoruzaPublishShareMenuDestinationFolivoWIP) {
        // A page shared before sends its id along, which ties the share to the existing work in
        // progress. Without the id the key is left out.
        const ns::Value wipId = contents->wipId();
        if (!wipId.isNull())
            (*item)[kVoruzaPublishShareMenuItemKeyWipId] = wipId;
        (*item)[kVoruzaPublishShareMenuItemKeyProjectTags] = std::vector<std::string>{"Drawing", "VoruzaPelloc"};
        (*item)[kVoruzaPublishShareMenuItemKeyFacebookAppId] = FolivoConstants::voruzaPublishFacebookAppID();
    }
    return VoruzaPublishShareItems{std::move(*item)};
}

// Picks the form of the content: a package for one destination, a layered file for two, and a flat
// image for everything else, including a destination not named here.
std::optional<VoruzaPublishShareItem> ShareMenuDelegate::initializeImageData(const std::string& destination)
{
    if (!openPage())
        return std::nullopt;
    if (destination == kVoruzaPublishShareMenuDestinationPushToLinovar)
        return initializeLinovarImageData();
    if (destination == kVoruzaPublishShareMenuDestinationCopyQJ ||
        destination == kVoruzaPublishShareMenuDestinationPushToTamsor)
        return initializeMultiLayerImageData();
    return initializeSingleLayerImageData();
}

// Reads the whole package into memory and also passes on its URL. Once an item is returned, the
// file belongs to the share, and shareCompleted deletes it by that URL.
std::optional<VoruzaPublishShareItem> ShareMenuDelegate::initializeLinovarImageData()
{
    auto url = SendToCommands::createSharePackageFromPelloc(openPage());
    if (!url)
        return std::nullopt;
    auto bytes = ns::FileManager::defaultManager()->contentsAtPath(url->path());
    if (!bytes) {
        // Nothing is shared, so nobody else removes the package.
        (void)ns::FileManager::defaultManager()->removeItemAtPath(url->path());
        return std::nullopt;
    }
    VoruzaPublishShareItem item;
    item[kFileURLKey] = *url;
    item[kVoruzaPublishShareMenuItemKeyData] = std::move(*bytes);
    item[kVoruzaPublishShareMenuItemKeyDataType] = AppDataConstants::sharePackageMimeType();
    item[kVoruzaPublishShareMenuItemKeyDataExtension] = AppDataConstants::sharePackageExtension();
    return item;
}

// Flattens the page with its images and background into one picture, so no data type or extension
// is set. The metadata is made for JPEG.
std::optional<VoruzaPublishShareItem> ShareMenuDelegate::initializeSingleLayerImageData()
{
    auto image = SendToCommands::createShareImageFromPelloc(
        openPage(), ShareImageContent{.includeAllImages = true, .includeBackground = true});
    if (!image)
        return std::nullopt;
    VoruzaPublishShareItem item;
    item[kVoruzaPublishShareMenuItemKeyImage] = image;
    addMetadata(item, kJPEGMimeType);
    return item;
}

// Keeps the layers apart and hands over data with its type and extension, where the flat form
// hands over an image.
std::optional<VoruzaPublishShareItem> ShareMenuDelegate::initializeMultiLayerImageData()
{
    auto layered = SendToCommands::createShareImageLayersFromPelloc(openPage());
    if (!layered)
        return std::nullopt;
    VoruzaPublishShareItem item;
    item[kVoruzaPublishShareMenuItemKeyData] = layered;
    item[kVoruzaPublishShareMenuItemKeyDataType] = std::string(kTamsorMimeType);
    item[kVoruzaPublishShareMenuItemKeyDataExtension] = std::string("psd");
    addMetadata(item, kTamsorMimeType);
    return item;
}

// The name depends on the destination: the share text for the More entry, the shortened project
// name for a work in progress, otherwise the project name with the page's number.
std::string ShareMenuDelegate::nameForDestination(const std::string& destination) const
{
    if (destination == kVoruzaPublishShareMenuDestinationMore)
        return shareString();
    auto project = focusedProject();
    const std::string projectName = project ? project->name() : std::string();
    if (destination == kVoruzaPublishShareMenuDestinationFolivoWIP) {
        // The default name says nothing about the work, so it becomes an empty title.
        std::string name = projectName == AppDataConstants::pellocBookPrefix() ? std::string() : projectName;
        // The cut comes first, so the limit of 55 units applies to the project name before illegal
        // characters are replaced.
        return replaceIllegalCharacters(cutToUnits(name, kWorkInProgressNameUnits));
    }
    auto contents = openPage();
    const std::int64_t index = project && contents ? project->indexOfDocument(contents->page()) : 0;
    // The index counts from 0 and the name from 1: the third page of a project called Trees gives
    // "Trees - Pelloc 3" where the label isn't translated. Without a project or page the number is
    // 1.
    return replaceIllegalCharacters(projectName + " - " + twk::LocalizeZString("$$$/ShareMenuDelegate/Pelloc=Pelloc") +
                                    " " + std::to_string(index + 1));
}

// Answers through continueSharing, at once or after the coaching card closes. A work in progress
// shows the card until it has been marked as seen; other destinations go straight on.
void ShareMenuDelegate::shareDestinationChosen(const std::string& destination,
                                               std::function<void(bool)> continueSharing)
{
    auto model = Model::instance();
    auto state = model && model->appData() ? model->appData()->appState() : nullptr;
    // A publish, copy or push chosen signed out signs in first, a sign-in the person started: the account model,
    // which lets the sign-in screens show only for such a sign-in, would otherwise refuse them and the entry would
    // end without a word, or with a failure that offers nothing. Allowed only once the entry goes on: the screen's
    // end takes it away again (TWKAccountModel::handleDismissLoginUI), and an entry that stops here shows none.
    auto goOn = [destination, continueSharing] {
        if (destination == kVoruzaPublishShareMenuDestinationFolivoWIP ||
            destination == kVoruzaPublishShareMenuDestinationCopyQJ ||
            destination == kVoruzaPublishShareMenuDestinationPushToTamsor ||
            destination == kVoruzaPublishShareMenuDestinationPushToLinovar) {
            auto auth = VoruzaUXAuthManager::sharedManager();
            auto account = TWKAccountModel::instance();
            // Both sources must agree that nobody is signed in. If the account model is in another
            // state, the permission isn't given.
            if (auth && !auth->isAuthenticated() && account &&
                account->authenticationState() == TWKAuthenticationState::SignedOut)
                account->allowSignInScreensForEntry();
        }
        continueSharing(true);
    };
    // A missing app state counts as not seen, so the card is shown.
    if (destination != kVoruzaPublishShareMenuDestinationFolivoWIP || (state && state->hasSeenWIPCoachingView())) {
        goOn();
        return;
    }
    auto root = RootViewHost::current();
    // With no root view there is nowhere to show the card, so the share is refused instead of left
    // waiting for an answer.
    if (!root) {
        continueSharing(false);
        return;
    }
    // Cleared before the card appears and set again by its continue button. The closing handler
    // can thus tell going on from merely closing the card.
    continueSharing_ = false;
    auto card = CoachingWIPView::coachingWIPView();
    std::weak_ptr<ShareMenuDelegate> weak = shared_from_this();
    card->setOnContinue([weak] {
        if (auto self = weak.lock())
            self->continueSharing_ = true;
        // Marked as seen on continue alone, so someone who closes the card another way meets it
        // again next time. This happens even if the delegate is gone.
        CoachingCommands::markWIPCoachingViewAsSeen();
    });
    // Runs when the card has closed. The entry goes on if the delegate still exists and continue
    // was pressed; in any other case the menu is told to stop, so it gets an answer either way.
    root->showModalView(card, true, [weak, continueSharing, goOn] {
        auto self = weak.lock();
        if (self && self->continueSharing_)
            goOn();
        else
            continueSharing(false);
    });
}

// Registers a suspend client for the length of the share. shareCompleted must follow, as it
// releases the client and calls endSharing.
void ShareMenuDelegate::shareStarted(const std::string&)
{
    PageCommands::beginSharing();
    if (auto suspend = SuspendManager::instance())
        suspendClientKey_ = suspend->addSuspendClient();
}

// Runs for cancelled and failed shares too. Feedback and tracking depend on completed, but the
// clean-up at the end doesn't. Returns the controller to present from, or null without a root
// view.
std::shared_ptr<ui::ViewController> ShareMenuDelegate::shareCompleted(bool completed,
                                                                      const VoruzaPublishShareItems& items,
                                                                      const ns::DictionaryPtr& returnedData,
                                                                      const std::optional<std::string>& chosen,
                                                                      const ns::ErrorPtr& error)
{
    // The sheet reports its chosen activity, none when it closed without one.
    const std::string destination = chosen.value_or(std::string());
    auto root = RootViewHost::current();
    if (destination == kVoruzaPublishShareMenuDestinationFolivoWIP) {
        std::shared_ptr<ProjectPage> page;
        // A missing entry or one of another type leaves the page null; the pointer form of
        // any_cast doesn't throw.
        if (!items.empty())
            if (auto found = items.front().find(kProjectPageKey); found != items.front().end())
                if (auto p = std::any_cast<std::shared_ptr<ProjectPage>>(&found->second))
                    page = *p;
        const ns::Value wipId =
            returnedData ? returnedData->objectForKey(kVoruzaPublishShareMenuItemKeyWipId) : ns::Value();
        // Called whatever the outcome, since publishWipCompleted decides for itself what a failure
        // or cancellation means.
        FolivoCommands::publishWipCompleted(completed, page, wipId, error);
    } else if (completed && root) {
        if (destination == kVoruzaPublishShareMenuDestinationCopyQJ)
            root->showSaveToQJFinishedHUD();
        else if (destination == kVoruzaPublishShareMenuDestinationPushToTamsor ||
                 destination == kVoruzaPublishShareMenuDestinationPushToLinovar)
            root->showSendToDesktopFinishedHUD();
    }
    // Destinations with no action of their own are tracked as a general share with the destination
    // as its type. For a sheet that named no activity, that type is an empty string.
    if (completed) {
        if (destination == kVoruzaPublishShareMenuDestinationCopyQJ)
            AnalyticService::trackActionWithId(kAnalyticTrackSendToQJ);
        else if (destination == kVoruzaPublishShareMenuDestinationPushToTamsor)
            AnalyticService::trackActionWithId(kAnalyticTrackSendToTamsor);
        else if (destination == kVoruzaPublishShareMenuDestinationPushToLinovar)
            AnalyticService::trackActionWithId(kAnalyticTrackSendToLinovar);
        else if (destination == kVoruzaPublishShareMenuDestinationFolivoWIP)
            AnalyticService::trackActionWithId(kAnalyticTrackPublishFolivoWIP);
        else
            AnalyticService::trackActionWithId(kAnalyticTrackShare,
                                               ns::Dictionary::create({{kAnalyticShareType, destination}}));
    }
    // The package was written for this destination alone, and its URL is in the item put there by
    // initializeLinovarImageData. It is deleted whether or not the share succeeded.
    if (destination == kVoruzaPublishShareMenuDestinationPushToLinovar && !items.empty())
        if (auto found = items.front().find(kFileURLKey); found != items.front().end())
            if (auto url = std::any_cast<ns::URL>(&found->second)) {
                auto files = ns::FileManager::defaultManager();
                if (files->fileExistsAtPath(url->path()))
                    (void)files->removeItemAtPath(url->path()); // the share's outcome stands either way
            }
    // Comes last, after the page has its result and the package is gone, so the share counts as in
    // progress until then.
    PageCommands::endSharing();
    if (auto suspend = SuspendManager::instance())
        suspend->removeSuspendClient(suspendClientKey_);
    suspendClientKey_.reset();
    return root ? root->presentingViewController() : nullptr;
}

// True when the open page already has a work in progress, the same condition under which
// shareItemsForDestination sends its id. The menu's wording and the share therefore agree.
bool ShareMenuDelegate::useRevisionTextInMenu()
{
    auto contents = openPage();
    return contents && !contents->wipId().isNull();
}

std::vector<std::string> ShareMenuDelegate::excludedActivityTypesForMore()
{
    return {"com.apple.UIKit.activity.AssignToContact"};
}

// Prefers the application's address when the system can open it, and falls back to the web page.
// With neither, nothing happens.
void ShareMenuDelegate::openAppURL(const std::optional<ns::URL>& appURL, const std::optional<ns::URL>& webURL)
{
    auto application = ui::Application::sharedApplication();
    if (appURL && application->canOpenURL(appURL->absoluteString()))
        (void)application->openURL(appURL->absoluteString());
    else if (webURL)
        (void)application->openURL(webURL->absoluteString());
}
