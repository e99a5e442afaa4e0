#include "platform/ui/system/Accounts.h"

#include "platform/foundation/runloop/Dispatch.h"

namespace ui {

std::shared_ptr<const AccountType>
AccountStore::accountTypeWithAccountTypeIdentifier(const std::string& identifier) const
{
    return std::make_shared<const AccountType>(identifier);
}

std::vector<AccountPtr> AccountStore::accountsWithAccountType(const AccountType&) const
{
    return {};
}

AccountPtr AccountStore::accountWithIdentifier(const std::string& identifier) const
{
    for (const char* type : {kAccountTypeIdentifierTwitter, kAccountTypeIdentifierFacebook})
        for (const AccountPtr& account : accountsWithAccountType(AccountType(type)))
            if (account && account->identifier() == identifier)
                return account;
    return nullptr;
}

void AccountStore::requestAccessToAccountsWithType(const AccountType&, const ns::DictionaryPtr&,
                                                   AccessCompletion completion)
{
    if (!completion)
        return;
    ns::dispatch::async(ns::dispatch::globalQueue(), [completion] {
        completion(false, ns::Error::create(kAccountsErrorDomain, kAccountsErrorAccountNotFound));
    });
}

} // namespace ui
