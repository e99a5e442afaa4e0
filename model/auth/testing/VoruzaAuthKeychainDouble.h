#pragma once

#include "model/auth/base/VoruzaAuthKeychain.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace voruza::testing {

// A keychain whose account id a test sets; nullopt is nobody signed in.
class VoruzaAuthKeychainDouble : public VoruzaAuthKeychain {
public:
    std::optional<std::string> voruzaID() override;
    std::optional<std::string> hashedVoruzaID() override;
    void setVoruzaID(std::optional<std::string> voruzaID);

private:
    std::mutex mutex_;
    std::optional<std::string> voruzaID_;
};

// Installs a fresh double for its lifetime and puts back what was installed before.
class KeychainScope {
public:
    explicit KeychainScope(std::optional<std::string> voruzaID = std::nullopt);
    ~KeychainScope();
    KeychainScope(const KeychainScope&) = delete;
    KeychainScope& operator=(const KeychainScope&) = delete;

    VoruzaAuthKeychainDouble& keychain() { return *double_; }
    void signIn(const std::string& voruzaID) { double_->setVoruzaID(voruzaID); }
    void signOut() { double_->setVoruzaID(std::nullopt); }

private:
    std::shared_ptr<VoruzaAuthKeychainDouble> double_;
    std::shared_ptr<VoruzaAuthKeychain> previous_;
};

} // namespace voruza::testing
