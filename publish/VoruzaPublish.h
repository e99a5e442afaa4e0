#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/kernel/Geometry.h"
#include "publish/VoruzaPublishSpecs.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class Bundle;
}
namespace ui {
class NavigationController;
class ViewController;
} // namespace ui
class VoruzaAuthUserProfile;
class VoruzaDCXMutableMetadata;
class VoruzaPublishComponentModalTransitionDelegate;
class VoruzaPublishNetworkResponse;
class VoruzaPublishWIPRevision;
class VoruzaPublishWorkInProgress;
namespace ns {
class URLSession;
}
class VoruzaPublishComment;
class VoruzaPublishProject;
class VoruzaPublishUser;

// What a screen or flow of the kit is for.
enum VoruzaPublishActionType : std::int64_t {
    VoruzaPublishActionTypeNone = 0,
    VoruzaPublishActionTypeProjectPublish = 1,
    VoruzaPublishActionTypeWIPPublish = 2,
    VoruzaPublishActionTypeProfileEdit = 3,
    VoruzaPublishActionTypeProjectView = 4,
    VoruzaPublishActionTypeWIPView = 5,
};

// Codes of the errors the facade makes (in VoruzaPublishErrorDomain): the user closed the enterprise warning; the
// work-in-progress image is under 640 x 320.
inline constexpr long VoruzaPublishErrorCodeEnterpriseWarningClosed = 1;
inline constexpr long VoruzaPublishErrorCodeImageTooSmall = 3;
// The user-information keys of those errors: the alert's title and message.
inline constexpr const char VoruzaPublishErrorTitleKey[] = "localizedErrorTitle";
inline constexpr const char VoruzaPublishErrorMessageKey[] = "localizedErrorMessage";
inline constexpr const char VoruzaPublishLoggedInUserTSEnabledKey[] = "VoruzaPublishLoggedInUserTSEnabledKey";
// The standard defaults' list of account ids that chose to publish past the enterprise warning.
inline constexpr const char VoruzaPublishEnterpriseWarningIgnored[] = "VoruzaPublishEnterpriseWarningIgnored";

// Every host protocol below: each operation is optional, its default body what a host that does not implement it
// gets. Virtual bases, so one host object may speak several of them.
class VoruzaPublishDelegate {
public:
    virtual ~VoruzaPublishDelegate() = default;
    // Asked only while offline: YES lets the facade show its offline alert and drop the request, NO carries on as
    // if online. A delegate that does not implement it counts as YES.
    virtual bool implementsShouldShowNetworkConnectionErrorAndCancel() const { return false; }
    virtual bool shouldShowNetworkConnectionErrorAndCancel() { return true; }
};

// Opens a network item for the kit: its in-application link where an application takes it, its web page otherwise.
class VoruzaPublishURLDelegate {
public:
    virtual ~VoruzaPublishURLDelegate() = default;
    // Whether this host opens links at all; the kit leaves other links to the system and draws them plain.
    virtual bool implementsOpenAppURL() const { return false; }
    virtual void openAppURL(const std::optional<ns::URL>& /*appURL*/, const std::optional<ns::URL>& /*webURL*/) {}
};

// The host's delegate of a component (a viewer).
class VoruzaPublishComponentDelegate : public virtual VoruzaPublishDelegate {
public:
    virtual void componentWillClose() {}
    virtual void componentDidClose() {}
};

