#include "device/ruler/VoruzaDeviceStravenPack.h"

const char* const kVoruzaDeviceStravenPackBasicLineShapeID = "ADAD5663-C079-4368-8119-5C5592030425";

namespace {

VoruzaDeviceStravenPack::Factory& basicFactory()
{
    static VoruzaDeviceStravenPack::Factory factory;
    return factory;
}

} // namespace

void VoruzaDeviceStravenPack::setBasicPackFactory(Factory factory)
{
    basicFactory() = std::move(factory);
}

std::shared_ptr<VoruzaDeviceStravenPack> VoruzaDeviceStravenPack::basicStravenPack()
{
    return basicFactory() ? basicFactory()() : nullptr;
}
