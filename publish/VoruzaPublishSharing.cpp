// The completion step of the publish flows: the late cancel's undo, the social posts, the success report, the
// host's did-complete and the success screen; and the project flow's one failure report.
#include "publish/VoruzaPublish.h"

#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "platform/foundation/text/Format.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/system/SocialRequest.h"
#include "publish/VoruzaPublishAccountStore.h"
#include "publish/VoruzaPublishReplies.h"
#include "publish/VoruzaPublishSuccessViewController.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/kit/VoruzaPublishNavigationController.h"
#include "publish/kit/base/GXLocalization.h"

namespace {

// The account type the host's text message is told: Twitter's code.
constexpr std::int64_t kTwitterAccountType = 4;
constexpr const char kTwitterStatusPath[] = "/1.1/statuses/update.json";
constexpr const char kFacebookFeedPath[] = "/v2.2/me/feed";
constexpr const char kShareFormatEnglish[] = "Check out new work on my @Folivo portfolio: \"%@\" %@";

// The address with a "/" after a closing "-", which the networks would otherwise cut off their link.
std::string shareAddress(const std::optional<ns::URL>& url)
{
    std::string address = url ? url->absoluteString() : std::string();
    if (!address.empty() && address.back() == '-')
        address += '/';
    return address;
}

std::optional<ns::URL> endpoint(ui::SocialServiceType service, const char* path)
{
    const auto host = ui::SocialRequest::serviceHost(service);
    if (!host)
        return std::nullopt;
    std::string base = host->absoluteString();
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return ns::URL::URLWithString(base + path);
}

void post(ui::SocialServiceType service, const char* path, const std::map<std::string, std::string>& parameters,
          const ui::AccountPtr& account)
{
    const auto url = endpoint(service, path);
    if (!url)
        return;
    ui::SocialRequest request(service, ui::SocialRequestMethod::POST, *url, parameters);
    request.setAccount(account);
    if (service == ui::SocialServiceType::Twitter) {
        // Fire and forget: nobody hears how a tweet went.
        request.performRequestWithHandler(nullptr);
        return;
    }
    request.performRequestWithHandler(
        [](const ns::Data& body, const std::optional<ns::HTTPURLResponse>&, const ns::ErrorPtr& error) {
            if (error)
                return;
            // Read and dropped: the post's outcome is neither shown nor logged.
            (void)VoruzaPublishFacebookReplyErrorMessage(body.view());
        });
}

// What the two posts need of one ending.
struct Share {
    const VoruzaPublishSharingSpecs& specs;
    std::optional<ns::URL> url;
    std::string text;
    const char* twitterKey;
    // The host's own tweet, when it writes one.
    std::function<std::optional<std::optional<std::string>>(const std::optional<ns::URL>&, const std::string&)>
        hostText;
};

void postSharing(const Share& share)
{
    const std::string address = shareAddress(share.url);
    const std::optional<ns::URL> url = ns::URL::URLWithString(address);
    if (share.specs.isSharingOnTwitter() && share.specs.twitterAccount()) {
        const std::string shortened = VoruzaPublishShortenedShareText(share.text);
        std::optional<std::string> status;
        if (auto own = share.hostText ? share.hostText(url, shortened) : std::nullopt)
            status = *own;
        else
            status = ns::formatLocalized(
                GXLocalizedStringFromBundle(share.twitterKey, kShareFormatEnglish, VoruzaPublish::bundle()),
                kShareFormatEnglish, {shortened, address});
        if (status)
            VoruzaPublish::postToTwitterWithParameters({{"status", *status}}, share.specs.twitterAccount());
    }
    if (share.specs.isSharingOnFacebook() && share.specs.facebookAccount())
        VoruzaPublish::postToFacebookWithParameters({{"link", address}}, share.specs.facebookAccount());
}

// The success screen in a publishing navigation controller whose Close goes through the facade's dismissal.
std::shared_ptr<ui::NavigationController>
successNavigation(const std::shared_ptr<VoruzaPublishSuccessViewController>& screen, VoruzaPublishActionType type,
                  const std::shared_ptr<VoruzaPublishDelegate>& delegate)
{
    auto navigation = VoruzaPublishNavigationController::createWithRootViewController(screen);
    std::weak_ptr<ui::NavigationController> weak = navigation;
    // The block keeps the host, which the screen itself holds weakly: a host that lets go of itself once told of
    // the success still hears where the user goes from the screen.
    screen->setDismissBlock([weak, delegate, type] {
        VoruzaPublish::sharedInstance().dismissPublishNavigationController(weak.lock(), type, delegate);
    });
    return navigation;
}

std::shared_ptr<VoruzaPublishSuccessViewController>
wipSuccessScreen(const ns::Value& wipId, const std::shared_ptr<VoruzaPublishWIPRevision>& revision,
                 const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate)
{
    auto screen = VoruzaPublishSuccessViewController::create();
    screen->setContentType(VoruzaPublishSuccessContentType::WorkInProgress);
    screen->setWipID(wipId);
    screen->setRevision(revision);
    screen->setWipDelegate(delegate);
    screen->setContentImage(VoruzaPublishWIPSpecs::sharedSpecs()->wipImage());
    return screen;
}

void reportSuccess(const char* target)
{
    VoruzaAnalyticsSDKReporter::trackSharingAction(VoruzaAnalyticsShareTypePublishSuccess, target);
}

} // namespace

