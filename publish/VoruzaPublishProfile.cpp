// The facade's profile side: opening the registered profile editor and saving what it leaves in the shared specs.
#include "publish/VoruzaPublish.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/containers/NavigationController.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/VoruzaPublishNavigationController.h"
#include "publish/kit/base/GXLocalization.h"

namespace {

// An empty result means nobody is signed in. It can be compared directly with the stored account,
// so signing out counts as a change of account.
std::optional<std::string> signedInAccount()
{
    auto manager = VoruzaUXAuthManager::sharedManager();
    if (!manager || !manager->isAuthenticated())
        return std::nullopt;
    return manager->voruzaID();
}

// The fields as the network takes them: nil is "", an empty state is left out.
ns::DictionaryPtr profileFields(const VoruzaPublishProfileSpecs& specs)
{
    // With no city and no state set, the result holds "city" as an empty string and has no "state"
    // key at all.
    auto fields = ns::Dictionary::create();
    auto put = [&](const char* key, const std::optional<std::string>& value) {
        fields->setObject(ns::Value(value.value_or("")), key);
    };
    put("first_name", specs.firstName());
    put("last_name", specs.lastName());
    put("occupation", specs.occupation());
    put("company", specs.company());
    put("country", specs.country());
    put("city", specs.city());
    put("website", specs.website());
    if (specs.state() && !specs.state()->empty())
        fields->setObject(ns::Value(*specs.state()), "state");
    return fields;
}

// The response's error with the network's first message as its description, when it gave one.
ns::ErrorPtr fieldsError(const VoruzaPublishNetworkResponse& response)
{
    // The error is handed back unchanged, and may be null, when there is no error or when the
    // first message is not a string.
    const ns::Value message = response.firstErrorMessage();
    if (!response.error || !message.isString())
        return response.error;
    // The info is copied so that the response's own error stays as it was. Domain and code carry
    // over, so a host that tests them sees the same values as before.
    auto info = response.error->userInfo() ? response.error->userInfo()->deepCopy() : ns::Dictionary::create();
    info->setObject(message, ns::kLocalizedDescriptionKey);
    return ns::Error::create(response.error->domain(), response.error->code(), info);
}

} // namespace

void VoruzaPublish::setOperatingProfile(std::shared_ptr<VoruzaPublishUser> user)
{
    // The member is tested on the next line rather than the parameter, which is empty after the
    // move. The profile and its account are set together, so clearing the profile clears the
    // account too.
    operatingProfile_ = std::move(user);
    operatingProfileAccount_ = operatingProfile_ ? signedInAccount() : std::nullopt;
}

void VoruzaPublish::showProfileEditorWithSpecs(const std::shared_ptr<VoruzaPublishProfileSpecs>& specs,
                                               const std::shared_ptr<ui::ViewController>& presenter,
                                               const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate)
{
    // Checked before the shared specs are touched, so an attempt made offline leaves the earlier
    // edits in place.
    if (!goesOnline(delegate.get(), &VoruzaPublish::showOfflineAlertForProfileEditWithPresentingViewController,
                    presenter))
        return;
    auto shared = VoruzaPublishProfileSpecs::sharedSpecs();
    // Reset before copying, so no field of an earlier edit survives. With null specs the editor
    // starts from the reset state.
    shared->resetSpecs();
    if (specs) {
        shared->setAvatar(specs->avatar());
        shared->setAvatarURL(specs->avatarURL());
        shared->setFirstName(specs->firstName());
        shared->setLastName(specs->lastName());
        shared->setOccupation(specs->occupation());
        shared->setCompany(specs->company());
        shared->setCountry(specs->country());
        shared->setState(specs->state());
        shared->setCity(specs->city());
        // Through the setter, so a bare address gains its scheme.
        shared->setWebsite(specs->website());
    }
    openProfileEditor(presenter, delegate);
}