// The host of the project editor.
class VoruzaPublishProjectDelegate : public virtual VoruzaPublishComponentDelegate,
                                     public virtual VoruzaPublishURLDelegate {
public:
    virtual void projectPublishWillClose() {}
    virtual void projectPublishDidClose() {}
    virtual void projectPublishCoverImageUploadBytesWritten(std::uint64_t /*bytesWritten*/, std::int64_t /*totalBytes*/,
                                                            std::int64_t /*totalBytesExpected*/)
    {
    }
    virtual void projectPublishImageUploadBytesWritten(std::uint64_t /*bytesWritten*/, std::int64_t /*totalBytes*/,
                                                       std::int64_t /*totalBytesExpected*/,
                                                       std::uint64_t /*imageNumber*/, std::uint64_t /*totalImages*/)
    {
    }
    virtual void projectPublishDidStart() {}
    // The published project's id; answers a controller for the closing screen, or none.
    virtual bool implementsProjectPublishDidComplete() const { return false; }
    virtual std::shared_ptr<ui::ViewController> projectPublishDidComplete(const ns::Value& /*projectId*/)
    {
        return nullptr;
    }
    virtual bool implementsProjectPublishShouldPresentSuccessPopup() const { return false; }
    virtual bool projectPublishShouldPresentSuccessPopup() { return false; }
    virtual bool implementsViewProjectTapped() const { return false; }
    virtual void viewProjectTapped(const ns::Value& /*projectId*/) {}
    // The sign-in did not succeed, or the upload failed.
    virtual void projectPublishDidFail(const ns::ErrorPtr& /*error*/) {}
    // The existing project the specs name could not be loaded.
    virtual void projectEditDidFail(const ns::ErrorPtr& /*error*/) {}
    // The tweet in the host's own words (account type 4 is Twitter), given the address and the shortened text;
    // none posts no tweet.
    virtual bool implementsProjectPublishStringForExternalAccount() const { return false; }
    virtual std::optional<std::string> projectPublishStringForExternalAccount(std::int64_t /*accountType*/,
                                                                              const std::optional<ns::URL>& /*url*/,
                                                                              const std::string& projectText)
    {
        return projectText;
    }
};

// The host of the work-in-progress editor.
class VoruzaPublishWIPDelegate : public virtual VoruzaPublishDelegate, public virtual VoruzaPublishURLDelegate {
public:
    virtual void wipPublishWillClose() {}
    virtual void wipPublishDidClose() {}
    virtual void wipPublishImageUploadBytesWritten(std::uint64_t /*bytesWritten*/, std::int64_t /*totalBytes*/,
                                                   std::int64_t /*totalBytesExpected*/)
    {
    }
    virtual void wipPublishDidStart() {}
    virtual bool implementsWipPublishDidComplete() const { return false; }
    virtual std::shared_ptr<ui::ViewController> wipPublishDidComplete(const ns::Value& /*wipId*/,
                                                                      const ns::Value& /*revisionId*/)
    {
        return nullptr;
    }
    virtual bool implementsWipPublishShouldPresentSuccessPopup() const { return false; }
    virtual bool wipPublishShouldPresentSuccessPopup() { return false; }
    virtual bool implementsViewWorkInProgressTapped() const { return false; }
    virtual void viewWorkInProgressTapped(const ns::Value& /*wipId*/, const ns::Value& /*revisionId*/) {}
    // The sign-in did not succeed, the image is too small, or the upload failed.
    virtual void wipPublishDidFail(const ns::ErrorPtr& /*error*/) {}
    // The revision the specs name could not be loaded (no error when it is simply missing).
    virtual void wipEditDidFail(const ns::ErrorPtr& /*error*/) {}
    virtual bool implementsWipPublishStringForExternalAccount() const { return false; }
    virtual std::optional<std::string> wipPublishStringForExternalAccount(std::int64_t /*accountType*/,
                                                                          const std::optional<ns::URL>& /*url*/,
                                                                          const std::string& wipText)
    {
        return wipText;
    }
};

// The host of the profile editor.
class VoruzaPublishProfileDelegate : public virtual VoruzaPublishDelegate {
public:
    virtual void profileEditWillClose() {}
    virtual void profileEditDidClose() {}
    virtual void profileEditImageUploadBytesWritten(std::uint64_t /*bytesWritten*/, std::int64_t /*totalBytes*/,
                                                    std::int64_t /*totalBytesExpected*/)
    {
    }
    virtual void profileEditDidStart() {}
    // A save with no change refreshes and reports the user only for a host that implements this.
    virtual bool implementsProfileEditDidComplete() const { return false; }
    virtual void profileEditDidComplete(const std::shared_ptr<VoruzaPublishUser>& /*user*/) {}
    virtual void profileEditDidFail(const ns::ErrorPtr& /*error*/) {}
};

