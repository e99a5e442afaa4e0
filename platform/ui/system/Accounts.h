#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// The system's account-type identifiers of the two social networks.
inline constexpr const char kAccountTypeIdentifierTwitter[] = "com.apple.twitter";
inline constexpr const char kAccountTypeIdentifierFacebook[] = "com.apple.facebook";

// The errors of an access request, in the accounts domain, by the system's numbers.
inline constexpr const char kAccountsErrorDomain[] = "com.apple.accounts";
enum AccountsErrorCode : long {
    kAccountsErrorAccountNotFound = 6,
    kAccountsErrorPermissionDenied = 7,
    kAccountsErrorClientPermissionDenied = 9,
};

// The options of a Facebook access request: the application id, the permissions asked (a list of texts) and
// who may see what is posted.
inline constexpr const char kFacebookAppIdKey[] = "ACFacebookAppIdKey";
inline constexpr const char kFacebookPermissionsKey[] = "ACFacebookPermissionsKey";
inline constexpr const char kFacebookAudienceKey[] = "ACFacebookAudienceKey";
inline constexpr const char kFacebookAudienceEveryone[] = "everyone";

// A kind of account the system keeps (ACAccountType).
class AccountType {
public:
    explicit AccountType(std::string identifier) : identifier_(std::move(identifier)) {}
    [[nodiscard]] const std::string& identifier() const { return identifier_; }

private:
    std::string identifier_;
};

// One account the system keeps (ACAccount): its type, its own identifier, the user's name on the network and the
// token the network gave it. The token is sent only by a social request to the network's own host.
class Account {
public:
    Account(std::shared_ptr<const AccountType> type, std::string identifier, std::string username,
            std::string credential = {})
        : type_(std::move(type)), identifier_(std::move(identifier)), username_(std::move(username)),
          credential_(std::move(credential))
    {
    }
    [[nodiscard]] const std::shared_ptr<const AccountType>& accountType() const { return type_; }
    [[nodiscard]] const std::string& identifier() const { return identifier_; }
    [[nodiscard]] const std::string& username() const { return username_; }
    [[nodiscard]] const std::string& credential() const { return credential_; }

private:
    std::shared_ptr<const AccountType> type_;
    std::string identifier_;
    std::string username_;
    std::string credential_;
};
using AccountPtr = std::shared_ptr<const Account>;

// The system's account store (ACAccountStore). The desktop keeps no system accounts: every type has none, and an
// access request answers "account not found" as a device without such an account does.
class AccountStore {
public:
    using AccessCompletion = std::function<void(bool granted, const ns::ErrorPtr& error)>;

    virtual ~AccountStore() = default;
    [[nodiscard]] std::shared_ptr<const AccountType>
    accountTypeWithAccountTypeIdentifier(const std::string& identifier) const;
    [[nodiscard]] virtual std::vector<AccountPtr> accountsWithAccountType(const AccountType& type) const;
    // The account of that identifier among those of every type; none when the system has no such account.
    [[nodiscard]] AccountPtr accountWithIdentifier(const std::string& identifier) const;
    // Asks the user (once per type) for access; the answer comes on a background queue, never on the caller's
    // thread. `options` are nil or, for Facebook, the keys above.
    virtual void requestAccessToAccountsWithType(const AccountType& type, const ns::DictionaryPtr& options,
                                                 AccessCompletion completion);
};

} // namespace ui