// Unlike the call with specs, this one neither resets nor fills the shared specs, so the editor
// opens on what the last edit left there.
void VoruzaPublish::showLastProfileEditorWithPresentingViewController(
    const std::shared_ptr<ui::ViewController>& presenter, const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate)
{
    if (!goesOnline(delegate.get(), &VoruzaPublish::showOfflineAlertForProfileEditWithPresentingViewController,
                    presenter))
        return;
    openProfileEditor(presenter, delegate);
}

void VoruzaPublish::openProfileEditor(const std::shared_ptr<ui::ViewController>& presenter,
                                      const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate)
{
    // The login can outlast both the host and its presenter, so they are held weakly and may be
    // null by the time the editor is to be shown.
    std::weak_ptr<VoruzaPublishProfileDelegate> weakDelegate = delegate;
    std::weak_ptr<ui::ViewController> weakPresenter = presenter;
    // Profile editing is not a publishing type, so the enterprise warning and the validation are
    // skipped and only the sign-in applies.
    loginIfNecessaryForActionType(
        VoruzaPublishActionTypeProfileEdit, presenter,
        [weakPresenter, weakDelegate](const std::shared_ptr<VoruzaAuthUserProfile>&) {
            sharedInstance().continueShowingProfileEditorWithPresentingViewController(weakPresenter.lock(),
                                                                                      weakDelegate.lock());
        },
        [weakDelegate](const ns::ErrorPtr& error) {
            if (auto host = weakDelegate.lock())
                host->profileEditDidFail(error);
        });
}

void VoruzaPublish::continueShowingProfileEditorWithPresentingViewController(
    const std::shared_ptr<ui::ViewController>& presenter, const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate)
{
    // The maker takes its arguments by position: the delegate is the third, after two empty
    // values.
    auto editor = VoruzaPublishScreens::makeAs<ui::ViewController>(VoruzaPublishProfileEditControllerClass,
                                                                   {ns::Value(), ns::Value(), delegate});
    // Without a registered editor the call ends with a log line, and the host gets no callback.
    if (!editor) {
        ns::logWarning(std::string("no profile editor is registered as ") + VoruzaPublishProfileEditControllerClass);
        return;
    }
    auto navigation = VoruzaPublishNavigationController::createWithRootViewController(editor);
    navigation->setTitle(
        GXLocalizedStringFromBundle("IDS_FOLIVOSDK_EDIT_PROFILE_NAVIGATION_TITLE", "Edit Profile", bundle()));
    // The editor keeps the dismiss block and the navigation controller keeps the editor, so the
    // block must not own the navigation controller.
    std::weak_ptr<ui::NavigationController> weakNavigation = navigation;
    std::weak_ptr<VoruzaPublishProfileDelegate> weakDelegate = delegate;
    // Only an editor that takes a dismiss block can be closed through the facade, which is what
    // sends the host its close callbacks.
    if (auto dismissable = std::dynamic_pointer_cast<VoruzaPublishDismissable>(editor))
        dismissable->setDismissBlock([weakNavigation, weakDelegate] {
            sharedInstance().dismissPublishNavigationController(
                weakNavigation.lock(), VoruzaPublishActionTypeProfileEdit, weakDelegate.lock());
        });
    presentPublishNavigationController(navigation, presenter, VoruzaPublishActionTypeProfileEdit, delegate);
}

void VoruzaPublish::retrieveOperatingProfileWithCompletion(std::function<void()> completion)
{
    // Kept for the account it was fetched for: a sign-out or another account fetches anew.
    if (operatingProfile_ && operatingProfileAccount_ != signedInAccount())
        setOperatingProfile(nullptr);
    // With a profile at hand the completion runs before this call returns; otherwise it runs when
    // the network answers. Callers must cope with both.
    if (operatingProfile_) {
        if (completion)
            completion();
        return;
    }
    VoruzaPublishUser::meWithCompletion([completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
        // A failed fetch stores nothing, yet the completion still runs, so callers have to test
        // operatingProfile() before using it.
        if (auto user = response && response->result ? response->result.modelAs<VoruzaPublishUser>() : nullptr)
            sharedInstance().setOperatingProfile(std::move(user));
        if (completion)
            completion();
    });
}