void VoruzaPublish::postToTwitterWithParameters(const std::map<std::string, std::string>& parameters,
                                                const ui::AccountPtr& account)
{
    post(ui::SocialServiceType::Twitter, kTwitterStatusPath, parameters, account);
}

void VoruzaPublish::postToFacebookWithParameters(const std::map<std::string, std::string>& parameters,
                                                 const ui::AccountPtr& account)
{
    post(ui::SocialServiceType::Facebook, kFacebookFeedPath, parameters, account);
}

void VoruzaPublish::removePreferredAccountWithType(std::int64_t type)
{
    auto& store = VoruzaPublishAccountStore::sharedAccountStore();
    // A type with no item removes nothing; that is no failure for the host.
    if (type == 1 || type == 2)
        (void)store.removePreferredAccountWithTypeIdentifier(VoruzaPublishAccountTypeIdentifierFacebook);
    if (type == 1 || type == 4)
        (void)store.removePreferredAccountWithTypeIdentifier(VoruzaPublishAccountTypeIdentifierTwitter);
}

void VoruzaPublish::shareProjectIfNecessary(const std::shared_ptr<VoruzaPublishProject>& project,
                                            const std::shared_ptr<ui::ViewController>& presenter,
                                            const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    auto& kit = sharedInstance();
    const ns::Value projectId = project ? project->projectId : ns::Value();
    if (kit.isCancellingProjectEditorTask()) {
        handleProjectUploadError(nullptr, projectId, delegate);
        return;
    }
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    std::weak_ptr<VoruzaPublishProjectDelegate> weak = delegate;
    postSharing({*specs, project ? project->url : std::nullopt, specs->title().value_or(std::string()),
                 "IDS_FOLIVOSDK_UPLOAD_PROJECT_SHARE_TWITTER_BODY",
                 [weak](const std::optional<ns::URL>& url,
                        const std::string& text) -> std::optional<std::optional<std::string>> {
                     auto host = weak.lock();
                     if (!host || !host->implementsProjectPublishStringForExternalAccount())
                         return std::nullopt;
                     return host->projectPublishStringForExternalAccount(kTwitterAccountType, url, text);
                 }});
    reportSuccess(VoruzaAnalyticsShareTargetFolivoProject);

    std::shared_ptr<ui::ViewController> on;
    if (delegate && delegate->implementsProjectPublishDidComplete())
        on = delegate->projectPublishDidComplete(projectId);
    const bool show = !(delegate && delegate->implementsProjectPublishShouldPresentSuccessPopup() &&
                        !delegate->projectPublishShouldPresentSuccessPopup());
    if (show) {
        auto screen = VoruzaPublishSuccessViewController::create();
        screen->setContentType(VoruzaPublishSuccessContentType::Project);
        screen->setProject(project);
        screen->setProjectDelegate(delegate);
        screen->setContentImage(specs->coverImageCropped());
        kit.presentPublishNavigationController(
            successNavigation(screen, VoruzaPublishActionTypeProjectPublish, delegate), on ? on : presenter,
            VoruzaPublishActionTypeProjectPublish, delegate);
    }
    specs->resetSpecs();
}

