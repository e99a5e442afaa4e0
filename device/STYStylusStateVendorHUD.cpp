/*
 * Passes the delegate's two texts to the connection display's appearance while the single instance
 * is constructed, and keeps that instance in a shared slot.
 */
#include "device/STYStylusStateVendorHUD.h"

#include "device/ui/VoruzaDeviceConnectionHUD.h"

ns::SharedSlot<STYStylusStateVendorHUD>& STYStylusStateVendorHUD::sharedSlot()
{
    // Allocated once and not deleted, so the slot stays usable while other static objects are
    // destroyed at exit.
    static auto* slot = new ns::SharedSlot<STYStylusStateVendorHUD>;
    return *slot;
}

STYStylusStateVendorHUD::STYStylusStateVendorHUD(std::shared_ptr<STYStylusStateVendorHUDDelegate> delegate)
    : delegate_(std::move(delegate))
{
    // Without a delegate the display keeps its existing labels.
    if (!delegate_)
        return;
    const auto& appearance = VoruzaDeviceConnectionHUD::appearance();
    appearance.setConnectedLabel(delegate_->stylusStateVendorHUDConnectedString());
    appearance.setDisconnectedLabel(delegate_->stylusStateVendorHUDDisonnectedString());
}

std::shared_ptr<STYStylusStateVendorHUD>
STYStylusStateVendorHUD::createWithDelegate(const std::shared_ptr<STYStylusStateVendorHUDDelegate>& delegate)
{
    if (auto made = sharedSlot().current())
        return made;
    // Made outside the slot's lock: the display asks its delegate for its texts.
    (void)sharedSlot().install(std::make_shared<STYStylusStateVendorHUD>(delegate));
    // Reads the slot again, so the caller gets the installed instance even if another call filled
    // it first.
    return sharedSlot().current();
}

std::shared_ptr<STYStylusStateVendorHUD> STYStylusStateVendorHUD::current()
{
    return sharedSlot().current();
}
