#include "platform/ui/system/Accounts.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoopWait.h"

#include <gtest/gtest.h>

TEST(AccountStore, TheDesktopKeepsNoAccountsAndGrantsNoAccess)
{
    ui::AccountStore store;
    auto twitter = store.accountTypeWithAccountTypeIdentifier(ui::kAccountTypeIdentifierTwitter);
    ASSERT_TRUE(twitter);
    EXPECT_EQ(twitter->identifier(), "com.apple.twitter");
    EXPECT_FALSE(twitter->accessGranted());
    EXPECT_TRUE(store.accountsWithAccountType(*twitter).empty());

    // The answer comes later, on the main loop, once.
    std::vector<std::string> answers;
    store.requestAccessToAccountsWithType(*twitter, [&](bool granted, const ns::ErrorPtr& error) {
        answers.push_back(std::string(granted ? "granted" : "refused") + (error ? " with an error" : "") +
                          (ns::RunLoop::isMainThread() ? "" : " off the main thread"));
    });
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !answers.empty(); }));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers, std::vector<std::string>{"refused"});

    const ui::Account account(twitter, "ana");
    EXPECT_EQ(account.accountType()->identifier(), "com.apple.twitter");
    EXPECT_EQ(account.username(), "ana");
}
