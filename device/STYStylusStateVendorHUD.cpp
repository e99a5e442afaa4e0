#include "device/STYStylusStateVendorHUD.h"

#include "device/kit/VoruzaDeviceConnectionHUD.h"

namespace {
std::shared_ptr<STYStylusStateVendorHUD>& slot()
{
    static std::shared_ptr<STYStylusStateVendorHUD> hud;
    return hud;
}
} // namespace

STYStylusStateVendorHUD::STYStylusStateVendorHUD(std::shared_ptr<STYStylusStateVendorHUDDelegate> delegate)
    : delegate_(std::move(delegate))
{
    if (!delegate_)
        return;
    auto& appearance = VoruzaDeviceConnectionHUD::appearance();
    appearance.setConnectedLabel(delegate_->stylusStateVendorHUDConnectedString());
    appearance.setDisconnectedLabel(delegate_->stylusStateVendorHUDDisonnectedString());
}

std::shared_ptr<STYStylusStateVendorHUD>
STYStylusStateVendorHUD::createWithDelegate(const std::shared_ptr<STYStylusStateVendorHUDDelegate>& delegate)
{
    if (!slot())
        slot() = std::make_shared<STYStylusStateVendorHUD>(delegate);
    return slot();
}

std::shared_ptr<STYStylusStateVendorHUD> STYStylusStateVendorHUD::current()
{
    return slot();
}

void STYStylusStateVendorHUD::resetForTesting()
{
    slot() = nullptr;
}
