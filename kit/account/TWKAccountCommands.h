#pragma once

#include "kit/TWKAnyCommand.h"

#include <cstdint>
#include <functional>
#include <memory>

class VoruzaCloud;
class TWKFolivoUser;

// The commands that change the account model singleton: sign-in, account creation, sign-out, the
// account data, the portfolio profile, the default cloud and the loss of cloud access. Main thread.
class TWKAccountCommands : public TWKAnyCommand {
public:
    using Completion = std::function<void(bool outcome)>;

    static void signInWithCompletionBlock(Completion completion);
    static void createIDWithCompletionBlock(Completion completion);
    // The model is signed out at once; the identity service's sign-out follows.
    static void signOut();
    static void updateAllAccountData();
    static void updateAccountProfileData(std::int64_t retry = 0);
    static void updateAccountQuotaData(std::int64_t retry = 0);
    // A silent token refresh, then `callback` whatever the outcome.
    static void retryRequest(std::function<void()> callback);
    static void setFolivoUser(const std::shared_ptr<TWKFolivoUser>& user);
    static void setDefaultCloud(const std::shared_ptr<VoruzaCloud>& cloud);
    static void cloudAccessHasExpired();
};