// The hosts of the two viewers.
class VoruzaPublishProjectViewDelegate : public virtual VoruzaPublishComponentDelegate,
                                         public virtual VoruzaPublishURLDelegate {
public:
    // The project was fetched and its layout started.
    virtual void projectLoadDidComplete(const std::shared_ptr<VoruzaPublishProject>& /*project*/) {}
    // The fetch answered 404, or the project is not published.
    virtual void projectLoadDidFail(const ns::ErrorPtr& /*error*/) {}
    virtual void projectCommentPostSucceeded(const ns::Value& /*projectId*/) {}
    virtual void projectCommentPostFailed(const ns::ErrorPtr& /*error*/) {}
    virtual void projectCommentDeleted(const std::shared_ptr<VoruzaPublishComment>& /*comment*/) {}
    virtual void projectWillAppreciate() {}
    virtual void projectAppreciateSucceeded() {}
    virtual void projectAppreciateFailed(const ns::ErrorPtr& /*error*/) {}
    // Around a follow or an unfollow of an owner from the viewer's header.
    virtual void followWillTriggerForUser(const ns::Value& /*user*/) {}
    virtual void followSucceededForUser(const ns::Value& /*user*/) {}
    virtual void followFailedForUser(const ns::Value& /*user*/, const ns::ErrorPtr& /*error*/) {}
    virtual void unfollowWillTriggerForUser(const ns::Value& /*user*/) {}
    virtual void unfollowSucceededForUser(const ns::Value& /*user*/) {}
    virtual void unfollowFailedForUser(const ns::Value& /*user*/, const ns::ErrorPtr& /*error*/) {}
    // Around the add-to-collection screen.
    virtual void addToCollectionsWillShow() {}
    virtual void addToCollectionsDidShow() {}
};

class VoruzaPublishWIPViewDelegate : public virtual VoruzaPublishComponentDelegate,
                                     public virtual VoruzaPublishURLDelegate {
public:
    // After every fetch that yields a work in progress, and when none came (the error may be none).
    virtual void wipLoadDidComplete(const std::shared_ptr<VoruzaPublishWorkInProgress>& /*wip*/) {}
    virtual void wipLoadDidFail(const ns::ErrorPtr& /*error*/) {}
    // The comment text as it was sent.
    virtual void wipCommentPostSucceeded(const ns::Value& /*comment*/) {}
    virtual void wipCommentPostFailed(const ns::ErrorPtr& /*error*/) {}
    // A comment the server deleted.
    virtual void wipCommentDeleted(const std::shared_ptr<VoruzaPublishComment>& /*comment*/) {}
    // Declared for hosts; no work-in-progress screen sends them.
    virtual void followWillTriggerForUser(const ns::Value& /*user*/) {}
    virtual void followSucceededForUser(const ns::Value& /*user*/) {}
    virtual void followFailedForUser(const ns::Value& /*user*/, const ns::ErrorPtr& /*error*/) {}
    virtual void unfollowWillTriggerForUser(const ns::Value& /*user*/) {}
    virtual void unfollowSucceededForUser(const ns::Value& /*user*/) {}
    virtual void unfollowFailedForUser(const ns::Value& /*user*/, const ns::ErrorPtr& /*error*/) {}
};

// The one public entry of the portfolio network kit. The host configures it once, then opens an editor or a
// viewer: each entry checks the network, signs the user in for the editors, loads what the specs name and hands
// over to its flow or presents the kit's screens; every outcome reaches the host's delegate. Main thread.
class VoruzaPublish {
public:
    using ProfileBlock = std::function<void(const std::shared_ptr<VoruzaAuthUserProfile>&)>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;

