#pragma once

#include "platform/ui/system/Accounts.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ui::testing {

// A device's account store as a test scripts it: the accounts of each type, and per type the access answer
// (granted, or refused with an accounts error code, or refused with no error). Each answer comes from a worker
// thread of its own, as the system's does. It records every request with its options.
class AccountStoreDouble : public AccountStore {
public:
    struct Request {
        std::string typeIdentifier;
        ns::DictionaryPtr options;
    };
    // The access answer of a type: granted (the default), or refused with `code` (none: no error at all), or with
    // an error of another domain and its description.
    struct Answer {
        bool granted = true;
        std::optional<long> code{};
        std::string otherDomain{};
        std::string description{};
    };

    // Adds an account of the type, with an identifier made from the user name unless one is given.
    AccountPtr addAccount(const std::string& typeIdentifier, const std::string& username,
                          const std::string& credential = "token-of-", std::string identifier = {});
    void removeAccounts(const std::string& typeIdentifier);
    void setAnswer(const std::string& typeIdentifier, Answer answer);
    // A Facebook round that asks this permission gets this answer (before the type's own).
    void setAnswerForPermission(const std::string& permission, Answer answer);

    std::vector<AccountPtr> accountsWithAccountType(const AccountType& type) const override;
    void requestAccessToAccountsWithType(const AccountType& type, const ns::DictionaryPtr& options,
                                         AccessCompletion completion) override;
    std::vector<Request> requests() const;
    // Requests made and not answered yet.
    int pending() const;

private:
    // Guards every field below: the test thread writes them, the workers read them.
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<AccountPtr>> accounts_;
    std::map<std::string, Answer> answers_;
    std::map<std::string, Answer> permissionAnswers_;
    std::vector<Request> requests_;
    // Shared with the answering threads, which may outlive the double.
    std::shared_ptr<std::atomic<int>> pending_ = std::make_shared<std::atomic<int>>(0);
};

} // namespace ui::testing
