#pragma once

#include "platform/foundation/Object.h"

#include <memory>
class VoruzaCloud;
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

    // The cloud in use; none before one is known.
    const std::shared_ptr<VoruzaCloud>& defaultCloud() const { return defaultCloud_; }
    void setDefaultCloud(std::shared_ptr<VoruzaCloud> cloud) { setObservedValue("defaultCloud", defaultCloud_, std::move(cloud)); }
    // Whether two clouds are the same one; none stands for a public cloud.
    static bool compareCloud(const std::shared_ptr<VoruzaCloud>& cloud, const std::shared_ptr<VoruzaCloud>& toCloud);

    const std::optional<std::string>& userId() const { return userId_; }
    void setUserId(std::optional<std::string> userId) { userId_ = std::move(userId); }
    const std::optional<std::string>& profileEmail() const { return profileEmail_; }
    void setProfileEmail(std::optional<std::string> email) { profileEmail_ = std::move(email); }

private:
    long authenticationState_ = 0;
    long networkState_ = 0;
    std::shared_ptr<VoruzaCloud> defaultCloud_;
    std::optional<std::string> userId_;
    std::optional<std::string> profileEmail_;
};
