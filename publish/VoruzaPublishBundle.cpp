// The kit's bundle on its own, so the readers that only need its texts link without the rest of the facade.
#include "publish/VoruzaPublish.h"

#include "publish/kit/base/GXLocalization.h"

std::shared_ptr<ns::Bundle> VoruzaPublish::bundle()
{
    return GXKitBundle::bundle();
}
