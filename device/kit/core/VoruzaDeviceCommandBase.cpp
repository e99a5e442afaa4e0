#include "device/kit/core/VoruzaDeviceCommandBase.h"

#include "platform/foundation/archives/JSON.h"

ns::ErrorPtr VoruzaDeviceCommandBase::generateError(long code, const std::optional<ns::Data>& response) const
{
    ns::DictionaryPtr userInfo;
    if (response) {
        // An answer that is not JSON, or not an object, gives an error without user info.
        auto parsed = ns::JSONSerialization::JSONObjectWithData(*response);
        if (parsed && parsed->isDictionary())
            userInfo = parsed->dictionary();
    }
    return ns::Error::create(VoruzaDeviceCommandErrorDomain, code, userInfo);
}