    static VoruzaPublish& sharedInstance();
    VoruzaPublish(const VoruzaPublish&) = delete;
    VoruzaPublish& operator=(const VoruzaPublish&) = delete;
    // The kit's resource bundle (its texts, images and fonts).
    static std::shared_ptr<ns::Bundle> bundle();

    // Configuration.
    const std::string& facebookAppId() const { return facebookAppId_; }
    // Also handed to the account store for the sharing step.
    void setFacebookAppId(std::string id);
    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    // Keeps the hue, saturation and brightness at full alpha, and derives the light (less saturated) and dark
    // (darker) accents.
    void setAccentColor(const ui::Color& color);
    // Back to the kit's own colours (no accent, no light or dark accent).
    void clearAccentColor();
    const std::optional<ui::Color>& lightAccentColor() const { return lightAccentColor_; }
    void setLightAccentColor(std::optional<ui::Color> color) { lightAccentColor_ = color; }
    const std::optional<ui::Color>& darkAccentColor() const { return darkAccentColor_; }
    void setDarkAccentColor(std::optional<ui::Color> color) { darkAccentColor_ = color; }
    bool isPublishForFolivoApps() const { return publishForFolivoApps_; }
    void setIsPublishForFolivoApps(bool value) { publishForFolivoApps_ = value; }
    // The host is the portfolio network's own application; the kit's screens read it through GXKitBundle.
    bool isFolivoApp() const;
    void setIsFolivoApp(bool folivo);
    bool isExtension() const { return extension_; }
    void setIsExtension(bool value) { extension_ = value; }

    // Editors and viewers.
    void showProjectEditorWithSpecs(const std::shared_ptr<VoruzaPublishProjectSpecs>& specs,
                                    const std::shared_ptr<ui::ViewController>& presenter,
                                    const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate);
    void showWorkInProgressEditorWithSpecs(const std::shared_ptr<VoruzaPublishWIPSpecs>& specs,
                                           const std::shared_ptr<ui::ViewController>& presenter,
                                           const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate);
    void showProfileEditorWithSpecs(const std::shared_ptr<VoruzaPublishProfileSpecs>& specs,
                                    const std::shared_ptr<ui::ViewController>& presenter,
                                    const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate);
    // The profile editor over the shared profile specs as they are.
    void
    showLastProfileEditorWithPresentingViewController(const std::shared_ptr<ui::ViewController>& presenter,
                                                      const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate);
    // After the sign-in: the registered "VoruzaPublishProfileEditController" in a publishing navigation controller.
    void continueShowingProfileEditorWithPresentingViewController(
        const std::shared_ptr<ui::ViewController>& presenter,
        const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate);
    // The network user of the signed-in account, fetched when none is kept for that account; the completion runs
    // either way (a failed fetch leaves none).
    void retrieveOperatingProfileWithCompletion(std::function<void()> completion);
    // Saves what the editor left in the shared profile specs: the avatar, then the changed fields, then the
    // refreshed user is stored and kept as the operating profile.
    void editProfileWithDelegate(const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate);
    // Reopens the work-in-progress editor over the shared specs; nothing unless they hold the thumbnail's image.
    void
    showLastWorkInProgressEditorWithPresentingViewController(const std::shared_ptr<ui::ViewController>& presenter,
                                                             const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate);
    // Reopens the last project editor over the shared specs; nothing unless they hold a cropped cover.
    void
    showLastProjectEditorWithPresentingViewController(const std::shared_ptr<ui::ViewController>& presenter,
                                                      const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate);
    void showProjectWithId(const ns::Value& projectId, const std::shared_ptr<ui::ViewController>& presenter,
                           const std::shared_ptr<VoruzaPublishProjectViewDelegate>& delegate);
    void showWorkInProgressWithId(const ns::Value& wipId, const std::shared_ptr<ui::ViewController>& presenter,
                                  const std::shared_ptr<VoruzaPublishWIPViewDelegate>& delegate);
    void showWorkInProgressWithId(const ns::Value& wipId, const ns::Value& revisionId,
                                  const std::shared_ptr<ui::ViewController>& presenter,
                                  const std::shared_ptr<VoruzaPublishWIPViewDelegate>& delegate);
    // Dismiss the viewer of that kind when it is the current component; tell no delegate. Nothing, and no
    // completion, otherwise.
    void dismissProjectViewerAnimated(bool animated, std::function<void()> completion);
    void dismissWorkInProgressViewerAnimated(bool animated, std::function<void()> completion);

