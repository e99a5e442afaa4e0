#include "model/auth/testing/VoruzaAuthDouble.h"

#include "platform/foundation/NotificationCenter.h"

namespace voruza::testing {

std::optional<std::string> VoruzaAuthDouble::voruzaID()
{
    std::lock_guard lock(mutex_);
    return voruzaID_;
}

std::string VoruzaAuthDouble::clientID()
{
    std::lock_guard lock(mutex_);
    return clientID_.value_or("");
}

std::optional<std::string> VoruzaAuthDouble::identityClientID()
{
    std::lock_guard lock(mutex_);
    return clientID_;
}

bool VoruzaAuthDouble::reauthenticate()
{
    ++reauthenticateCalls_;
    return reauthenticateAnswer_;
}

void VoruzaAuthDouble::setupReauthenticateTimer(double interval)
{
    std::lock_guard lock(mutex_);
    timerRequests_.push_back(interval);
}

std::vector<double> VoruzaAuthDouble::reauthenticateTimerRequests()
{
    std::lock_guard lock(mutex_);
    return timerRequests_;
}

void VoruzaAuthDouble::setToken(std::optional<std::string> token)
{
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
}

std::optional<std::string> VoruzaAuthDouble::token()
{
    std::lock_guard lock(mutex_);
    return token_;
}

void VoruzaAuthDouble::setClientID(std::optional<std::string> clientID)
{
    std::lock_guard lock(mutex_);
    clientID_ = std::move(clientID);
}

void VoruzaAuthDouble::setVoruzaID(std::optional<std::string> voruzaID)
{
    std::lock_guard lock(mutex_);
    voruzaID_ = std::move(voruzaID);
}

void VoruzaAuthDouble::postLoggedIn()
{
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerLoggedInNotification, this);
}

void VoruzaAuthDouble::postLoggedOut()
{
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerLoggedOutNotification, this);
}

void VoruzaAuthDouble::postRefreshedToken()
{
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerRefreshedTokenNotification, this);
}

AuthScope::AuthScope()
    : double_(std::make_shared<VoruzaAuthDouble>()), identity_(std::make_shared<VoruzaIdentityServiceDouble>(double_)),
      previousManager_(VoruzaUXAuthManager::sharedManager()),
      previousService_(VoruzaAuthIdentityManagementService::sharedService())
{
    VoruzaUXAuthManager::setSharedManager(double_);
    VoruzaAuthIdentityManagementService::setSharedService(identity_);
}

AuthScope::~AuthScope()
{
    VoruzaUXAuthManager::setSharedManager(previousManager_);
    VoruzaAuthIdentityManagementService::setSharedService(previousService_);
}

void AuthScope::signIn(const std::string& voruzaID, const std::string& token)
{
    double_->setVoruzaID(voruzaID);
    double_->setToken(token);
    double_->setSignedIn(true);
    keychainScope_.signIn(voruzaID);
}

void AuthScope::signOut()
{
    double_->setSignedIn(false);
    double_->setToken(std::nullopt);
    double_->setVoruzaID(std::nullopt);
    keychainScope_.signOut();
}

} // namespace voruza::testing
