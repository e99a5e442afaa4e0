#include "publish/base/parts/VoruzaPublishAppGroup.h"

#include "platform/foundation/AppConfiguration.h"

std::string VoruzaPublishFolivoAppGroupID()
{
    return ns::AppConfiguration::stringForKey("FolivoAppGroupID");
}
