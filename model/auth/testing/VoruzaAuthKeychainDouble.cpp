#include "model/auth/testing/VoruzaAuthKeychainDouble.h"

namespace voruza::testing {

std::optional<std::string> VoruzaAuthKeychainDouble::voruzaID()
{
    std::lock_guard lock(mutex_);
    return voruzaID_;
}

std::optional<std::string> VoruzaAuthKeychainDouble::hashedVoruzaID()
{
    std::lock_guard lock(mutex_);
    if (!voruzaID_) {
        return std::nullopt;
    }
    return hashOfVoruzaID(*voruzaID_);
}

void VoruzaAuthKeychainDouble::setVoruzaID(std::optional<std::string> voruzaID)
{
    std::lock_guard lock(mutex_);
    voruzaID_ = std::move(voruzaID);
}

KeychainScope::KeychainScope(std::optional<std::string> voruzaID)
    : double_(std::make_shared<VoruzaAuthKeychainDouble>()), previous_(VoruzaAuthKeychain::sharedKeychain())
{
    double_->setVoruzaID(std::move(voruzaID));
    VoruzaAuthKeychain::setSharedKeychain(double_);
}

KeychainScope::~KeychainScope()
{
    VoruzaAuthKeychain::setSharedKeychain(previous_);
}

} // namespace voruza::testing
