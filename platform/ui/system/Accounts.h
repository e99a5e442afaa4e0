#pragma once

#include "platform/foundation/Error.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// The system's account-type identifiers of the two social networks.
inline constexpr const char kAccountTypeIdentifierTwitter[] = "com.apple.twitter";
inline constexpr const char kAccountTypeIdentifierFacebook[] = "com.apple.facebook";

// A kind of account the system keeps (ACAccountType): its identifier and whether the program may use them.
class AccountType {
public:
    explicit AccountType(std::string identifier) : identifier_(std::move(identifier)) {}
    [[nodiscard]] const std::string& identifier() const { return identifier_; }
    // Never granted on the desktop.
    [[nodiscard]] bool accessGranted() const { return false; }

private:
    std::string identifier_;
};

// One account the system keeps (ACAccount), of its type.
class Account {
public:
    Account(std::shared_ptr<const AccountType> type, std::string username)
        : type_(std::move(type)), username_(std::move(username))
    {
    }
    [[nodiscard]] const std::shared_ptr<const AccountType>& accountType() const { return type_; }
    [[nodiscard]] const std::string& username() const { return username_; }

private:
    std::shared_ptr<const AccountType> type_;
    std::string username_;
};

// The system's account store (ACAccountStore). The desktop keeps no system accounts: every type has none, and
// access is never granted.
class AccountStore {
public:
    using AccessCompletion = std::function<void(bool granted, const ns::ErrorPtr& error)>;

    [[nodiscard]] std::shared_ptr<const AccountType>
    accountTypeWithAccountTypeIdentifier(const std::string& identifier) const;
    [[nodiscard]] std::vector<std::shared_ptr<const Account>> accountsWithAccountType(const AccountType& type) const;
    // Answers on the main queue: not granted, and no error (nobody was asked).
    void requestAccessToAccountsWithType(const AccountType& type, AccessCompletion completion) const;
};

} // namespace ui