void VoruzaPublish::editProfileWithDelegate(const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate)
{
    // The save runs in steps: fetch the known profile, compare it with the shared specs, upload
    // the avatar if there is one, send the fields, then read the profile back. The host is held
    // weakly throughout, so the save carries on even if the host goes away.
    std::weak_ptr<VoruzaPublishProfileDelegate> weakDelegate = delegate;
    retrieveOperatingProfileWithCompletion([weakDelegate] {
        auto& kit = sharedInstance();
        auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
        const auto& known = kit.operatingProfile();
        // Null fields mean that nothing differs from the known profile. When the profile could not
        // be fetched there is nothing to compare with, so the fields are sent to be sure that
        // edits are not lost.
        ns::DictionaryPtr fields =
            known && specs->isProfileEqualToProfileOfUser(*known) ? nullptr : profileFields(*specs);
        // The avatar goes first and the fields follow only after it succeeds. If the upload fails,
        // the fields are not sent and the host hears of one failure.
        if (!specs->avatar()) {
            kit.saveProfileFields(weakDelegate.lock(), std::move(fields));
            return;
        }
        cg::ImageWriteOptions best;
        best.jpegQuality = 1.0;
        const ns::Data jpeg(cg::encodeImage(*specs->avatar(), cg::ImageType::JPEG, best));
        VoruzaPublishUser::updateAvatar(
            jpeg,
            [weakDelegate](std::int64_t written, std::int64_t total, std::int64_t expected) {
                if (auto host = weakDelegate.lock())
                    host->profileEditImageUploadBytesWritten(static_cast<std::uint64_t>(written), total, expected);
            },
            [weakDelegate, fields](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                // With no response at all the host is given a null error, so its failure callback
                // must accept one.
                if (!response || !response->isSuccessful()) {
                    if (auto host = weakDelegate.lock())
                        host->profileEditDidFail(response ? response->error : nullptr);
                    return;
                }
                sharedInstance().saveProfileFields(weakDelegate.lock(), fields);
            });
    });
}

void VoruzaPublish::saveProfileFields(const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate,
                                      ns::DictionaryPtr fields)
{
    // With nothing to send, the profile is read back only for a host that implements the
    // completion callback, since that callback needs the fresh user. After an avatar-only change,
    // such a host still gets its completion.
    if (!fields) {
        if (delegate && delegate->implementsProfileEditDidComplete())
            refreshSavedProfile(delegate);
        return;
    }
    std::weak_ptr<VoruzaPublishProfileDelegate> weakDelegate = delegate;
    VoruzaPublishUser::editProfileWithParams(
        fields, [weakDelegate](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            if (!response || !response->isSuccessful()) {
                // A refusal by the network goes through fieldsError, so the host can show the
                // network's own message about a field.
                if (auto host = weakDelegate.lock())
                    host->profileEditDidFail(response ? fieldsError(*response) : nullptr);
                return;
            }
            // Runs even when the host is gone, because reading the profile back also renews the
            // stored user and the operating profile.
            sharedInstance().refreshSavedProfile(weakDelegate.lock());
        });
}

void VoruzaPublish::refreshSavedProfile(const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate)
{
    std::weak_ptr<VoruzaPublishProfileDelegate> weakDelegate = delegate;
    VoruzaPublishUser::meWithCompletion([weakDelegate](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
        auto user = response && response->result ? response->result.modelAs<VoruzaPublishUser>() : nullptr;
        auto host = weakDelegate.lock();
        // A failure here comes after the save itself, so the network may already hold the new
        // values although the host is told that the edit failed.
        if (!user) {
            if (host)
                host->profileEditDidFail(response ? response->error : nullptr);
            return;
        }
        // The user is stored before the host is called, so a host that reads the current user or
        // starts another save in its callback finds the new data.
        storeCurrentUser(user);
        // The next save compares with what the network now holds.
        sharedInstance().setOperatingProfile(user);
        if (host)
            host->profileEditDidComplete(user);
    });
}
