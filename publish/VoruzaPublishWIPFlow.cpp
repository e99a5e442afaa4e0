// The work-in-progress half of the facade: the editor's opening after the sign-in, the three uploads with their
// progress, and the one failure report.
#include "publish/VoruzaPublish.h"

#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "model/storage/dcx/VoruzaDCXMetadata.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/graphics/ImageIO.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/VoruzaPublishWIPPreviewController.h"
#include "publish/VoruzaPublishWIPViewController.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/kit/VoruzaPublishNavigationController.h"
#include "publish/kit/base/GXLocalization.h"

namespace {

// These names are the storage keys of the user's last choice. Changing one makes the value already
// saved under it unreachable.
constexpr const char kPublishWIPFlowFacebookSharingKey[] = "kVoruzaPublishWIPFacebookSharingWasEnabledForLastPublish";
constexpr const char kPublishWIPFlowTwitterSharingKey[] = "kVoruzaPublishWIPTwitterSharingWasEnabledForLastPublish";

std::string joinedTags(const std::vector<std::string>& tags)
{
    std::string out;
    // The separator depends on whether anything has been written yet, so none leads or trails:
    // "ink" and "city" give "ink|city", and an empty list gives an empty string.
    for (const std::string& tag : tags)
        out += (out.empty() ? "" : "|") + tag;
    return out;
}

// The next flow's sharing switches start from these.
void rememberSharing(const VoruzaPublishWIPSpecs& specs)
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setBool(specs.isSharingOnFacebook(), kPublishWIPFlowFacebookSharingKey);
    defaults->setBool(specs.isSharingOnTwitter(), kPublishWIPFlowTwitterSharingKey);
    // A failed write keeps the choice in memory for this run; it is written again at the next upload.
    (void)defaults->synchronize();
}

// The page as JPEG at full quality, with the host's XMP embedded when there is one.
ns::Data encodedImage(const VoruzaPublishWIPSpecs& specs)
{
    // Without an image the result is empty data, and the metadata is not looked at.
    if (!specs.wipImage())
        return {};
    ns::Data data(cg::encodeImage(*specs.wipImage(), cg::ImageType::JPEG, cg::ImageWriteOptions{1.0}));
    // The metadata goes into the finished JPEG bytes, so this step has to come after the encoding.
    if (specs.metadata())
        data = VoruzaDCXFileMetadata::addMetadata(specs.metadata(), data);
    return data;
}

// An empty text counts as none: the editor stores its empty description as "".
void putText(const ns::DictionaryPtr& params, const char* key, const std::optional<std::string>& value)
{
    if (value && !value->empty())
        params->setObject(ns::Value(*value), key);
}

// Builds the fields sent along with an image. A new work sends its title, as an empty string if
// there is none; a revision passes withTitle as false and sends no title. Tags and the mature flag
// are set in both cases, while an empty description is left out.
ns::DictionaryPtr uploadParameters(const VoruzaPublishWIPSpecs& specs, bool withTitle)
{
    auto params = ns::Dictionary::create();
    if (withTitle)
        params->setObject(ns::Value(specs.title().value_or(std::string())), "title");
    params->setObject(ns::Value(joinedTags(specs.tags().value_or(std::vector<std::string>()))), "tags");
    params->setObject(specs.matureContent(), "mature");
    putText(params, "description", specs.wipDescription());
    return params;
}

VoruzaPublishUploadProgress progressTo(std::weak_ptr<VoruzaPublishWIPDelegate> delegate)
{
    // Captures the delegate weakly, so the progress callback does not itself keep the host alive
    // during a long upload; reports after the host is gone are dropped.
    return [delegate](std::int64_t written, std::int64_t total, std::int64_t expected) {
        if (auto host = delegate.lock())
            host->wipPublishImageUploadBytesWritten(std::uint64_t(written), total, expected);
    };
}

bool publishWIPFlowCancelling()
{
    // The flag lives on the shared instance, so one cancel reaches whichever step asks next.
    // handleWIPUploadError clears it once the cancel has been reported.
    return VoruzaPublish::sharedInstance().isCancellingWIPEditorTask();
}

} // namespace

