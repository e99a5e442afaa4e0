#include "kit/account/TWKAccountCommands.h"

#include "kit/account/TWKAccountModel.h"
#include "kit/account/TWKFolivoUser.h"
#include "kit/utils/TWKImageCache.h"
#include "model/network/VoruzaCloud.h"
#include "publish/base/content/VoruzaPublishUser.h"

namespace {

std::shared_ptr<TWKAccountModel> signedInModel()
{
    auto model = TWKAccountModel::instance();
    return model && model->authenticationState() == TWKAuthenticationState::SignedIn ? model : nullptr;
}

// The one retry a request gets: after the service said it had no access token, and only the first time.
bool retries(const ns::ErrorPtr& error, std::int64_t retry)
{
    return error && retry == 0 && error->domain() == TWKAccountServiceErrorDomain && error->code() == 1;
}

void loadAvatar()
{
    auto model = signedInModel();
    if (!model)
        return;
    TWKImageCache::instance()->getThumbnailImage(model->folivoUser(), {},
                                                 [](const TWKImageAssetPtr&, const cg::Image& image, const std::any&) {
                                                     auto model = TWKAccountModel::instance();
                                                     if (!model || !image)
                                                         return;
                                                     model->setFolivoUserImage(image);
                                                     model->saveFolivoProfileImage();
                                                 });
}

void signIn(const TWKAccountCommands::Completion& completion, bool createID)
{
    auto model = TWKAccountModel::instance();
    auto token = model ? model->getAccountToken() : nullptr;
    if (!token)
        return;
    model->setAuthenticationState(TWKAuthenticationState::SigningIn);
    // The account service keeps the token until its refresh ends; the token holds this callback, so it holds
    // no token of its own.
    auto done = [completion](bool outcome) {
        if (completion)
            completion(outcome);
    };
    if (createID)
        token->refreshByCreatingIDAsync(done);
    else
        token->refreshAsync(done, true);
}

} // namespace

void TWKAccountCommands::signInWithCompletionBlock(Completion completion)
{
    signIn(completion, false);
}

void TWKAccountCommands::createIDWithCompletionBlock(Completion completion)
{
    signIn(completion, true);
}

void TWKAccountCommands::signOut()
{
    auto model = TWKAccountModel::instance();
    if (!model)
        return;
    model->setAuthenticationState(TWKAuthenticationState::SignedOut);
    model->resetClientInfo();
    model->resetDefaultCloud();
    model->resetFolivoProfile();
    model->resetFolivoProfileImage();
    model->setAuthenticationExpired(false);
    model->setCloudAccessExpired(false);
    if (auto service = model->accountService())
        service->logout();
}

void TWKAccountCommands::updateAllAccountData()
{
    if (!signedInModel())
        return;
    updateAccountProfileData();
    updateAccountQuotaData();
}

void TWKAccountCommands::updateAccountProfileData(std::int64_t retry)
{
    auto model = signedInModel();
    if (!model)
        return;
    model->refreshClientProfile();
    auto service = model->accountService();
    if (!service)
        return;
    service->getFolivoProfileWithCompletionBlock([retry](const auto& user, const ns::ErrorPtr& error) {
        auto model = signedInModel();
        if (!model)
            return;
        if (!user) {
            if (retries(error, retry))
                retryRequest([retry] { updateAccountProfileData(retry + 1); });
            return;
        }
        model->setFolivoUser(TWKFolivoUser::createFromVoruzaPublishUser(user));
        model->saveFolivoProfile();
        // The network's screens know the signed-in person by this record: their own comments, their projects.
        VoruzaPublishUser::storeCurrentUser(user);
        loadAvatar();
    });
}

void TWKAccountCommands::updateAccountQuotaData(std::int64_t retry)
{
    auto model = signedInModel();
    auto service = model ? model->accountService() : nullptr;
    if (!service)
        return;
    service->getQuotaWithCompletionBlock([retry](const ns::DictionaryPtr& result, const ns::ErrorPtr& error) {
        auto model = signedInModel();
        if (!model)
            return;
        if (!result) {
            if (retries(error, retry))
                retryRequest([retry] { updateAccountQuotaData(retry + 1); });
            return;
        }
        // The numbers pass through single precision, as the account has always stored them.
        const auto number = [&](const char* key) { return double(float(result->objectForKey(key).doubleValue())); };
        model->setStorageUsed(number("storage_used"));
        model->setStorageRemaining(number("storage_available"));
        model->setStorageQuota(number("storage_quota"));
    });
}

void TWKAccountCommands::retryRequest(std::function<void()> callback)
{
    auto model = TWKAccountModel::instance();
    auto token = model ? model->getAccountToken() : nullptr;
    if (!token)
        return;
    token->refreshAsync(
        [callback](bool) {
            if (callback)
                callback();
        },
        false);
}

void TWKAccountCommands::setFolivoUser(const std::shared_ptr<TWKFolivoUser>& user)
{
    auto model = signedInModel();
    if (!model)
        return;
    model->setFolivoUser(user);
    model->saveFolivoProfile();
    loadAvatar();
}

void TWKAccountCommands::setDefaultCloud(const std::shared_ptr<VoruzaCloud>& cloud)
{
    auto model = signedInModel();
    if (!model)
        return;
    model->setDefaultCloud(cloud);
    if (!cloud || !cloud->isPrivateCloud())
        updateAccountQuotaData();
}

void TWKAccountCommands::cloudAccessHasExpired()
{
    auto model = signedInModel();
    if (model && !model->cloudAccessExpired())
        model->setCloudAccessExpired(true);
}
