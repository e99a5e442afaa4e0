#include "kit/account/TWKAccountCommands.h"

#include "kit/account/TWKAccountModel.h"

namespace {
std::function<void(const std::shared_ptr<VoruzaCloud>&)>& cloudHandler()
{
    static std::function<void(const std::shared_ptr<VoruzaCloud>&)> h;
    return h;
}
} // namespace

void TWKAccountCommands::setDefaultCloud(const std::shared_ptr<VoruzaCloud>& cloud)
{
    auto account = TWKAccountModel::instance();
    if (!account || account->authenticationState() != 2)
        return;
    if (cloudHandler())
        cloudHandler()(cloud);
}

void TWKAccountCommands::signOut()
{
    if (auto account = TWKAccountModel::instance())
        account->setAuthenticationState(0);
}

void TWKAccountCommands::setDefaultCloudHandler(std::function<void(const std::shared_ptr<VoruzaCloud>&)> handler)
{
    cloudHandler() = std::move(handler);
}
