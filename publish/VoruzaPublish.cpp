/*
 * Opens the publishing editors and viewers for a host app and cancels the requests an editor has
 * running. An editor passes three gates in order: the network check, the sign-in, then the loading
 * of existing content with its images; a viewer passes the network check alone. The steps are
 * asynchronous, so their blocks hold the host's delegate and presenter weakly and come back
 * through the shared instance. Failures before the editor opens are reported to the delegate.
 */
#include "publish/VoruzaPublish.h"

#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/graphics/HSB.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/NavigationController.h"
#include "publish/VoruzaPublishAccountStore.h"
#include "publish/VoruzaPublishComponent.h"
#include "publish/VoruzaPublishReplies.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/VoruzaPublishWIPViewController.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/requests/VoruzaPublishAPIPaths.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/people/VoruzaPublishTalentSearch.h"
#include "publish/kit/VoruzaPublishNavigationController.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/base/GXLocalization.h"

namespace {

// Ties every lookup to the kit's own bundle, so callers pass just the key and the English text.
std::string text(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, VoruzaPublish::bundle());
}

// An identifier as one path segment's text; empty for anything that is no number or text.
std::string idText(const ns::Value& value)
{
    // Tested before the number case, so true gives empty text and never turns into an identifier;
    // the number 42 gives "42".
    if (value.isBool())
        return {};
    if (value.isNumber())
        return std::to_string(value.integerValue());
    return value.stringOr();
}

// Downloads the images at those addresses off the main thread, then hands them, in order, to `done` on the main
// thread. An address that is not fetchable, or whose image fails, is skipped.
void downloadImages(std::vector<std::string> addresses, std::function<void(std::vector<cg::Image>)> done)
{
    // The fetches run one after another in this single block, which keeps the images in the order
    // of their addresses. An empty list takes the same way round, so the callback still runs, with
    // no images.
    ns::dispatch::async(ns::dispatch::globalQueue(), [addresses = std::move(addresses), done = std::move(done)] {
        std::vector<cg::Image> images;
        for (const std::string& address : addresses) {
            if (!VoruzaPublishIsDownloadableAddress(address))
                continue;
            ns::ErrorPtr error;
            cg::Image image = ns::ImageDownloadCache::fetchImage(address, &error);
            // Success is judged by the image having an area. A skipped address leaves no gap: if
            // the second of three fails, two images arrive, so a position in the result need not
            // match the position in the addresses.
            if (image.width() > 0 && image.height() > 0)
                images.push_back(std::move(image));
            else
                ns::logWarning("an image of the edited content was skipped: " + address);
        }
        // The block is mutable because the images are moved on into the callback; in a const block
        // they would be copied.
        ns::dispatch::async(ns::dispatch::mainQueue(),
                            [done, images = std::move(images)]() mutable { done(std::move(images)); });
    });
}

ns::ErrorPtr tooSmallError()
{
    const std::string title = text("IDS_FOLIVOSDK_UPLOAD_WIP_FAILED_PROMPT_TITLE", "Cannot Upload Work in Progress");
    const std::string message =
        text("IDS_FOLIVOSDK_UPLOAD_WIP_FAILED_PROMPT_MESSAGE", "Image must be at least 640 x 320");
    // The message is stored twice, under the kit's own key and under the general description key,
    // so code that knows only the latter still has a text to show.
    return ns::Error::create(VoruzaPublishErrorDomain, VoruzaPublishErrorCodeImageTooSmall,
                             ns::Dictionary::create({{VoruzaPublishErrorTitleKey, title},
                                                     {VoruzaPublishErrorMessageKey, message},
                                                     {ns::kLocalizedDescriptionKey, message}}));
}

// A publish that failed before its flow: the analytics first, then the host.
VoruzaPublish::ErrorBlock projectPublishFailure(std::weak_ptr<VoruzaPublishProjectDelegate> delegate)
{
    // The delegate is held weakly because the block may wait through a whole sign-in. The
    // analytics event is sent even when the host is gone by then.
    return [delegate](const ns::ErrorPtr& error) {
        VoruzaAnalyticsSDKReporter::trackSharingAction(VoruzaAnalyticsShareTypePublishFailure,
                                                       VoruzaAnalyticsShareTargetFolivoProject);
        if (auto host = delegate.lock())
            host->projectPublishDidFail(error);
    };
}

