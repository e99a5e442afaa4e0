/*
 * Builds one shared palette holder under a once flag, so threads racing for the first use get the
 * same instance, whose palette starts as whatever VoruzaColorUXConfiguration::create() returns.
 */
#include "color/ui/VoruzaColorConstants.h"

#include "platform/foundation/Device.h"

#include <mutex>

std::shared_ptr<VoruzaColorConstants> VoruzaColorConstants::sharedConstants()
{
    static std::once_flag once;
    static std::shared_ptr<VoruzaColorConstants> shared;
    std::call_once(once, [] { shared = std::make_shared<VoruzaColorConstants>(); });
    return shared;
}

bool VoruzaColorConstants::isiPad()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

VoruzaColorConstants::VoruzaColorConstants() : uxColors_(VoruzaColorUXConfiguration::create()) {}
