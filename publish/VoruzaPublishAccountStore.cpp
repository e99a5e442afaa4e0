#include "publish/VoruzaPublishAccountStore.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/security/Keychain.h"
#include "publish/VoruzaPublish.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/kit/base/GXLocalization.h"

namespace {

sec::GenericPasswordQuery itemOf(const std::string& typeIdentifier)
{
    return {ns::Bundle::mainBundle()->bundleIdentifier(), typeIdentifier, {}};
}

std::string text(const char* key, const char* english, const std::string& name)
{
    const std::string localized = GXLocalizedStringFromBundle(key, english, GXKitBundle::bundle());
    return ns::formatLocalized(localized, english, {name});
}

ns::ErrorPtr accountError(long code, const std::string& title, const std::string& message)
{
    return ns::Error::create(VoruzaPublishErrorDomain, code,
                             ns::Dictionary::create({{VoruzaPublishErrorTitleKey, title},
                                                     {VoruzaPublishErrorMessageKey, message},
                                                     {ns::kLocalizedDescriptionKey, message}}));
}

ns::ErrorPtr refusedError(const ns::ErrorPtr& system, const std::string& name)
{
    const char* errorTitle = "IDS_FOLIVOSDK_REQUEST_SHARING_ACCOUNTS_ERROR_TITLE";
    const char* errorTitleEnglish = "Error Retrieving Account";
    const bool accounts = system && system->domain() == ui::kAccountsErrorDomain;
    const long code = system ? system->code() : 0;
    if (!system ||
        (accounts && (code == ui::kAccountsErrorPermissionDenied || code == ui::kAccountsErrorClientPermissionDenied)))
        return accountError(VoruzaPublishAccountErrorAccessRefused, text(errorTitle, errorTitleEnglish, name),
                            text("IDS_FOLIVOSDK_REQUEST_SHARING_ACCOUNTS_ERROR_MESSAGE",
                                 "This app does not have access to your accounts. Please go to the Settings app and "
                                 "change your Privacy options to enable sharing.",
                                 name));
    if (accounts && code == ui::kAccountsErrorAccountNotFound)
        return accountError(
            VoruzaPublishAccountErrorNoAccount,
            text("IDS_FOLIVOSDK_REQUEST_SHARING_ACCOUNTS_NOT_FOUND_ERROR_TITLE", "No %@ Accounts Found", name),
            text("IDS_FOLIVOSDK_REQUEST_SHARING_ACCOUNTS_NOT_FOUND_ERROR_MESSAGE",
                 "Open the Settings app and add a %@ account first.", name));
    return accountError(VoruzaPublishAccountErrorOther, text(errorTitle, errorTitleEnglish, name),
                        system->localizedDescription());
}

} // namespace

VoruzaPublishAccountStore& VoruzaPublishAccountStore::sharedAccountStore()
{
    static const std::shared_ptr<VoruzaPublishAccountStore> store = create();
    return *store;
}

std::shared_ptr<VoruzaPublishAccountStore> VoruzaPublishAccountStore::create()
{
    return std::shared_ptr<VoruzaPublishAccountStore>(new VoruzaPublishAccountStore());
}

VoruzaPublishAccountStore::VoruzaPublishAccountStore() : deviceAccountStore_(std::make_shared<ui::AccountStore>()) {}

std::optional<std::string> VoruzaPublishAccountStore::nameForAccountTypeIdentifier(const std::string& typeIdentifier)
{
    if (typeIdentifier == ui::kAccountTypeIdentifierTwitter)
        return std::string("Twitter");
    if (typeIdentifier == ui::kAccountTypeIdentifierFacebook)
        return std::string("Facebook");
    return std::nullopt;
}

bool VoruzaPublishAccountStore::isSupportedAccountTypeIdentifier(const std::string& typeIdentifier)
{
    return nameForAccountTypeIdentifier(typeIdentifier).has_value();
}

bool VoruzaPublishAccountStore::hasAccountWithTypeIdentifier(const std::string& typeIdentifier) const
{
    return isSupportedAccountTypeIdentifier(typeIdentifier) && preferredAccountWithTypeIdentifier(typeIdentifier);
}

