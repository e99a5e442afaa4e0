#include "device/kit/VoruzaDeviceConnectionHUD.h"

VoruzaDeviceConnectionHUD::Appearance& VoruzaDeviceConnectionHUD::appearance()
{
    static Appearance proxy;
    return proxy;
}

std::shared_ptr<VoruzaDeviceConnectionHUD> VoruzaDeviceConnectionHUD::create()
{
    auto hud = std::make_shared<VoruzaDeviceConnectionHUD>();
    hud->connected_ = appearance().connectedLabel();
    hud->disconnected_ = appearance().disconnectedLabel();
    return hud;
}
