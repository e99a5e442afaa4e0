/*
 * Returns the configuration's "FolivoAppGroupID" text, read anew on each call.
 */
#include "publish/base/VoruzaPublishAppGroup.h"

#include "platform/foundation/AppConfiguration.h"

std::string VoruzaPublishFolivoAppGroupID()
{
    return ns::AppConfiguration::stringForKey("FolivoAppGroupID");
}