VoruzaPublish::ErrorBlock wipPublishFailure(std::weak_ptr<VoruzaPublishWIPDelegate> delegate)
{
    // Same order as for projects, with the work in progress as the share target. It also serves
    // the size check, which calls it at once.
    return [delegate](const ns::ErrorPtr& error) {
        VoruzaAnalyticsSDKReporter::trackSharingAction(VoruzaAnalyticsShareTypePublishFailure,
                                                       VoruzaAnalyticsShareTargetFolivoWIP);
        if (auto host = delegate.lock())
            host->wipPublishDidFail(error);
    };
}

using CancelRows = std::vector<std::pair<const char*, std::optional<std::string>>>;

// Cancels the client's requests of each row; a row whose identifier is unknown names no request that could run.
void cancelRows(const CancelRows& rows)
{
    auto client = VoruzaPublishAPIClient::sharedClient();
    if (!client)
        return;
    // The method is matched along with the path, since one address can serve several: a revision's
    // path appears below with both PUT and GET.
    for (const auto& [method, path] : rows)
        if (path)
            client->cancelAllHTTPOperationsWithMethod(std::string(method), *path);
}

void presentOfflineAlert(const std::shared_ptr<ui::ViewController>& presenter, const char* titleKey, const char* title,
                         const char* messageKey, const char* message)
{
    // With no presenter there is no alert, but goesOnline still turns the action down.
    if (!presenter)
        return;
    auto alert = GXAlertUtilities::okButtonAlertControllerWithTitle(text(titleKey, title), text(messageKey, message),
                                                                    ui::AlertControllerStyle::Alert);
    presenter->presentViewController(alert, true);
}

} // namespace

VoruzaPublish& VoruzaPublish::sharedInstance()
{
    // Made on first use and never deleted, so a block that runs late while the process shuts down
    // still finds a live object.
    static VoruzaPublish* kit = new VoruzaPublish();
    return *kit;
}

void VoruzaPublish::setFacebookAppId(std::string id)
{
    // This copy has to come before the move in the next line, which leaves the parameter without a
    // dependable value.
    facebookAppId_ = id;
    VoruzaPublishAccountStore::sharedAccountStore().setFacebookAppId(std::move(id));
}

void VoruzaPublish::setAccentColor(const ui::Color& color)
{
    // Our colours are device RGB: the hue, saturation and brightness branch; the given alpha is dropped.
    cg::HSB hsb = cg::hsbFromColor(color);
    // Full opacity here makes the base colour match the two variants, which are built with alpha 1
    // as well.
    hsb.alpha = 1.0;
    accentColor_ = cg::colorFromHSB(hsb);
    // Lighter means less saturation, darker means less brightness. With saturation 0.8 and
    // brightness 0.6, the light variant has saturation 0.6 and the dark one has brightness 0.45;
    // the hue stays the same.
    lightAccentColor_ = cg::colorFromHSB({hsb.hue, hsb.saturation * 0.75, hsb.brightness, 1.0});
    darkAccentColor_ = cg::colorFromHSB({hsb.hue, hsb.saturation, hsb.brightness * 0.75, 1.0});
}

void VoruzaPublish::clearAccentColor()
{
    // All three go together, as they were set together, so no variant of a former accent colour is
    // left behind.
    accentColor_.reset();
    lightAccentColor_.reset();
    darkAccentColor_.reset();
}

bool VoruzaPublish::isFolivoApp() const
{
    // The flag lives in the kit bundle; no copy is held here that could disagree with it.
    return GXKitBundle::isFolivoApp();
}

void VoruzaPublish::setIsFolivoApp(bool folivo)
{
    GXKitBundle::setIsFolivoApp(folivo);
}

// Offline check and alerts.