// Copies the host's specs into the shared ones, from which the upload methods read, then picks
// what comes next: the preview, the editor, or an immediate upload with no screen.
void VoruzaPublish::continueShowingWorkInProgressEditorWithSpecs(
    const std::shared_ptr<VoruzaPublishWIPSpecs>& specs, const std::shared_ptr<ui::ViewController>& presenter,
    const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate)
{
    // A cancel heard while no flow ran must not fail this one.
    cancellingWIP_ = false;
    auto shared = VoruzaPublishWIPSpecs::sharedSpecs();
    // The reset comes before the copying so that nothing from the previous flow leaks into this
    // one. Below, a field is copied if the host supplied it; otherwise the reset state stands.
    shared->resetSpecs();
    if (specs) {
        if (!specs->workInProgressId().isNull())
            shared->setWorkInProgressId(specs->workInProgressId());
        if (!specs->revisionId().isNull())
            shared->setRevisionId(specs->revisionId());
        if (specs->image())
            shared->setWipImage(specs->image());
        if (!specs->matureContent().isNull())
            shared->setMatureContent(specs->matureContent());
        // A new revision keeps its work in progress's title and collects its tags in the editor.
        if (!specs->originalWIPId().isNull()) {
            // A title or tags passed together with an original work's id are therefore ignored.
            shared->setOriginalWIPId(specs->originalWIPId());
        } else {
            if (specs->title() && !specs->title()->empty())
                shared->setTitle(specs->title());
            if (specs->tags())
                shared->setTags(specs->tags());
        }
        if (specs->wipDescription())
            shared->setWipDescription(specs->wipDescription());
        if (auto metadata = specs->metadata()) {
            // Matches encodedImage, which writes a JPEG and embeds this metadata in it.
            metadata->setPropertyWithPath(
                *VoruzaDCXMetadataPath::createFromSchema(VoruzaDCXMetadata::XMP_NS_DC(), "format"), "image/jpeg");
            shared->setMetadata(metadata);
        }
    }
    VoruzaAnalyticsSDKReporter::trackSharingAction(VoruzaAnalyticsShareTypePublishUXStart,
                                                   VoruzaAnalyticsShareTargetFolivoWIP);

    const std::int64_t options = shared->editingOptions();
    std::shared_ptr<ui::ViewController> screen;
    // The preview is for work that has no id yet. With the preview option set and an id present,
    // the next test opens the editor instead, even if the details option is off. With neither
    // option, screen stays null and the upload starts at once.
    if ((options & VoruzaPublishWIPEditingOptionPreview) && shared->workInProgressId().isNull()) {
        auto preview = VoruzaPublishWIPPreviewController::create();
        preview->setDelegate(delegate);
        screen = preview;
    }
    if (!screen && (options & (VoruzaPublishWIPEditingOptionPreview | VoruzaPublishWIPEditingOptionDetails))) {
        auto editor = VoruzaPublishWIPViewController::create();
        editor->setDelegate(delegate);
        screen = editor;
    }
    if (!screen) {
        // The null session selects the form of the upload that reports progress and handles the
        // response itself.
        if (!shared->originalWIPId().isNull())
            publishWIPRevisionWithPresentingViewController(presenter, delegate, nullptr);
        else
            publishWIPWithPresentingViewController(presenter, delegate, nullptr);
        return;
    }
    presentWorkInProgressScreen(screen, presenter, delegate);
}

void VoruzaPublish::presentWorkInProgressScreen(const std::shared_ptr<ui::ViewController>& screen,
                                                const std::shared_ptr<ui::ViewController>& presenter,
                                                const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate)
{
    auto navigation = VoruzaPublishNavigationController::createWithRootViewController(screen);
    // The navigation controller holds the screen and the screen holds the dismiss block, so a
    // strong capture here would keep all of them alive. The delegate is captured strongly and
    // lives at least as long as the block.
    std::weak_ptr<ui::NavigationController> weakNavigation = navigation;
    if (auto dismissable = std::dynamic_pointer_cast<VoruzaPublishDismissable>(screen))
        dismissable->setDismissBlock([weakNavigation, delegate] {
            sharedInstance().dismissPublishNavigationController(weakNavigation.lock(),
                                                                VoruzaPublishActionTypeWIPPublish, delegate);
        });
    presentPublishNavigationController(navigation, presenter, VoruzaPublishActionTypeWIPPublish, delegate);
}