ui::AccountPtr VoruzaPublishAccountStore::preferredAccountWithTypeIdentifier(const std::string& typeIdentifier) const
{
    std::string identifier;
    if (!deviceAccountStore_ || sec::Keychain::copyMatching(itemOf(typeIdentifier), identifier) != sec::errSecSuccess)
        return nullptr;
    return deviceAccountStore_->accountWithIdentifier(identifier);
}

bool VoruzaPublishAccountStore::storePreferredAccount(const ui::AccountPtr& account)
{
    if (!account || !account->accountType())
        return false;
    return sec::Keychain::store(itemOf(account->accountType()->identifier()), account->identifier()) ==
           sec::errSecSuccess;
}

bool VoruzaPublishAccountStore::removePreferredAccountWithTypeIdentifier(const std::string& typeIdentifier)
{
    return sec::Keychain::deleteMatching(itemOf(typeIdentifier)) == sec::errSecSuccess;
}

void VoruzaPublishAccountStore::requestAccountsWithType(const std::string& typeIdentifier, Completion completion)
{
    if (auto preferred = preferredAccountWithTypeIdentifier(typeIdentifier)) {
        if (completion)
            completion(Accounts{preferred}, nullptr);
        return;
    }
    if (typeIdentifier != ui::kAccountTypeIdentifierFacebook) {
        requestAccountsWithTypeIdentifier(typeIdentifier, nullptr, std::move(completion));
        return;
    }
    const auto options = [this](const char* permission) {
        return ns::Dictionary::create({{ui::kFacebookAppIdKey, facebookAppId_},
                                       {ui::kFacebookPermissionsKey, ns::Array::create({ns::Value(permission)})},
                                       {ui::kFacebookAudienceKey, ui::kFacebookAudienceEveryone}});
    };
    std::weak_ptr<VoruzaPublishAccountStore> weak = weak_from_this();
    requestAccountsWithTypeIdentifier(
        typeIdentifier, options("email"),
        [weak, typeIdentifier, options, completion](const std::optional<Accounts>&, const ns::ErrorPtr& error) {
            auto store = weak.lock();
            if (error || !store) {
                if (completion)
                    completion(std::nullopt, error);
                return;
            }
            store->requestAccountsWithTypeIdentifier(typeIdentifier, options("publish_actions"), completion);
        });
}

void VoruzaPublishAccountStore::requestAccountsWithTypeIdentifier(const std::string& typeIdentifier,
                                                                  const ns::DictionaryPtr& options,
                                                                  Completion completion)
{
    auto system = deviceAccountStore_;
    if (!system)
        system = std::make_shared<ui::AccountStore>();
    auto type = system->accountTypeWithAccountTypeIdentifier(typeIdentifier);
    std::weak_ptr<VoruzaPublishAccountStore> weak = weak_from_this();
    system->requestAccessToAccountsWithType(
        *type, options, [weak, system, type, completion](bool granted, const ns::ErrorPtr& systemError) {
            // The system answers on a thread of its own; everything after happens on the main thread.
            ns::RunLoop::performOnMainThread(
                [weak, system, type, completion, granted, systemError] {
                    const std::string name = nameForAccountTypeIdentifier(type->identifier()).value_or("");
                    if (!granted) {
                        if (completion)
                            completion(std::nullopt, refusedError(systemError, name));
                        return;
                    }
                    Accounts accounts = system->accountsWithAccountType(*type);
                    if (accounts.empty()) {
                        if (completion)
                            completion(std::nullopt,
                                       accountError(VoruzaPublishAccountErrorNoAccount,
                                                    text("IDS_FOLIVOSDK_REQUEST_SHARING_ACCOUNTS_NO_ACCOUNTS_ERROR_"
                                                         "TITLE",
                                                         "No %@ Accounts Found", name),
                                                    text("IDS_FOLIVOSDK_REQUEST_SHARING_ACCOUNTS_NO_ACCOUNTS_ERROR_"
                                                         "MESSAGE",
                                                         "Open the Settings app and add a %@ account first.", name)));
                        return;
                    }
                    if (accounts.size() == 1)
                        if (auto store = weak.lock())
                            // A failed write only means the user is asked again next time.
                            (void)store->storePreferredAccount(accounts.front());
                    if (completion)
                        completion(accounts, nullptr);
                },
                false);
        });
}
