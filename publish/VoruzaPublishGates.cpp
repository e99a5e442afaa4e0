// The sign-in gate with its profile checks and their screens.
#include "publish/VoruzaPublish.h"

#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/files/UserDefaults.h"
#include "publish/VoruzaPublishGateScreens.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/kit/VoruzaPublishNavigationController.h"

#include <algorithm>

namespace {

// Types other than these two, profile editing among them, skip both profile checks, so for them
// the gate is sign-in alone.
bool isPublishingGate(VoruzaPublishActionType type)
{
    return type == VoruzaPublishActionTypeProjectPublish || type == VoruzaPublishActionTypeWIPPublish;
}

// Validation, then the caller's success (steps 4 and 5 of the gate).
void validateThenSucceed(VoruzaPublishActionType type, const std::weak_ptr<ui::ViewController>& presenter,
                         const std::shared_ptr<VoruzaAuthUserProfile>& profile,
                         const VoruzaPublish::ProfileBlock& onSuccess)
{
    // Holds its own copies of the profile and the block, since a gate screen may run it long after
    // this function has returned.
    auto succeed = [profile, onSuccess] {
        if (onSuccess)
            onSuccess(profile);
    };
    if (isPublishingGate(type) && profile && !VoruzaPublish::isVerifiedProfile(*profile)) {
        VoruzaPublish::askUserToValidateProfileForActionType(type, presenter.lock(), succeed);
        return;
    }
    succeed();
}

// The profile checks of a signed-in profile.
void checkProfile(VoruzaPublishActionType type, const std::weak_ptr<ui::ViewController>& presenter,
                  const std::shared_ptr<VoruzaAuthUserProfile>& profile, const VoruzaPublish::ProfileBlock& onSuccess,
                  const VoruzaPublish::ErrorBlock& onError)
{
    // The warning comes first, and validation is reached from its success block, so CONTINUE does
    // not skip the second check. For an unlisted enterprise account that publishes a project, the
    // warning opens, CONTINUE leads to validateThenSucceed, and Close leads to onError. A null
    // profile is tested before it is dereferenced and passes on without a warning.
    if (isPublishingGate(type) && profile && !VoruzaPublish::isPublishAdvisedForProfile(*profile)) {
        VoruzaPublish::warnEntepriseUserBeforePublishingForActionType(
            type, presenter.lock(),
            [type, presenter, profile, onSuccess] { validateThenSucceed(type, presenter, profile, onSuccess); },
            [onError](const ns::ErrorPtr& error) {
                if (onError)
                    onError(error);
            });
        return;
    }
    validateThenSucceed(type, presenter, profile, onSuccess);
}

// Wraps the gate screen, gives it its blocks and presents it with no delegate.
void presentGate(const std::shared_ptr<VoruzaPublishGateViewController>& screen, VoruzaPublishActionType type,
                 const std::shared_ptr<ui::ViewController>& presenter, std::function<void()> onSuccess,
                 std::function<void()> afterClose)
{
    screen->setSuccessBlock(std::move(onSuccess));
    auto navigation = VoruzaPublishNavigationController::createWithRootViewController(screen);
    // The navigation controller holds the screen and the screen holds this block, so a strong
    // pointer here would keep all three alive in a cycle.
    std::weak_ptr<ui::NavigationController> weakNavigation = navigation;
    // The dismissal goes through the facade with the gate's own action type, so closing a
    // publishing gate follows the same reset and cancel steps as closing a publishing screen.
    // afterClose runs as soon as the dismissal has been asked for and does not wait for its
    // animation.
    screen->setDismissBlock([weakNavigation, type, afterClose] {
        VoruzaPublish::sharedInstance().dismissPublishNavigationController(weakNavigation.lock(), type, nullptr);
        if (afterClose)
            afterClose();
    });
    VoruzaPublish::sharedInstance().presentPublishNavigationController(navigation, presenter, type, nullptr);
}

} // namespace

void VoruzaPublish::loginIfNecessaryForActionType(VoruzaPublishActionType actionType,
                                                  const std::shared_ptr<ui::ViewController>& presenter,
                                                  ProfileBlock onSuccess, ErrorBlock onError)
{
    // Signing in may outlast the presenter. The later steps lock this pointer and cope with a null
    // presenter by presenting nothing.
    std::weak_ptr<ui::ViewController> weakPresenter = presenter;
    auto manager = VoruzaUXAuthManager::sharedManager();
    // With a session already open the checks run at once, inside this call. Otherwise they wait
    // for the login to hand over a profile, and a failed login reaches onError without any check.
    if (manager->isAuthenticated()) {
        checkProfile(actionType, weakPresenter, manager->userProfile(), onSuccess, onError);
        return;
    }
    manager->login(
        presenter,
        [actionType, weakPresenter, onSuccess, onError](const std::shared_ptr<VoruzaAuthUserProfile>& profile) {
            checkProfile(actionType, weakPresenter, profile, onSuccess, onError);
        },
        [onError](const ns::ErrorPtr& error) {
            if (onError)
                onError(error);
        });
}

bool VoruzaPublish::isVerifiedProfile(const VoruzaAuthUserProfile&)
{
    return true;
}

// True means the publication may go on without a warning. An ordinary account gets true at once,
// and an enterprise account gets it only when its id is in the ignored list.
bool VoruzaPublish::isPublishAdvisedForProfile(const VoruzaAuthUserProfile& profile)
{
    if (!profile.isEnterpriseUser)
        return true;
    auto ignored = ns::UserDefaults::standardUserDefaults()->arrayForKey(VoruzaPublishEnterpriseWarningIgnored);
    if (!ignored)
        return false;
    // The signed-in account's id, which in the gate is the profile's own.
    auto manager = VoruzaUXAuthManager::sharedManager();
    auto signedIn = manager ? manager->userProfile() : nullptr;
    if (!signedIn)
        return false;
    // The list holds ns::Value items, so the id is wrapped before the search compares them. With a
    // list of 12 and 40, a signed-in id of 40 gives true and 7 gives false.
    const ns::Value id(signedIn->voruzaID);
    return std::find(ignored->begin(), ignored->end(), id) != ignored->end();
}

void VoruzaPublish::askUserToValidateProfileForActionType(VoruzaPublishActionType actionType,
                                                          const std::shared_ptr<ui::ViewController>& presenter,
                                                          std::function<void()> onSuccess)
{
    presentGate(VoruzaPublishProfileNotValidatedViewController::create(), actionType, presenter, std::move(onSuccess),
                nullptr);
}

void VoruzaPublish::warnEntepriseUserBeforePublishingForActionType(VoruzaPublishActionType actionType,
                                                                   const std::shared_ptr<ui::ViewController>& presenter,
                                                                   std::function<void()> onSuccess, ErrorBlock onError)
{
    presentGate(VoruzaPublishProfileEnterpriseWarningViewController::create(), actionType, presenter,
                std::move(onSuccess), [onError] {
                    // Closing the warning is reported as an error of its own code, which lets the
                    // caller tell a refusal from a failed login.
                    if (onError)
                        onError(
                            ns::Error::create(VoruzaPublishErrorDomain, VoruzaPublishErrorCodeEnterpriseWarningClosed));
                });
}
