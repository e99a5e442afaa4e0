#include "model/publish/VoruzaPublishBaseModel.h"

#include "platform/foundation/objects/Exception.h"

std::shared_ptr<VoruzaPublishBaseModel> VoruzaPublishBaseModel::objectFromJson(const ns::Value&)
{
    throw ns::InvalidArgumentException("+[VoruzaPublishBaseModel objectFromJson:]: unrecognized selector");
}

std::shared_ptr<const ns::Coding> VoruzaPublishBaseModel::copyObject() const
{
    throw ns::InvalidArgumentException("-[" + archiveClassName() + " copyWithZone:]: unrecognized selector");
}