bool VoruzaPublish::shouldShowOfflineErrorAndCancelForDelegate(VoruzaPublishDelegate* delegate)
{
    // The host is asked only if it implements the question. No delegate, or one without an answer,
    // means yes: show the alert and cancel.
    if (delegate && delegate->implementsShouldShowNetworkConnectionErrorAndCancel())
        return delegate->shouldShowNetworkConnectionErrorAndCancel();
    return true;
}

bool VoruzaPublish::goesOnline(VoruzaPublishDelegate* delegate,
                               void (VoruzaPublish::*alert)(const std::shared_ptr<ui::ViewController>&),
                               const std::shared_ptr<ui::ViewController>& presenter)
{
    // True means go ahead, which is not quite the same as being online: a host that answers no to
    // the question above lets the action run while offline. Callers must return at once on false,
    // as the alert has been handed out by then.
    auto reachability = VoruzaNetworkReachability::sharedNetworkReachability();
    // The monitor's flag follows the network only once it listens; starting it again does nothing.
    (void)reachability->startNotifier();
    // The order matters: the delegate is asked only when the network is down, so an online call
    // never reaches the host.
    if (reachability->isOnline() || !shouldShowOfflineErrorAndCancelForDelegate(delegate))
        return true;
    (this->*alert)(presenter);
    return false;
}

void VoruzaPublish::showOfflineAlertForProfileEditWithPresentingViewController(
    const std::shared_ptr<ui::ViewController>& presenter)
{
    presentOfflineAlert(presenter, "IDS_FOLIVOSDK_EDIT_PROFILE_OFFLINE_ERROR_PROMPT_TITLE", "Cannot Edit Profile",
                        "IDS_FOLIVOSDK_EDIT_PROFILE_OFFLINE_ERROR_PROMPT_MESSAGE",
                        "Your profile cannot be edited at this time. Please check your network connection and try "
                        "again.");
}

void VoruzaPublish::showOfflineAlertForProjectPublishWithPresentingViewController(
    const std::shared_ptr<ui::ViewController>& presenter)
{
    presentOfflineAlert(presenter, "IDS_FOLIVOSDK_UPLOAD_PROJECT_OFFLINE_FAILED_PROMPT_TITLE", "Cannot Upload Project",
                        "IDS_FOLIVOSDK_UPLOAD_PROJECT_OFFLINE_FAILED_PROMPT_MESSAGE",
                        "Your project cannot be uploaded at this time. Please check your network connection and try "
                        "again.");
}

void VoruzaPublish::showOfflineAlertForWIPPublishWithPresentingViewController(
    const std::shared_ptr<ui::ViewController>& presenter)
{
    presentOfflineAlert(presenter, "IDS_FOLIVOSDK_UPLOAD_WIP_OFFLINE_FAILED_PROMPT_TITLE",
                        "Cannot Upload Work in Progress", "IDS_FOLIVOSDK_UPLOAD_WIP_OFFLINE_FAILED_PROMPT_MESSAGE",
                        "Your work in progress cannot be uploaded at this time. Please check your network connection "
                        "and try again.");
}

void VoruzaPublish::showOfflineAlertForProjectViewWithPresentingViewController(
    const std::shared_ptr<ui::ViewController>& presenter)
{
    presentOfflineAlert(presenter, "IDS_FOLIVOSDK_PROJECT_VIEW_OFFLINE_ERROR_PROMPT_TITLE", "Cannot View Project",
                        "IDS_FOLIVOSDK_PROJECT_VIEW_OFFLINE_ERROR_PROMPT_MESSAGE",
                        "The project cannot be edited at this time. Please check your network connection and try "
                        "again.");
}

// Sign-in gate.

// Editors.

