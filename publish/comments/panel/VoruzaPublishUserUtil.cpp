/*
 * Keeps the process-wide record of the signed-in user in step with sign-ins. Construction sends
 * the first request and then registers the two observers; each later answer writes the same field
 * that the sign-out observer clears.
 */
#include "publish/comments/panel/VoruzaPublishUserUtil.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "publish/base/content/VoruzaPublishUser.h"

VoruzaPublishUserUtil& VoruzaPublishUserUtil::instance()
{
    // Never destroyed: its observers live as long as the process.
    static VoruzaPublishUserUtil* shared = new VoruzaPublishUserUtil;
    return *shared;
}

VoruzaPublishUserUtil::VoruzaPublishUserUtil()
{
    updateUser();
    auto& center = ns::NotificationCenter::defaultCenter();
    // The closures hold a bare this, as does the pending answer in updateUser, so they rely on the
    // instance never being destroyed.
    observers_.push_back(center.addObserver(VoruzaAuthManagerLoggedInNotification, nullptr,
                                            [this](const ns::Notification&) { userLoggedIn(); }));
    observers_.push_back(center.addObserver(VoruzaAuthManagerLoggedOutNotification, nullptr,
                                            [this](const ns::Notification&) { userLoggedOut(); }));
}

void VoruzaPublishUserUtil::updateUser()
{
    VoruzaPublishUser::meWithCompletion([this](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
        if (response->error)
            return;
        loggedInUser_ = response->result.modelAs<VoruzaPublishUser>();
    });
}
