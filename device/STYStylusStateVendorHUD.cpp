#include "device/STYStylusStateVendorHUD.h"

namespace {
std::shared_ptr<STYStylusStateVendorHUD>& slot()
{
    static std::shared_ptr<STYStylusStateVendorHUD> hud;
    return hud;
}
} // namespace

std::shared_ptr<STYStylusStateVendorHUD>
STYStylusStateVendorHUD::createWithDelegate(const std::shared_ptr<STYStylusManagerDelegate>& delegate)
{
    auto hud = std::make_shared<STYStylusStateVendorHUD>();
    hud->delegate_ = delegate;
    slot() = hud;
    return hud;
}

std::shared_ptr<STYStylusStateVendorHUD> STYStylusStateVendorHUD::current()
{
    return slot();
}
void STYStylusStateVendorHUD::resetForTesting()
{
    slot() = nullptr;
}
