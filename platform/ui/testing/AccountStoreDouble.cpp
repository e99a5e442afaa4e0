/*
 * Plays the account store from scripted tables. A request is recorded, given its answer and
 * counted under the lock, then answered from a detached thread, which runs the completion, lowers
 * the count and wakes the main loop. A test can therefore wait for pending() to reach zero and
 * know that the completions have returned.
 */
#include "platform/ui/testing/AccountStoreDouble.h"

#include "platform/foundation/testing/MainLoopWait.h"

#include <thread>

namespace ui::testing {

AccountPtr AccountStoreDouble::addAccount(const std::string& typeIdentifier, const std::string& username,
                                          const std::string& credential, std::string identifier)
{
    // Type "t" and user "ann" give "t/ann". Nothing checks for duplicates, so adding the same user
    // twice lists two accounts.
    if (identifier.empty())
        identifier = typeIdentifier + "/" + username;
    // The default credential is a prefix that gets the user name, as in "token-of-ann"; a
    // different one is kept unchanged.
    auto account =
        std::make_shared<const Account>(std::make_shared<const AccountType>(typeIdentifier), identifier, username,
                                        credential == "token-of-" ? credential + username : credential);
    std::lock_guard lock(mutex_);
    accounts_[typeIdentifier].push_back(account);
    return account;
}

void AccountStoreDouble::removeAccounts(const std::string& typeIdentifier)
{
    std::lock_guard lock(mutex_);
    // The type's scripted answer stays; just its accounts go.
    accounts_.erase(typeIdentifier);
}

void AccountStoreDouble::setAnswer(const std::string& typeIdentifier, Answer answer)
{
    std::lock_guard lock(mutex_);
    answers_[typeIdentifier] = std::move(answer);
}

void AccountStoreDouble::setAnswerForPermission(const std::string& permission, Answer answer)
{
    std::lock_guard lock(mutex_);
    permissionAnswers_[permission] = std::move(answer);
}

std::vector<AccountPtr> AccountStoreDouble::accountsWithAccountType(const AccountType& type) const
{
    std::lock_guard lock(mutex_);
    auto found = accounts_.find(type.identifier());
    return found == accounts_.end() ? std::vector<AccountPtr>() : found->second;
}

void AccountStoreDouble::requestAccessToAccountsWithType(const AccountType& type, const ns::DictionaryPtr& options,
                                                         AccessCompletion completion)
{
    // Stays granted with no error unless a table below has an entry.
    Answer answer;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({type.identifier(), options});
        if (auto found = answers_.find(type.identifier()); found != answers_.end())
            answer = found->second;
        if (options) {
            const ns::Value permissions = options->objectForKey(kFacebookPermissionsKey);
            // The first permission listed decides alone: for "a" then "b", an answer set for "b"
            // is not looked up.
            if (auto list = permissions.array(); list && !list->empty())
                if (auto found = permissionAnswers_.find(list->objectAtIndex(0).stringOr());
                    found != permissionAnswers_.end())
                    answer = found->second;
        }
        // Counted before the thread starts, so pending() cannot read zero while this answer is
        // still to come.
        ++*pending_;
    }
    // The system answers from a thread of its own; detached, so it holds only the shared count.
    std::thread([pending = pending_, answer, completion] {
        ns::ErrorPtr error;
        // The other domain wins over a plain code, and its code falls back to 1. With neither set
        // the error stays null, even for a refusal.
        if (!answer.otherDomain.empty())
            error = ns::Error::create(answer.otherDomain, answer.code.value_or(1),
                                      ns::Dictionary::create({{ns::kLocalizedDescriptionKey, answer.description}}));
        else if (answer.code)
            error = ns::Error::create(kAccountsErrorDomain, *answer.code);
        if (completion)
            completion(answer.granted, error);
        // Lowered after the completion and before the wake, so a woken wait sees both the effects
        // and the new count.
        --*pending;
        // A wait on main for the count looks again: nothing else is posted there after the answer.
        ns::testing::wakeMain();
    }).detach();
}

std::vector<AccountStoreDouble::Request> AccountStoreDouble::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

int AccountStoreDouble::pending() const
{
    return *pending_;
}

} // namespace ui::testing
