#include "kit/account/TWKAccountModel.h"

#include "model/network/VoruzaCloud.h"

namespace {

std::shared_ptr<TWKAccountModel>& slot()
{
    static std::shared_ptr<TWKAccountModel> model;
    return model;
}

ns::ClassKeyRegistration gInstanceKey("TWKAccountModel", "instance", [] { return TWKAccountModel::instance(); });

} // namespace

std::shared_ptr<TWKAccountModel> TWKAccountModel::instance()
{
    return slot();
}

void TWKAccountModel::setInstance(std::shared_ptr<TWKAccountModel> model)
{
    auto cls = ns::ClassObject::named("TWKAccountModel");
    cls->willChangeValueForKey("instance");
    slot() = std::move(model);
    cls->didChangeValueForKey("instance");
}

bool TWKAccountModel::compareCloud(const std::shared_ptr<VoruzaCloud>& cloud, const std::shared_ptr<VoruzaCloud>& toCloud)
{
    if (cloud && toCloud)
        return cloud == toCloud || (cloud->GUID() && toCloud->GUID() && *cloud->GUID() == *toCloud->GUID());
    if (cloud)
        return !cloud->isPrivateCloud();
    if (toCloud)
        return !toCloud->isPrivateCloud();
    return true;
}

std::shared_ptr<TWKAccountModel> TWKAccountModel::createWithClientID(const std::string& clientID,
                                                                     const std::string& clientSecret,
                                                                     const std::string& clientState,
                                                                     std::int32_t environment,
                                                                     const std::string& redirectURL)
{
    auto model = create();
    model->clientID_ = clientID;
    model->clientSecret_ = clientSecret;
    model->clientState_ = clientState;
    model->environment_ = environment;
    model->redirectURL_ = redirectURL;
    return model;
}
