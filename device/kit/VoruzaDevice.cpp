#include "device/kit/VoruzaDevice.h"

#include "device/pen/VoruzaDevicePenManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {
std::shared_ptr<VoruzaDevice>& slot()
{
    static std::shared_ptr<VoruzaDevice> device;
    return device;
}
} // namespace

VoruzaDevice::VoruzaDevice() : penManager_(VoruzaDevicePenManager::create()) {}
VoruzaDevice::~VoruzaDevice() = default;

std::shared_ptr<VoruzaDevice> VoruzaDevice::sharedInstance()
{
    auto& device = slot();
    if (!device)
        device = std::make_shared<VoruzaDevice>();
    return device;
}

std::shared_ptr<VoruzaDevice> VoruzaDevice::sharedInstanceIfMade()
{
    return slot();
}

void VoruzaDevice::resetForTesting()
{
    slot() = nullptr;
}

void VoruzaDevice::start()
{
    auto device = sharedInstance();
    device->started_ = true;
    if (auto app = ui::Application::sharedApplicationIfMade()) {
        auto windows = app->windows();
        if (!windows.empty())
            device->window_ = windows.front();
    }
}

bool VoruzaDevice::isStarted()
{
    auto device = slot();
    return device && device->started_;
}

void VoruzaDevice::preSendEvent(ui::Event& event)
{
    if (auto device = slot())
        device->penManager_->preSendEvent(event);
}

void VoruzaDevice::postSendEvent(ui::Event& event)
{
    if (auto device = slot())
        device->penManager_->postSendEvent(event);
}
