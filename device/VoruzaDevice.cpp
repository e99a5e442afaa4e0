#include "device/VoruzaDevice.h"

std::shared_ptr<VoruzaDevice> VoruzaDevice::sharedInstance()
{
    static auto device = std::make_shared<VoruzaDevice>();
    return device;
}
