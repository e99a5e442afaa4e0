/*
 * Checks the account store on the desktop, where the account type can be looked up but lists no
 * accounts, and a request for access is refused. The refusal arrives on another thread, so the
 * test collects it under a mutex and keeps the main loop running until a flag says it came. A
 * plain account object is then read back field by field.
 */
#include "platform/ui/system/Accounts.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/MainLoopWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

TEST(AccountStore, TheDesktopKeepsNoAccountsAndAnswersAccountNotFoundFromABackgroundThread)
{
    ui::AccountStore store;
    auto twitter = store.accountTypeWithAccountTypeIdentifier(ui::kAccountTypeIdentifierTwitter);
    ASSERT_TRUE(twitter);
    EXPECT_EQ(twitter->identifier(), "com.apple.twitter");
    EXPECT_TRUE(store.accountsWithAccountType(*twitter).empty());
    EXPECT_FALSE(store.accountWithIdentifier("com.apple.twitter/ana"));

    // The answer comes later, off the caller's thread, once: not granted, account not found.
    std::mutex mutex; // guards answers: written by the answering thread, read here
    std::vector<std::string> answers;
    std::atomic<bool> done = false;
    store.requestAccessToAccountsWithType(*twitter, nullptr, [&](bool granted, const ns::ErrorPtr& error) {
        std::lock_guard lock(mutex);
        answers.push_back(std::string(granted ? "granted" : "refused") +
                          (error ? " " + error->domain() + " " + std::to_string(error->code()) : "") +
                          (ns::RunLoop::isMainThread() ? " on the main thread" : ""));
        // Set while the lock is still held, so the main thread's own lock below waits until this
        // callback has let go of the mutex before it reads answers.
        done = true;
        ns::testing::wakeMain();
    });
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return done.load(); }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(answers, std::vector<std::string>{"refused com.apple.accounts 6"});

    const ui::Account account(twitter, "id-1", "ana", "token");
    EXPECT_EQ(account.accountType()->identifier(), "com.apple.twitter");
    EXPECT_EQ(account.identifier(), "id-1");
    EXPECT_EQ(account.username(), "ana");
    EXPECT_EQ(account.credential(), "token");
}
