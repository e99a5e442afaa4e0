#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/system/Accounts.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The platform's account-type identifiers of the two social networks.
inline constexpr const char* VoruzaPublishAccountTypeIdentifierFacebook = ui::kAccountTypeIdentifierFacebook;
inline constexpr const char* VoruzaPublishAccountTypeIdentifierTwitter = ui::kAccountTypeIdentifierTwitter;

// The account store's failures (in VoruzaPublishErrorDomain): access refused, no account, anything else.
inline constexpr long VoruzaPublishAccountErrorAccessRefused = 401;
inline constexpr long VoruzaPublishAccountErrorNoAccount = 404;
inline constexpr long VoruzaPublishAccountErrorOther = 500;

// The device's social accounts for the publish flows: asks the user's permission, answers the accounts, and
// keeps the preferred account of each network in the keychain (service the bundle identifier, account the type
// identifier, value the account's identifier and nothing else). Main thread; the system's answers are moved
// there before anything is read, stored or called back.
class VoruzaPublishAccountStore : public std::enable_shared_from_this<VoruzaPublishAccountStore> {
public:
    using Accounts = std::vector<ui::AccountPtr>;
    // Exactly one of the two is set.
    using Completion = std::function<void(const std::optional<Accounts>& accounts, const ns::ErrorPtr& error)>;

    static VoruzaPublishAccountStore& sharedAccountStore();
    static std::shared_ptr<VoruzaPublishAccountStore> create();

    // "Twitter", "Facebook" or none.
    [[nodiscard]] static std::optional<std::string> nameForAccountTypeIdentifier(const std::string& typeIdentifier);
    [[nodiscard]] static bool isSupportedAccountTypeIdentifier(const std::string& typeIdentifier);

    const std::string& facebookAppId() const { return facebookAppId_; }
    void setFacebookAppId(std::string id) { facebookAppId_ = std::move(id); }
    const std::shared_ptr<ui::AccountStore>& deviceAccountStore() const { return deviceAccountStore_; }
    void setDeviceAccountStore(std::shared_ptr<ui::AccountStore> store) { deviceAccountStore_ = std::move(store); }

    // Supported, remembered, and the system still has that account.
    [[nodiscard]] bool hasAccountWithTypeIdentifier(const std::string& typeIdentifier) const;
    // The preferred account answers at once, on the caller's thread; Facebook asks in two rounds ("email", then
    // "publish_actions"); any other type in one round without options.
    void requestAccountsWithType(const std::string& typeIdentifier, Completion completion);
    // One access round: granted with one account makes it the preferred one.
    void requestAccountsWithTypeIdentifier(const std::string& typeIdentifier, const ns::DictionaryPtr& options,
                                           Completion completion);
    [[nodiscard]] ui::AccountPtr preferredAccountWithTypeIdentifier(const std::string& typeIdentifier) const;
    [[nodiscard]] bool storePreferredAccount(const ui::AccountPtr& account);
    [[nodiscard]] bool removePreferredAccountWithTypeIdentifier(const std::string& typeIdentifier);

private:
    VoruzaPublishAccountStore();

    std::string facebookAppId_;
    std::shared_ptr<ui::AccountStore> deviceAccountStore_;
};