    // Cancel the editor's outstanding requests; a second call before the flow's error handler ran does nothing.
    void cancelCurrentProjectEditorTask();
    void cancelCurrentWorkInProgressEditorTask();

    // Offline check and alerts.
    [[nodiscard]] static bool shouldShowOfflineErrorAndCancelForDelegate(VoruzaPublishDelegate* delegate);
    void
    showOfflineAlertForProfileEditWithPresentingViewController(const std::shared_ptr<ui::ViewController>& presenter);
    void
    showOfflineAlertForProjectPublishWithPresentingViewController(const std::shared_ptr<ui::ViewController>& presenter);
    void
    showOfflineAlertForWIPPublishWithPresentingViewController(const std::shared_ptr<ui::ViewController>& presenter);
    void
    showOfflineAlertForProjectViewWithPresentingViewController(const std::shared_ptr<ui::ViewController>& presenter);

    // The signed-in network user, kept in the standard user defaults.
    static std::shared_ptr<VoruzaPublishUser> currentUser();
    // Stores the user, then asks the network whether the user has talent search and stores that too.
    static void storeCurrentUser(const std::shared_ptr<VoruzaPublishUser>& user);
    // Forgets the user; the talent-search flag stays.
    static void removeCurrentUser();
    // The stored flag at once (NO when none, which also starts the request that stores it).
    [[nodiscard]] static bool isCurrentUserTalentSearchEnabled();

    // Sign-in gate: signs the user in when needed and, for publishing, passes the enterprise and validation
    // checks; then calls exactly one of the blocks (none when a gate screen was closed without an error block,
    // or the validation screen was closed).
    static void loginIfNecessaryForActionType(VoruzaPublishActionType actionType,
                                              const std::shared_ptr<ui::ViewController>& presenter,
                                              ProfileBlock onSuccess, ErrorBlock onError);
    // Every profile counts as verified.
    [[nodiscard]] static bool isVerifiedProfile(const VoruzaAuthUserProfile& profile);
    // Not an enterprise account, or the signed-in account is in the ignored-warnings list.
    [[nodiscard]] static bool isPublishAdvisedForProfile(const VoruzaAuthUserProfile& profile);
    // The gate screens in a publishing navigation controller: onSuccess once the user agreed and the screen is
    // gone; closing the warning reports the gate error (code 1), closing the validation screen nothing.
    static void askUserToValidateProfileForActionType(VoruzaPublishActionType actionType,
                                                      const std::shared_ptr<ui::ViewController>& presenter,
                                                      std::function<void()> onSuccess);
    static void warnEntepriseUserBeforePublishingForActionType(VoruzaPublishActionType actionType,
                                                               const std::shared_ptr<ui::ViewController>& presenter,
                                                               std::function<void()> onSuccess, ErrorBlock onError);

