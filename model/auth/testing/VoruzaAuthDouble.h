#pragma once

#include "model/auth/base/VoruzaAuthIdentityManagementService.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/auth/testing/VoruzaAuthKeychainDouble.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace voruza::testing {

// A settable authentication manager and identity client in one. Re-authentication answers what the test
// set and never calls back into a service (it runs on an HTTP worker holding the service's token lock).
class VoruzaAuthDouble : public VoruzaUXAuthManager {
public:
    // VoruzaUXAuthManager
    std::int64_t endpoint() override { return endpoint_; }
    bool isAuthenticated() override { return signedIn_; }
    bool isVoruzaApplication() override { return voruzaApplication_; }
    bool hasValidAccessToken() override { return signedIn_ && token().has_value(); }
    std::optional<std::string> accessToken() override { return token(); }
    std::optional<std::string> voruzaID() override;
    std::string clientID() override;
    bool reauthenticate() override;
    void setupReauthenticateTimer(double interval) override;
    // The identity client's side.
    std::int64_t environment() { return environment_; }
    std::optional<std::string> identityClientID();

    void setEndpoint(std::int64_t endpoint) { endpoint_ = endpoint; }
    void setEnvironment(std::int64_t environment) { environment_ = environment; }
    void setVoruzaApplication(bool maker) { voruzaApplication_ = maker; }
    void setSignedIn(bool signedIn) { signedIn_ = signedIn; }
    void setToken(std::optional<std::string> token);
    std::optional<std::string> token();
    void setClientID(std::optional<std::string> clientID);
    void setVoruzaID(std::optional<std::string> voruzaID);
    void setReauthenticateAnswer(bool answer) { reauthenticateAnswer_ = answer; }
    int reauthenticateCalls() const { return reauthenticateCalls_; }
    // The intervals asked of setupReauthenticateTimer, in order.
    std::vector<double> reauthenticateTimerRequests();

    // Post the manager's notices, as a sign-in, sign-out or refresh would.
    void postLoggedIn();
    void postLoggedOut();
    void postRefreshedToken();

private:
    std::mutex mutex_;
    std::atomic<std::int64_t> endpoint_{1};
    std::atomic<std::int64_t> environment_{4};
    std::atomic<bool> voruzaApplication_{true};
    std::atomic<bool> signedIn_{false};
    std::atomic<bool> reauthenticateAnswer_{true};
    std::atomic<int> reauthenticateCalls_{0};
    std::optional<std::string> token_;
    std::optional<std::string> clientID_{"PellocTestClient"};
    std::optional<std::string> voruzaID_;
    std::vector<double> timerRequests_;
};

// Installs a fresh double as the authentication manager and identity client (and a keychain double that
// follows its account id) for its lifetime.
// The identity client over the same settings.
class VoruzaIdentityServiceDouble : public VoruzaAuthIdentityManagementService {
public:
    explicit VoruzaIdentityServiceDouble(std::shared_ptr<VoruzaAuthDouble> auth) : auth_(std::move(auth)) {}
    std::optional<std::string> accessToken() override { return auth_->token(); }
    std::optional<std::string> clientID() override { return auth_->identityClientID(); }
    std::int64_t environment() override { return auth_->environment(); }

private:
    std::shared_ptr<VoruzaAuthDouble> auth_;
};

class AuthScope {
public:
    AuthScope();
    ~AuthScope();
    AuthScope(const AuthScope&) = delete;
    AuthScope& operator=(const AuthScope&) = delete;

    VoruzaAuthDouble& auth() { return *double_; }
    VoruzaAuthKeychainDouble& keychain() { return keychainScope_.keychain(); }
    // Signed in with an account id and a token, without posting.
    void signIn(const std::string& voruzaID, const std::string& token = "token-1");
    void signOut();

private:
    std::shared_ptr<VoruzaAuthDouble> double_;
    std::shared_ptr<VoruzaIdentityServiceDouble> identity_;
    std::shared_ptr<VoruzaUXAuthManager> previousManager_;
    std::shared_ptr<VoruzaAuthIdentityManagementService> previousService_;
    KeychainScope keychainScope_;
};

} // namespace voruza::testing