// Chooses among three uploads by the ids in the shared specs, in this order: an original work's id
// means a new revision, a work id together with a revision id means an edit of the details, and
// anything else posts a new work.
void VoruzaPublish::publishWIPWithPresentingViewController(const std::shared_ptr<ui::ViewController>& presenter,
                                                           const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate,
                                                           const std::shared_ptr<ns::URLSession>& session)
{
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    // Done before the cancel test, so the sharing choice is stored even if this upload is
    // cancelled.
    rememberSharing(*specs);
    if (publishWIPFlowCancelling()) {
        // The null response is enough: handleWIPUploadError sees the cancel flag and builds the
        // error from that.
        handleWIPUploadError(nullptr, delegate);
        return;
    }
    if (!specs->originalWIPId().isNull()) {
        publishWIPRevisionWithPresentingViewController(presenter, delegate, session);
        return;
    }
    // Both ids are required, because the update addresses the work and one of its revisions. With
    // just one of them the code goes on to post a new work.
    if (!specs->workInProgressId().isNull() && !specs->revisionId().isNull()) {
        updateWorkInProgressDetailsWithPresentingViewController(presenter, delegate);
        return;
    }
    const ns::DictionaryPtr params = uploadParameters(*specs, true);
    const ns::Data data = encodedImage(*specs);
    // With a session no callbacks are passed, so neither shareWIP nor handleWIPUploadError is
    // called from here, and the result has to be picked up through the session.
    if (session) {
        VoruzaPublishWorkInProgress::postWipWithData(data, params, session);
    } else {
        // The upload does not keep the presenting screen alive. If it has gone by the time of the
        // response, shareWIP receives a null presenter.
        std::weak_ptr<ui::ViewController> weakPresenter = presenter;
        VoruzaPublishWorkInProgress::postWipWithData(
            data, params, progressTo(delegate),
            [weakPresenter, delegate](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                // A null response counts as a failure, just like an unsuccessful one.
                if (response && response->isSuccessful())
                    shareWIP(response->result.modelAs<VoruzaPublishWorkInProgress>(), weakPresenter.lock(), delegate);
                else
                    handleWIPUploadError(response, delegate);
            });
    }
    // Reached after the request has been handed over, with or without a session. The early returns
    // above skip it, so a cancelled upload reports a failure without a start.
    if (delegate)
        delegate->wipPublishDidStart();
}

void VoruzaPublish::publishWIPRevisionWithPresentingViewController(
    const std::shared_ptr<ui::ViewController>& presenter, const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate,
    const std::shared_ptr<ns::URLSession>& session)
{
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    rememberSharing(*specs);
    if (publishWIPFlowCancelling()) {
        handleWIPUploadError(nullptr, delegate);
        return;
    }
    // No title is sent: the revision is posted under the original work's id and the work keeps the
    // title it has.
    const ns::DictionaryPtr params = uploadParameters(*specs, false);
    const ns::Data data = encodedImage(*specs);
    if (session) {
        VoruzaPublishWorkInProgress::postWipRevisionForWipWithId(specs->originalWIPId(), data, params, session);
    } else {
        std::weak_ptr<ui::ViewController> weakPresenter = presenter;
        VoruzaPublishWorkInProgress::postWipRevisionForWipWithId(
            specs->originalWIPId(), data, params, progressTo(delegate),
            [weakPresenter, delegate](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                if (response && response->isSuccessful())
                    shareWIPRevision(response->result.modelAs<VoruzaPublishWIPRevision>(), weakPresenter.lock(),
                                     delegate);
                else
                    handleWIPUploadError(response, delegate);
            });
    }
    if (delegate)
        delegate->wipPublishDidStart();
}