    // Publishing screens in the kit's navigation controller (action types 1 to 3).
    void presentPublishNavigationController(const std::shared_ptr<ui::NavigationController>& navigation,
                                            const std::shared_ptr<ui::ViewController>& presenter,
                                            VoruzaPublishActionType actionType,
                                            const std::shared_ptr<VoruzaPublishDelegate>& delegate);
    void dismissPublishNavigationController(const std::shared_ptr<ui::NavigationController>& navigation,
                                            VoruzaPublishActionType actionType,
                                            const std::shared_ptr<VoruzaPublishDelegate>& delegate);
    // Viewer components (action types 4 and 5); the component adopts VoruzaPublishComponent.
    void presentPublishComponent(const std::shared_ptr<ui::ViewController>& component,
                                 const std::shared_ptr<ui::ViewController>& presenter,
                                 VoruzaPublishActionType actionType);
    void dismissPublishComponent();

    // The project flow. The continuation copies the host's request into the shared specs, writes its images as
    // files of the editor's temporary folder and shows the first editor step (or publishes at once when no step
    // is asked for).
    void continueShowingProjectEditorWithSpecs(const std::shared_ptr<VoruzaPublishProjectSpecs>& specs,
                                               const std::shared_ptr<ui::ViewController>& presenter,
                                               const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate);
    // A licence code in; its Creative Commons 4.0 deed address and name out. NO, and both left as they are, for
    // any code but the six.
    [[nodiscard]] bool ccLicenseInfoFor(const std::string& code, std::string* licenseURL,
                                        std::string* licenseName) const;
    // Writes the rights record into the module images, then drafts (or loads) the project and runs its requests
    // one after another: the modules, then (an edit) the removal of the old ones, the details and (a new project)
    // the publish.
    void publishProjectWithPresentingViewController(const std::shared_ptr<ui::ViewController>& presenter,
                                                    const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate);
    // The chain's steps, each started from the previous one's answer.
    static void removeModuleFromProject(const std::shared_ptr<VoruzaPublishProject>& project, std::uint64_t position,
                                        const std::shared_ptr<ui::ViewController>& presenter,
                                        const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate);
    static void addModuleToProjectDraft(const std::shared_ptr<VoruzaPublishProject>& project, std::uint64_t position,
                                        const std::shared_ptr<ui::ViewController>& presenter,
                                        const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate);
    static void addImageToProjectDraft(const std::shared_ptr<VoruzaPublishProject>& project, std::uint64_t position,
                                       const std::shared_ptr<ui::ViewController>& presenter,
                                       const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate);
    static void addEmbedToProjectDraft(const std::shared_ptr<VoruzaPublishProject>& project, std::uint64_t position,
                                       const std::shared_ptr<ui::ViewController>& presenter,
                                       const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate);
    static void updateProjectDetails(const std::shared_ptr<VoruzaPublishProject>& project,
                                     const std::shared_ptr<ui::ViewController>& presenter,
                                     const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate);
    static void publishProject(const std::shared_ptr<VoruzaPublishProject>& project,
                               const std::shared_ptr<ui::ViewController>& presenter,
                               const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate);

