#include "kit/account/TWKAccountModel.h"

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
