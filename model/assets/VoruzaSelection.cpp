#include "model/assets/VoruzaSelection.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"

#include <algorithm>
#include <cmath>

std::string VoruzaAssetLibraryItemColor::colorNameOrHexValue() const
{
    if (!name.empty())
        return name;
    auto channel = [](double v) { return unsigned(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return ns::format("#%02X%02X%02X", {channel(color.red), channel(color.green), channel(color.blue)});
}

void VoruzaAssetLibrary::loadMetadata(std::function<void()> onSuccess, std::function<void(const std::string&)>)
{
    metadataLoaded_ = true;
    if (onSuccess)
        ns::dispatch::async(ns::dispatch::mainQueue(), std::move(onSuccess));
}