void VoruzaPublish::showProjectEditorWithSpecs(const std::shared_ptr<VoruzaPublishProjectSpecs>& specs,
                                               const std::shared_ptr<ui::ViewController>& presenter,
                                               const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    // The alert is passed as a member function, so the shared check can show the text that fits
    // this action.
    if (!goesOnline(delegate.get(), &VoruzaPublish::showOfflineAlertForProjectPublishWithPresentingViewController,
                    presenter))
        return;
    // Sign-in can take as long as the person likes; strong references in the blocks would keep the
    // host and its screen alive all that time.
    std::weak_ptr<VoruzaPublishProjectDelegate> weakDelegate = delegate;
    std::weak_ptr<ui::ViewController> weakPresenter = presenter;
    loginIfNecessaryForActionType(
        VoruzaPublishActionTypeProjectPublish, presenter,
        [specs, weakPresenter, weakDelegate](const std::shared_ptr<VoruzaAuthUserProfile>&) {
            // Done inside the signed-in block, so this reset is not reached when sign-in fails. It
            // clears the shared state of the last project, which
            // showLastProjectEditorWithPresentingViewController depends on.
            VoruzaPublishProjectSpecs::sharedSpecs()->resetSpecs();
            sharedInstance().loadProjectAndContinue(specs, weakPresenter.lock(), weakDelegate.lock());
        },
        projectPublishFailure(weakDelegate));
}

void VoruzaPublish::loadProjectAndContinue(const std::shared_ptr<VoruzaPublishProjectSpecs>& specs,
                                           const std::shared_ptr<ui::ViewController>& presenter,
                                           const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    // Without specs or a project identifier there is nothing to fetch: the editor opens for a new
    // project. Otherwise the project is loaded, the specs are filled from it, and the images
    // follow.
    if (!specs || specs->projectId().isNull()) {
        continueShowingProjectEditorWithSpecs(specs, presenter, delegate);
        return;
    }
    std::weak_ptr<VoruzaPublishProjectDelegate> weakDelegate = delegate;
    std::weak_ptr<ui::ViewController> weakPresenter = presenter;
    VoruzaPublishProject::projectWithId(
        specs->projectId(),
        [specs, weakPresenter, weakDelegate](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            // Any gap gives null here: no response, no result, or a result that is no project.
            // They all take the one failure path below.
            auto project = response && response->result ? response->result.modelAs<VoruzaPublishProject>() : nullptr;
            if (!project) {
                // Reported as a failed edit, not a failed publish, and without the analytics event
                // that projectPublishFailure sends. With no response at all, the error is null.
                if (auto host = weakDelegate.lock())
                    host->projectEditDidFail(response ? response->error : nullptr);
                return;
            }
            // Filled before the images are looked at, because the tests below read the specs as
            // they stand after this step.
            VoruzaPublishFillProjectSpecs(*specs, *project);
            // The cover when the host gave none, then the module images when the host asked to rebuild them.
            std::vector<std::string> cover;
            if (!specs->coverImage() && project->coverImageUrl)
                cover.push_back(project->coverImageUrl->absoluteString());
            // A missing list and an empty one mean different things. Missing leaves the images
            // alone, empty asks for them to be rebuilt from the project, and a filled list is kept
            // as given.
            const bool rebuild = specs->images() && specs->images()->empty();
            std::vector<std::string> modules;
            if (rebuild)
                modules = VoruzaPublishModuleImageAddresses(project->modules, isPad() ? VoruzaPublishImageSize::Pad
                                                                                      : VoruzaPublishImageSize::Full);
            // The two downloads are nested so that the editor opens once, after both. When nothing
            // needs fetching, the empty lists still pass through and reach the same end.
            downloadImages(std::move(cover), [specs, modules, rebuild, weakPresenter,
                                              weakDelegate](std::vector<cg::Image> covers) mutable {
                // A cover that could not be fetched is no failure; the specs simply keep no new
                // cover and the flow goes on.
                if (!covers.empty())
                    specs->setCoverImage(std::move(covers.front()));
                downloadImages(std::move(modules),
                               [specs, rebuild, weakPresenter, weakDelegate](std::vector<cg::Image> images) {
                                   // If not one module image arrived, the list stays empty as the
                                   // host gave it.
                                   if (rebuild && !images.empty())
                                       specs->setImages(std::move(images));
                                   // The references are locked again only now. Either can have
                                   // become null during the downloads, so the next step is called
                                   // with whatever is left.
                                   sharedInstance().continueShowingProjectEditorWithSpecs(specs, weakPresenter.lock(),
                                                                                          weakDelegate.lock());
                               });
            });
        });
}

