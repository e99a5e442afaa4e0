#include "platform/ui/system/Accounts.h"

#include "platform/foundation/RunLoop.h"

namespace ui {

std::shared_ptr<const AccountType>
AccountStore::accountTypeWithAccountTypeIdentifier(const std::string& identifier) const
{
    return std::make_shared<const AccountType>(identifier);
}

std::vector<std::shared_ptr<const Account>> AccountStore::accountsWithAccountType(const AccountType&) const
{
    return {};
}

void AccountStore::requestAccessToAccountsWithType(const AccountType&, AccessCompletion completion) const
{
    if (!completion)
        return;
    ns::RunLoop::performOnMainThread([completion] { completion(false, nullptr); }, false);
}

} // namespace ui
