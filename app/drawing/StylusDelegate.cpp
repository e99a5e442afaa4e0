#include "app/drawing/StylusDelegate.h"

#include "kit/Localization.h"

namespace {
std::shared_ptr<StylusDelegate>& slot()
{
    static std::shared_ptr<StylusDelegate> delegate;
    return delegate;
}
} // namespace

std::shared_ptr<StylusDelegate> StylusDelegate::instance()
{
    if (!slot())
        slot() = std::make_shared<RecordingStylusDelegate>();
    return slot();
}

void StylusDelegate::setInstance(std::shared_ptr<StylusDelegate> delegate)
{
    slot() = std::move(delegate);
}

std::string StylusDelegate::stylusStateVendorHUDConnectedString()
{
    return twk::LocalizeZString("$$$/StylusConnectedHud/Connected=Connected");
}

std::string StylusDelegate::stylusStateVendorHUDDisonnectedString()
{
    return twk::LocalizeZString("$$$/StylusDisconnectedHud/Disconnected=Disconnected");
}