void VoruzaPublish::showWorkInProgressEditorWithSpecs(const std::shared_ptr<VoruzaPublishWIPSpecs>& specs,
                                                      const std::shared_ptr<ui::ViewController>& presenter,
                                                      const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate)
{
    if (!goesOnline(delegate.get(), &VoruzaPublish::showOfflineAlertForWIPPublishWithPresentingViewController,
                    presenter))
        return;
    std::weak_ptr<VoruzaPublishWIPDelegate> weakDelegate = delegate;
    std::weak_ptr<ui::ViewController> weakPresenter = presenter;
    loginIfNecessaryForActionType(
        VoruzaPublishActionTypeWIPPublish, presenter,
        [specs, weakPresenter, weakDelegate](const std::shared_ptr<VoruzaAuthUserProfile>&) {
            // Unlike the project path, no shared specs are reset at this point.
            sharedInstance().loadRevisionAndContinue(specs, weakPresenter.lock(), weakDelegate.lock());
        },
        wipPublishFailure(weakDelegate));
}

void VoruzaPublish::loadRevisionAndContinue(const std::shared_ptr<VoruzaPublishWIPSpecs>& specs,
                                            const std::shared_ptr<ui::ViewController>& presenter,
                                            const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate)
{
    if (!specs)
        return;
    // Both identifiers are needed to edit a revision. A work in progress without a revision
    // identifier counts as a new upload and has to bring its own image.
    const bool editsRevision = !specs->workInProgressId().isNull() && !specs->revisionId().isNull();
    if (!editsRevision) {
        const cg::Image* image = specs->image() ? &*specs->image() : nullptr;
        // Size is measured after dividing by the scale. An image 1280 wide at scale 2 counts as
        // 640 and passes; one 1000 wide at scale 2 counts as 500 and is refused.
        const double width = image ? image->width() / image->scale() : 0;
        const double height = image ? image->height() / image->scale() : 0;
        // The limits themselves are allowed: exactly 640 by 320 goes through. A missing image has
        // size 0 by 0 and is refused with the same error.
        if (width < 640 || height < 320) {
            // Builds the failure block and runs it right away, so this refusal is counted and
            // reported like a failed sign-in.
            wipPublishFailure(delegate)(tooSmallError());
            return;
        }
        continueShowingWorkInProgressEditorWithSpecs(specs, presenter, delegate);
        return;
    }
    // An edit of an existing revision belongs to no original. That identifier is also read when
    // cancelling, where it names the target of a POST, so an old value must not stay.
    specs->setOriginalWIPId(ns::Value());
    // An image from the host spares the request altogether; the specs then go on exactly as the
    // host filled them.
    if (specs->image()) {
        continueShowingWorkInProgressEditorWithSpecs(specs, presenter, delegate);
        return;
    }
    std::weak_ptr<VoruzaPublishWIPDelegate> weakDelegate = delegate;
    std::weak_ptr<ui::ViewController> weakPresenter = presenter;
    VoruzaPublishWorkInProgress::wipWithId(
        specs->workInProgressId(),
        [specs, weakPresenter, weakDelegate](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            auto wip = response && response->result ? response->result.modelAs<VoruzaPublishWorkInProgress>() : nullptr;
            // The work in progress alone is not enough: the revision with the given identifier has
            // to be found in it, or the edit fails as if nothing had loaded.
            auto revision = wip ? VoruzaPublishMatchingRevision(*wip, specs->revisionId()) : nullptr;
            if (!revision) {
                if (auto host = weakDelegate.lock())
                    host->wipEditDidFail(response ? response->error : nullptr);
                return;
            }
            VoruzaPublishFillWIPSpecs(*specs, *wip, *revision);
            // Holds one address at most. A revision without an image path leaves it empty, and the
            // editor still opens by way of the same callback.
            std::vector<std::string> addresses;
            if (auto image = revision->image(); image && image->path)
                addresses.push_back(*image->path);
            downloadImages(std::move(addresses), [specs, weakPresenter, weakDelegate](std::vector<cg::Image> images) {
                // When the download fails, the specs keep the state they had and the editor opens
                // all the same.
                if (!images.empty())
                    specs->setImage(std::move(images.front()));
                sharedInstance().continueShowingWorkInProgressEditorWithSpecs(specs, weakPresenter.lock(),
                                                                              weakDelegate.lock());
            });
        });
}

