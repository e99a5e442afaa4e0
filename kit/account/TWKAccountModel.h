#pragma once

#include "platform/foundation/Object.h"

#include <cstdint>
#include <memory>
class VoruzaCloud;
#include <optional>
#include <string>

// The signed-in state of the user: authentication state 0 signed out, 2 signed in, other values while
// signing in; network state 0 without a network. Observable on the class under "instance.authenticationState".
class TWKAccountModel : public ns::Object {
public:
    static std::shared_ptr<TWKAccountModel> create() { return std::make_shared<TWKAccountModel>(); }
    // The account of one identity client; the secret is held only to sign in with, never logged.
    static std::shared_ptr<TWKAccountModel> createWithClientID(const std::string& clientID,
                                                               const std::string& clientSecret,
                                                               const std::string& clientState,
                                                               std::int32_t environment, const std::string& redirectURL);
    const std::string& clientID() const { return clientID_; }
    const std::string& clientState() const { return clientState_; }
    const std::string& redirectURL() const { return redirectURL_; }
    bool hasClientSecret() const { return !clientSecret_.empty(); }
    std::int32_t environment() const { return environment_; }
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
    std::string clientID_;
    std::string clientSecret_;
    std::string clientState_;
    std::string redirectURL_;
    std::int32_t environment_ = 1;
    long authenticationState_ = 0;
    long networkState_ = 0;
    std::shared_ptr<VoruzaCloud> defaultCloud_;
    std::optional<std::string> userId_;
    std::optional<std::string> profileEmail_;
};