    // The work-in-progress flow. The continuation copies the host's request into the shared specs and shows the
    // editor (or uploads at once when no step is asked for).
    void continueShowingWorkInProgressEditorWithSpecs(const std::shared_ptr<VoruzaPublishWIPSpecs>& specs,
                                                      const std::shared_ptr<ui::ViewController>& presenter,
                                                      const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate);
    // Uploads what the shared specs hold: a new revision with an original id, a details change with both ids, a
    // new work in progress otherwise. With a background session the upload reports nothing back.
    void publishWIPWithPresentingViewController(const std::shared_ptr<ui::ViewController>& presenter,
                                                const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate,
                                                const std::shared_ptr<ns::URLSession>& session);
    static void
    publishWIPRevisionWithPresentingViewController(const std::shared_ptr<ui::ViewController>& presenter,
                                                   const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate,
                                                   const std::shared_ptr<ns::URLSession>& session);
    // The details change: the work in progress, then the revision, then the revision reloaded, one at a time.
    static void
    updateWorkInProgressDetailsWithPresentingViewController(const std::shared_ptr<ui::ViewController>& presenter,
                                                            const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate);
    // A failed or cancelled upload reaches the host (none: the cancel, or a failure without an answer).
    static void handleWIPUploadError(const std::shared_ptr<VoruzaPublishNetworkResponse>& response,
                                     const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate);
    // The completion step of a successful publish: a cancel that came too late deletes what was made; otherwise
    // the social posts the user switched on, the success report, the host's did-complete, the success screen and
    // the reset of the shared specs, as the host's answers allow.
    static void shareProjectIfNecessary(const std::shared_ptr<VoruzaPublishProject>& project,
                                        const std::shared_ptr<ui::ViewController>& presenter,
                                        const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate);
    static void shareWIP(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip,
                         const std::shared_ptr<ui::ViewController>& presenter,
                         const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate);
    static void shareWIPRevision(const std::shared_ptr<VoruzaPublishWIPRevision>& revision,
                                 const std::shared_ptr<ui::ViewController>& presenter,
                                 const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate);
    // A failed or cancelled project upload: deletes a project this flow made (the id, with no project id in the
    // shared specs) and reaches the host.
    static void handleProjectUploadError(const std::shared_ptr<VoruzaPublishNetworkResponse>& response,
                                         const ns::Value& projectId,
                                         const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate);
    // The social posts; fire and forget, nobody hears the outcome.
    static void postToTwitterWithParameters(const std::map<std::string, std::string>& parameters,
                                            const ui::AccountPtr& account);
    static void postToFacebookWithParameters(const std::map<std::string, std::string>& parameters,
                                             const ui::AccountPtr& account);
    // Forgets the preferred social accounts: 1 both, 2 Facebook, 4 Twitter, anything else none.
    static void removePreferredAccountWithType(std::int64_t type);

    // State the kit's screens and flows share.
    const std::shared_ptr<ui::ViewController>& currentComponentController() const { return currentComponent_; }
    void setCurrentComponentController(std::shared_ptr<ui::ViewController> c) { currentComponent_ = std::move(c); }
    VoruzaPublishActionType currentComponentActionType() const { return currentComponentActionType_; }
    void setCurrentComponentActionType(VoruzaPublishActionType type) { currentComponentActionType_ = type; }
    bool publishDidReachUploadBeforeDismissal() const { return reachedUpload_; }
    void setPublishDidReachUploadBeforeDismissal(bool value) { reachedUpload_ = value; }
    const std::shared_ptr<VoruzaPublishProject>& operatingProject() const { return operatingProject_; }
    void setOperatingProject(std::shared_ptr<VoruzaPublishProject> p) { operatingProject_ = std::move(p); }
    // The network user the saves compare with, kept for the account it was fetched for.
    const std::shared_ptr<VoruzaPublishUser>& operatingProfile() const { return operatingProfile_; }
    void setOperatingProfile(std::shared_ptr<VoruzaPublishUser> u);
    const ns::Value& deletingModuleId() const { return deletingModuleId_; }
    void setDeletingModuleId(ns::Value id) { deletingModuleId_ = std::move(id); }
    bool isCancellingProjectEditorTask() const { return cancellingProject_; }
    void setIsCancellingProjectEditorTask(bool value) { cancellingProject_ = value; }
    bool isCancellingWIPEditorTask() const { return cancellingWIP_; }
    void setIsCancellingWIPEditorTask(bool value) { cancellingWIP_ = value; }
    const std::shared_ptr<VoruzaPublishComponentModalTransitionDelegate>& componentTransitioningDelegate() const
    {
        return transitionDelegate_;
    }
    void setComponentTransitioningDelegate(std::shared_ptr<VoruzaPublishComponentModalTransitionDelegate> d)
    {
        transitionDelegate_ = std::move(d);
    }

private:
    // The error an upload failure hands its host: the cancel's own (code 1, with `cancelKey`'s text) when the user
    // cancelled, else the answer's error carrying the server's first message.
    static ns::ErrorPtr uploadFailureError(const std::shared_ptr<VoruzaPublishNetworkResponse>& response,
                                           bool cancelled, const char* cancelKey, const char* cancelText);
    VoruzaPublish() = default;