void VoruzaPublish::shareWIP(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip,
                             const std::shared_ptr<ui::ViewController>&,
                             const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate)
{
    auto& kit = sharedInstance();
    const ns::Value wipId = wip ? wip->workInProgressId : ns::Value();
    if (kit.isCancellingWIPEditorTask()) {
        // Nobody waits for the delete; the host hears the cancel.
        VoruzaPublishWorkInProgress::deleteWipWithId(wipId, nullptr);
        handleWIPUploadError(nullptr, delegate);
        return;
    }
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    std::weak_ptr<VoruzaPublishWIPDelegate> weak = delegate;
    const auto hostText = [weak](const std::optional<ns::URL>& url,
                                 const std::string& text) -> std::optional<std::optional<std::string>> {
        auto host = weak.lock();
        if (!host || !host->implementsWipPublishStringForExternalAccount())
            return std::nullopt;
        return host->wipPublishStringForExternalAccount(kTwitterAccountType, url, text);
    };
    postSharing({*specs, wip ? wip->url : std::nullopt, wip ? wip->title.value_or(std::string()) : std::string(),
                 "IDS_FOLIVOSDK_UPLOAD_WIP_SHARE_TWITTER_BODY", hostText});
    reportSuccess(VoruzaAnalyticsShareTargetFolivoWIP);

    if (!delegate)
        return;
    if (delegate->implementsWipPublishShouldPresentSuccessPopup() && !delegate->wipPublishShouldPresentSuccessPopup()) {
        specs->resetSpecs();
        return;
    }
    if (!delegate->implementsWipPublishDidComplete())
        return;
    auto screen = wipSuccessScreen(wipId, wip ? wip->latestRevision() : nullptr, delegate);
    auto navigation = successNavigation(screen, VoruzaPublishActionTypeWIPPublish, delegate);
    if (auto on = delegate->wipPublishDidComplete(wipId, ns::Value()))
        kit.presentPublishNavigationController(navigation, on, VoruzaPublishActionTypeWIPPublish, delegate);
    specs->resetSpecs();
}

void VoruzaPublish::shareWIPRevision(const std::shared_ptr<VoruzaPublishWIPRevision>& revision,
                                     const std::shared_ptr<ui::ViewController>& presenter,
                                     const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate)
{
    auto& kit = sharedInstance();
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    if (kit.isCancellingWIPEditorTask()) {
        // Only a new revision was made; a details change leaves nothing to delete.
        if (!specs->originalWIPId().isNull() && revision)
            VoruzaPublishWorkInProgress::deleteRevisionWithId(revision->revisionId, specs->originalWIPId(), nullptr);
        handleWIPUploadError(nullptr, delegate);
        return;
    }
    std::weak_ptr<VoruzaPublishWIPDelegate> weak = delegate;
    const auto hostText = [weak](const std::optional<ns::URL>& url,
                                 const std::string& text) -> std::optional<std::optional<std::string>> {
        auto host = weak.lock();
        if (!host || !host->implementsWipPublishStringForExternalAccount())
            return std::nullopt;
        return host->wipPublishStringForExternalAccount(kTwitterAccountType, url, text);
    };
    postSharing({*specs, revision ? revision->shortUrl : std::nullopt,
                 revision ? revision->revisionDescription.value_or(std::string()) : std::string(),
                 "IDS_FOLIVOSDK_UPLOAD_WIP_REVISION_SHARE_TWITTER_BODY", hostText});
    reportSuccess(VoruzaAnalyticsShareTargetFolivoWIP);

    const ns::Value wipId = !specs->originalWIPId().isNull() ? specs->originalWIPId() : specs->workInProgressId();
    std::shared_ptr<ui::ViewController> on;
    if (delegate && delegate->implementsWipPublishDidComplete() && !wipId.isNull())
        on = delegate->wipPublishDidComplete(wipId, revision ? revision->revisionId : ns::Value());
    if (delegate && delegate->implementsWipPublishShouldPresentSuccessPopup() &&
        !delegate->wipPublishShouldPresentSuccessPopup()) {
        specs->resetSpecs();
        return;
    }
    auto screen = wipSuccessScreen(wipId, revision, delegate);
    kit.presentPublishNavigationController(successNavigation(screen, VoruzaPublishActionTypeWIPPublish, delegate),
                                           on ? on : presenter, VoruzaPublishActionTypeWIPPublish, delegate);
    specs->resetSpecs();
}

void VoruzaPublish::handleProjectUploadError(const std::shared_ptr<VoruzaPublishNetworkResponse>& response,
                                             const ns::Value& projectId,
                                             const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    auto& kit = sharedInstance();
    // Only a project this flow made is deleted; nobody waits for the answer.
    if (!projectId.isNull() && VoruzaPublishProjectSpecs::sharedSpecs()->projectId().isNull())
        VoruzaPublishProject::deleteProjectWithId(projectId, nullptr);
    const bool cancelled = kit.isCancellingProjectEditorTask();
    if (cancelled)
        kit.setIsCancellingProjectEditorTask(false);
    const ns::ErrorPtr error =
        uploadFailureError(response, cancelled, "IDS_FOLIVOSDK_UPLOAD_PROJECT_FAILED_ERROR_MESSAGE",
                           "The project publishing task was cancelled.");
    VoruzaAnalyticsSDKReporter::trackSharingAction(VoruzaAnalyticsShareTypePublishFailure,
                                                   VoruzaAnalyticsShareTargetFolivoProject);
    if (delegate)
        delegate->projectPublishDidFail(error);
}
