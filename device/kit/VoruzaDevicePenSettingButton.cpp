#include "device/kit/VoruzaDevicePenSettingButton.h"

#include "device/kit/VoruzaDevice.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageNamed.h"

namespace {
constexpr const char* kImage = "VoruzaCirraneKitDeviceResources.bundle/device_pen_button.png";
const ui::Color kGrey{0.6, 0.6, 0.6, 1};
} // namespace

std::shared_ptr<VoruzaDevicePenSettingButton> VoruzaDevicePenSettingButton::create()
{
    auto button = make<VoruzaDevicePenSettingButton>();
    button->setImage(ui::imageNamed(kImage), ui::ControlStateNormal, cg::ImageRenderingMode::AlwaysTemplate);
    std::weak_ptr<VoruzaDevicePenSettingButton> weak = button;
    ns::NotificationCenter::defaultCenter().addObserver(button.get(), VoruzaDevicePenDidChangeConnectionStatus, nullptr,
                                                        [weak](const ns::Notification&) {
                                                            if (auto self = weak.lock())
                                                                self->updateConnectionState();
                                                        });
    button->updateConnectionState();
    return button;
}

VoruzaDevicePenSettingButton::~VoruzaDevicePenSettingButton()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void VoruzaDevicePenSettingButton::updateConnectionState()
{
    auto* hub = VoruzaDeviceHub::installed();
    auto manager = hub ? hub->penManager() : nullptr;
    connected_ = manager && manager->connectionStatus() == VoruzaDevicePenConnectionStatusConnected;
    setTintColor(connected_ ? hub->accentColor() : kGrey);
}

void VoruzaDevicePenSettingButton::dismissNibbetSettingsMenuAnimated(bool animated)
{
    if (auto* hub = VoruzaDeviceHub::installed())
        hub->dismissPenSettingsPopover(animated);
}