    // The offline preamble: true when the entry goes on.
    [[nodiscard]] bool goesOnline(VoruzaPublishDelegate* delegate,
                                  void (VoruzaPublish::*alert)(const std::shared_ptr<ui::ViewController>&),
                                  const std::shared_ptr<ui::ViewController>& presenter);
    // A failure of the project chain: an edit first takes out the modules this run added, so the project stays
    // as it was; then the error handler.
    static void failProjectUpload(const std::shared_ptr<VoruzaPublishNetworkResponse>& response,
                                  const ns::Value& projectId,
                                  const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate);
    // The chain's successful end: the run's own state goes, then the completion step.
    static void finishProjectUpload(const std::shared_ptr<VoruzaPublishProject>& project,
                                    const std::shared_ptr<ui::ViewController>& presenter,
                                    const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate);
    // Where the project chain goes after a module's answer.
    static std::function<void(const std::shared_ptr<VoruzaPublishNetworkResponse>&)>
    afterModule(const std::shared_ptr<VoruzaPublishProject>& project, std::uint64_t position,
                const std::shared_ptr<ui::ViewController>& presenter,
                const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate);
    void loadProjectAndContinue(const std::shared_ptr<VoruzaPublishProjectSpecs>& specs,
                                const std::shared_ptr<ui::ViewController>& presenter,
                                const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate);
    // The screen as the root of a publishing navigation controller that its Close takes down, presented.
    void presentWorkInProgressScreen(const std::shared_ptr<ui::ViewController>& screen,
                                     const std::shared_ptr<ui::ViewController>& presenter,
                                     const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate);
    void loadRevisionAndContinue(const std::shared_ptr<VoruzaPublishWIPSpecs>& specs,
                                 const std::shared_ptr<ui::ViewController>& presenter,
                                 const std::shared_ptr<VoruzaPublishWIPDelegate>& delegate);
    void showViewer(const char* className, const ns::Value& identifier, const ns::Value& revisionId,
                    const std::shared_ptr<ui::ViewController>& presenter,
                    const std::shared_ptr<VoruzaPublishComponentDelegate>& delegate, VoruzaPublishActionType type);
    void dismissViewer(VoruzaPublishActionType type, bool animated, std::function<void()> completion);
    void openProfileEditor(const std::shared_ptr<ui::ViewController>& presenter,
                           const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate);
    void saveProfileFields(const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate, ns::DictionaryPtr fields);
    void refreshSavedProfile(const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate);

    std::string facebookAppId_;
    std::optional<ui::Color> accentColor_, lightAccentColor_, darkAccentColor_;
    bool publishForFolivoApps_ = false;
    bool extension_ = false;
    std::shared_ptr<ui::ViewController> currentComponent_;
    VoruzaPublishActionType currentComponentActionType_ = VoruzaPublishActionTypeNone;
    bool reachedUpload_ = false;
    std::shared_ptr<VoruzaPublishProject> operatingProject_;
    std::shared_ptr<VoruzaPublishUser> operatingProfile_;
    // The signed-in account operatingProfile_ belongs to; another (or none) drops it.
    std::optional<std::string> operatingProfileAccount_;
    ns::Value deletingModuleId_;
    bool cancellingProject_ = false;
    bool cancellingWIP_ = false;
    std::shared_ptr<VoruzaPublishComponentModalTransitionDelegate> transitionDelegate_;
    // The running project upload's own rights record (a copy of the host's) and the modules it added so far.
    std::shared_ptr<VoruzaDCXMutableMetadata> rightsRecord_;
    std::vector<ns::Value> addedModuleIds_;
};