void VoruzaPublish::showLastWorkInProgressEditorWithPresentingViewController(
    const std::shared_ptr<ui::ViewController>& presenter, const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate)
{
    // The shared specs hold the last editor's state. Without an image there is nothing to resume,
    // so this returns before the network check and shows no alert.
    if (!VoruzaPublishWIPSpecs::sharedSpecs()->wipImage())
        return;
    if (!goesOnline(delegate.get(), &VoruzaPublish::showOfflineAlertForWIPPublishWithPresentingViewController,
                    presenter))
        return;
    std::weak_ptr<VoruzaPublishWIPDelegate> weakDelegate = delegate;
    std::weak_ptr<ui::ViewController> weakPresenter = presenter;
    loginIfNecessaryForActionType(
        VoruzaPublishActionTypeWIPPublish, presenter,
        [weakPresenter, weakDelegate](const std::shared_ptr<VoruzaAuthUserProfile>&) {
            // Locked once and used for both calls below, so the editor and the presentation get
            // the same host.
            auto host = weakDelegate.lock();
            auto editor = VoruzaPublishWIPViewController::create();
            editor->setDelegate(host);
            sharedInstance().presentWorkInProgressScreen(editor, weakPresenter.lock(), host);
        },
        wipPublishFailure(weakDelegate));
}

void VoruzaPublish::showLastProjectEditorWithPresentingViewController(
    const std::shared_ptr<ui::ViewController>& presenter, const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    // The cropped cover is the sign that a project was under way; without it the call does
    // nothing, online or not.
    if (!VoruzaPublishProjectSpecs::sharedSpecs()->coverImageCropped())
        return;
    if (!goesOnline(delegate.get(), &VoruzaPublish::showOfflineAlertForProjectPublishWithPresentingViewController,
                    presenter))
        return;
    std::weak_ptr<VoruzaPublishProjectDelegate> weakDelegate = delegate;
    std::weak_ptr<ui::ViewController> weakPresenter = presenter;
    loginIfNecessaryForActionType(
        VoruzaPublishActionTypeProjectPublish, presenter,
        [weakPresenter, weakDelegate](const std::shared_ptr<VoruzaAuthUserProfile>&) {
            auto host = weakDelegate.lock();
            // Both identifiers are null because the screens are to resume the shared state, not to
            // load a given project.
            const VoruzaPublishScreenArguments arguments{ns::Value(), ns::Value(), host};
            std::vector<std::shared_ptr<ui::ViewController>> screens;
            // The order is that of the steps a person takes: project, cover, info. The first
            // screen becomes the root of the navigation, so the list must not be reordered.
            for (const char* name :
                 {VoruzaPublishProjectViewControllerClass, VoruzaPublishProjectCoverViewControllerClass,
                  VoruzaPublishProjectInfoViewControllerClass}) {
                auto screen = VoruzaPublishScreens::makeAs<ui::ViewController>(name, arguments);
                // Without a cover screen the cover step is passed over.
                if (!screen && std::string(name) == VoruzaPublishProjectCoverViewControllerClass)
                    continue;
                // The project and info screens are required. Everything is built before anything
                // is presented, so stopping here leaves no half-made editor on the screen.
                if (!screen) {
                    ns::logWarning(std::string("the last project editor has no screen ") + name);
                    return;
                }
                screens.push_back(std::move(screen));
            }
            auto navigation = VoruzaPublishNavigationController::createWithRootViewController(screens.front());
            // The root alone is not enough: the full list puts the earlier steps behind the last
            // one, so the person can go back through them. No animation, as the navigation is not
            // presented yet.
            navigation->setViewControllers(screens, false);
            // The block is stored in a screen that the navigation itself owns. A strong reference
            // would close a cycle and neither would be freed.
            std::weak_ptr<ui::NavigationController> weakNavigation = navigation;
            // Only the root screen gets the block, and only if it can be dismissed this way. The
            // block takes the host afresh when it runs, not when it is set.
            if (auto dismissable = std::dynamic_pointer_cast<VoruzaPublishDismissable>(screens.front()))
                dismissable->setDismissBlock([weakNavigation, weakDelegate] {
                    sharedInstance().dismissPublishNavigationController(
                        weakNavigation.lock(), VoruzaPublishActionTypeProjectPublish, weakDelegate.lock());
                });
            sharedInstance().presentPublishNavigationController(navigation, weakPresenter.lock(),
                                                                VoruzaPublishActionTypeProjectPublish, host);
        },
        projectPublishFailure(weakDelegate));
}