// Changes an already published work without sending its image, in three chained requests: the
// work's fields, then the revision's fields, then a fetch of the revision for shareWIPRevision. A
// failure in the second step leaves the first one's changes in place.
void VoruzaPublish::updateWorkInProgressDetailsWithPresentingViewController(
    const std::shared_ptr<ui::ViewController>& presenter, const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate)
{
    if (publishWIPFlowCancelling()) {
        handleWIPUploadError(nullptr, delegate);
        return;
    }
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    auto wipPart = ns::Dictionary::create();
    // An empty title leaves the key out of the request instead of sending an empty value.
    putText(wipPart, "title", specs->title());
    if (!specs->matureContent().isNull())
        wipPart->setObject(specs->matureContent(), "mature");
    auto revisionPart = ns::Dictionary::create();
    putText(revisionPart, "description", specs->wipDescription());
    // Unlike the texts, tags are sent even when the list is empty, as an empty string; the key is
    // left out when no list was set.
    if (specs->tags())
        revisionPart->setObject(ns::Value(joinedTags(*specs->tags())), "tags");
    // Copied now because the callbacks run later, when another flow may have reset the shared
    // specs.
    const ns::Value wipId = specs->workInProgressId();
    const ns::Value revisionId = specs->revisionId();
    std::weak_ptr<ui::ViewController> weakPresenter = presenter;
    // Each step goes on only after a success while nobody cancels.
    const auto failed = [delegate](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
        // Returns true once the failure has been reported, so the caller must simply stop. A
        // failed response that arrives during a cancel is still reported as a cancel, because
        // handleWIPUploadError checks the flag first.
        if (!response || !response->isSuccessful()) {
            handleWIPUploadError(response, delegate);
            return true;
        }
        if (publishWIPFlowCancelling()) {
            handleWIPUploadError(nullptr, delegate);
            return true;
        }
        return false;
    };
    VoruzaPublishWorkInProgress::updateWipWithId(
        wipId, wipPart, [=](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            if (failed(response))
                return;
            VoruzaPublishWorkInProgress::updateRevisionWithWipId(
                wipId, revisionId, revisionPart, [=](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                    if (failed(response))
                        return;
                    VoruzaPublishWorkInProgress::wipRevisionWithId(
                        revisionId, wipId, [=](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                            // This step looks for a decoded revision instead of calling failed, so
                            // a cancel that arrives after the second update no longer stops the
                            // sharing.
                            auto revision = response ? response->result.modelAs<VoruzaPublishWIPRevision>() : nullptr;
                            if (revision)
                                shareWIPRevision(revision, weakPresenter.lock(), delegate);
                            else
                                handleWIPUploadError(response, delegate);
                        });
                });
        });
}

// Picks the error for the host. A cancel wins over whatever the response says. Otherwise a message
// from the response replaces the error's text but keeps its domain and code: code 403 with the
// message "Too large" becomes a new error with code 403 and that text. Without a message the
// response's own error is returned as it is, and with no response and no cancel the result is
// null.
ns::ErrorPtr VoruzaPublish::uploadFailureError(const std::shared_ptr<VoruzaPublishNetworkResponse>& response,
                                               bool cancelled, const char* cancelKey, const char* cancelText)
{
    std::string domain;
    long code = 0;
    std::optional<std::string> message;
    ns::ErrorPtr error;
    if (cancelled) {
        domain = VoruzaPublishErrorDomain;
        code = 1;
        message = GXLocalizedStringFromBundle(cancelKey, cancelText, bundle());
    } else if (response) {
        error = response->error;
        if (error) {
            domain = error->domain();
            code = error->code();
        }
        const ns::Value first = response->firstErrorMessage();
        // Anything but a string leaves message unset, which keeps the original error and its user
        // info.
        if (first.isString())
            message = first.stringOr();
    }
    if (message)
        error = ns::Error::create(domain, code, ns::Dictionary::create({{ns::kLocalizedDescriptionKey, *message}}));
    return error;
}

void VoruzaPublish::handleWIPUploadError(const std::shared_ptr<VoruzaPublishNetworkResponse>& response,
                                         const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate)
{
    auto& kit = sharedInstance();
    const bool cancelled = kit.isCancellingWIPEditorTask();
    // Cleared before the delegate is called, so an upload the host starts from within
    // wipPublishDidFail is not taken for cancelled. The local copy still tells uploadFailureError
    // what happened.
    if (cancelled)
        kit.setIsCancellingWIPEditorTask(false);
    const ns::ErrorPtr error = uploadFailureError(response, cancelled, "IDS_FOLIVOSDK_UPLOAD_WIP_FAILED_ERROR_MESSAGE",
                                                  "The work in progress publishing task was cancelled.");
    // Cancels are tracked as publish failures too, since both end here.
    VoruzaAnalyticsSDKReporter::trackSharingAction(VoruzaAnalyticsShareTypePublishFailure,
                                                   VoruzaAnalyticsShareTargetFolivoWIP);
    // The error can be null here, when neither a cancel nor the response provided one.
    if (delegate)
        delegate->wipPublishDidFail(error);
}
