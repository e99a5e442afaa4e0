#pragma once

#include "platform/foundation/Object.h"

#include <memory>
#include <optional>
#include <string>

// The signed-in state of the user: authentication state 0 signed out, 2 signed in, other values while
// signing in; network state 0 without a network. Observable on the class under "instance.authenticationState".
class TWKAccountModel : public ns::Object {
public:
    static std::shared_ptr<TWKAccountModel> create() { return std::make_shared<TWKAccountModel>(); }
    static std::shared_ptr<TWKAccountModel> instance();
    static void setInstance(std::shared_ptr<TWKAccountModel> model);

    long authenticationState() const { return authenticationState_; }
    void setAuthenticationState(long state) { setObservedValue("authenticationState", authenticationState_, state); }
    long networkState() const { return networkState_; }
    void setNetworkState(long state) { setObservedValue("networkState", networkState_, state); }
    bool isAuthenticatedAndOnline() const { return authenticationState_ == 2 && networkState_ != 0; }

    const std::optional<std::string>& userId() const { return userId_; }
    void setUserId(std::optional<std::string> userId) { userId_ = std::move(userId); }
    const std::optional<std::string>& profileEmail() const { return profileEmail_; }
    void setProfileEmail(std::optional<std::string> email) { profileEmail_ = std::move(email); }

private:
    long authenticationState_ = 0;
    long networkState_ = 0;
    std::optional<std::string> userId_;
    std::optional<std::string> profileEmail_;
};