// Viewers.

void VoruzaPublish::showProjectWithId(const ns::Value& projectId, const std::shared_ptr<ui::ViewController>& presenter,
                                      const std::shared_ptr<VoruzaPublishProjectViewDelegate>& delegate)
{
    // Projects have no revisions, so a null value fills that place.
    showViewer(VoruzaPublishProjectDisplayViewControllerClass, projectId, ns::Value(), presenter, delegate,
               VoruzaPublishActionTypeProjectView);
}

void VoruzaPublish::showWorkInProgressWithId(const ns::Value& wipId,
                                             const std::shared_ptr<ui::ViewController>& presenter,
                                             const std::shared_ptr<VoruzaPublishWIPViewDelegate>& delegate)
{
    // A null revision means that the caller named none; the overload below passes one on.
    showViewer(VoruzaPublishWIPDisplayViewControllerClass, wipId, ns::Value(), presenter, delegate,
               VoruzaPublishActionTypeWIPView);
}

void VoruzaPublish::showWorkInProgressWithId(const ns::Value& wipId, const ns::Value& revisionId,
                                             const std::shared_ptr<ui::ViewController>& presenter,
                                             const std::shared_ptr<VoruzaPublishWIPViewDelegate>& delegate)
{
    showViewer(VoruzaPublishWIPDisplayViewControllerClass, wipId, revisionId, presenter, delegate,
               VoruzaPublishActionTypeWIPView);
}

void VoruzaPublish::showViewer(const char* className, const ns::Value& identifier, const ns::Value& revisionId,
                               const std::shared_ptr<ui::ViewController>& presenter,
                               const std::shared_ptr<VoruzaPublishComponentDelegate>& delegate,
                               VoruzaPublishActionType type)
{
    // Viewing needs no sign-in, so the network check is the only gate before the screen is made.
    if (!goesOnline(delegate.get(), &VoruzaPublish::showOfflineAlertForProjectViewWithPresentingViewController,
                    presenter))
        return;
    auto viewer = VoruzaPublishScreens::makeAs<ui::ViewController>(className, {identifier, revisionId, delegate});
    // The screen is looked up by name at run time, so a name without a screen shows up only here,
    // as a log line and no presentation.
    if (!viewer) {
        ns::logWarning(std::string("no viewer is registered as ") + className);
        return;
    }
    presentPublishComponent(viewer, presenter, type);
}

void VoruzaPublish::dismissProjectViewerAnimated(bool animated, std::function<void()> completion)
{
    // The type has to be the one showProjectWithId passed on, as it tells the project viewer from
    // the work in progress viewer.
    dismissViewer(VoruzaPublishActionTypeProjectView, animated, std::move(completion));
}

void VoruzaPublish::dismissWorkInProgressViewerAnimated(bool animated, std::function<void()> completion)
{
    dismissViewer(VoruzaPublishActionTypeWIPView, animated, std::move(completion));
}

// Cancelling.

