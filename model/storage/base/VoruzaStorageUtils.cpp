#include "model/storage/base/VoruzaStorageUtils.h"

#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/UUID.h"

std::string VoruzaStorageUtils::generateUuid()
{
    return ns::UUID::create().UUIDString();
}

std::optional<ns::Value> VoruzaStorageUtils::JSONObjectWithData(const ns::Data* data, unsigned, ns::ErrorPtr* error)
{
    if (!data) {
        if (error)
            *error = ns::Error::create(VoruzaAssetErrorDomain, 11);
        return std::nullopt;
    }
    return ns::JSONSerialization::JSONObjectWithData(*data, error);
}