void VoruzaPublish::cancelCurrentProjectEditorTask()
{
    // While the flag is up, a second call returns without sending the cancellations again.
    if (cancellingProject_)
        return;
    cancellingProject_ = true;
    // Three sources: the project being edited comes from the shared specs, the draft from the
    // project being worked on, the module from the deletion under way.
    const std::string project = idText(VoruzaPublishProjectSpecs::sharedSpecs()->projectId());
    const std::string draft = operatingProject_ ? idText(operatingProject_->projectId) : std::string();
    const std::string module = idText(deletingModuleId_);
    // The rows name the requests an editor may have running; it need not be known which one is.
    // With a draft but no module being deleted, the module identifier is empty text, and
    // cancelRows passes over any row left without a path.
    cancelRows({
        {"GET", VoruzaPublishAPIClient::path(VoruzaPublishAPIProject, {project})},
        {"POST", std::string(VoruzaPublishAPIProjectEditor)},
        {"POST", VoruzaPublishAPIClient::path(VoruzaPublishAPIProjectEditProjectModules, {draft})},
        {"DELETE", VoruzaPublishAPIClient::path(VoruzaPublishAPIProjectEditProjectModule, {draft, module})},
        {"PUT", VoruzaPublishAPIClient::path(VoruzaPublishAPIProjectEditProject, {draft})},
    });
}

void VoruzaPublish::cancelCurrentWorkInProgressEditorTask()
{
    // Has its own flag, so cancelling a project does not block cancelling a work in progress.
    if (cancellingWIP_)
        return;
    cancellingWIP_ = true;
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    // The original and the current work in progress are separate identifiers and go into different
    // rows: POST uses the original, PUT the current one.
    const std::string original = idText(specs->originalWIPId());
    const std::string wip = idText(specs->workInProgressId());
    const std::string revision = idText(specs->revisionId());
    cancelRows({
        {"POST", std::string(VoruzaPublishAPIWIPs)},
        {"POST", VoruzaPublishAPIClient::path(VoruzaPublishAPIWIP, {original})},
        {"PUT", VoruzaPublishAPIClient::path(VoruzaPublishAPIWIP, {wip})},
        {"PUT", VoruzaPublishAPIClient::path(VoruzaPublishAPIWIPRevision, {wip, revision})},
        {"GET", VoruzaPublishAPIClient::path(VoruzaPublishAPIWIPRevision, {wip, revision})},
    });
}

// Current user.

std::shared_ptr<VoruzaPublishUser> VoruzaPublish::currentUser()
{
    return VoruzaPublishUser::currentUser();
}

namespace {

void refreshTalentSearchFlag()
{
    // The answer arrives later through the callback, so callers cannot count on a fresh flag when
    // this returns.
    VoruzaPublishTalentSearch::isTalentSearchEnabledWithCompletion(
        [](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            // A missing response or result counts as not enabled, so a failed request stores
            // false.
            const bool enabled = response && response->result && response->result.value().boolValue();
            auto defaults = ns::UserDefaults::standardUserDefaults();
            defaults->setBool(enabled, VoruzaPublishLoggedInUserTSEnabledKey);
            // A failed write keeps the flag in memory; the next store writes it again.
            (void)defaults->synchronize();
        });
}

} // namespace

void VoruzaPublish::storeCurrentUser(const std::shared_ptr<VoruzaPublishUser>& user)
{
    // The user is stored first, so the flag is requested when the new user is already in place.
    VoruzaPublishUser::storeCurrentUser(user);
    refreshTalentSearchFlag();
}

void VoruzaPublish::removeCurrentUser()
{
    VoruzaPublishUser::removeCurrentUser();
}

bool VoruzaPublish::isCurrentUserTalentSearchEnabled()
{
    const ns::Value stored =
        ns::UserDefaults::standardUserDefaults()->objectForKey(VoruzaPublishLoggedInUserTSEnabledKey);
    // Null means that no answer was ever stored, which differs from a stored false: only null
    // starts a request.
    if (stored.isNull())
        refreshTalentSearchFlag();
    // The refresh is not waited for. This call still answers from the value read above, and a
    // later call sees the new one.
    return stored.boolValue();
}
