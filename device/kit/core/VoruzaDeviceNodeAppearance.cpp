#include "device/kit/core/VoruzaDeviceNodeAppearance.h"

std::shared_ptr<VoruzaDeviceNodeAppearance> VoruzaDeviceNodeAppearance::create()
{
    std::shared_ptr<VoruzaDeviceNodeAppearance> appearance(new VoruzaDeviceNodeAppearance());
    ui::AppearanceRecorder::shared().applyTo(*appearance, nullptr);
    return appearance;
}

const VoruzaDeviceNodeAppearanceProxy& VoruzaDeviceNodeAppearance::appearance()
{
    static const VoruzaDeviceNodeAppearanceProxy proxy;
    return proxy;
}

const VoruzaDeviceNodeAppearanceProxy* VoruzaDeviceNodeAppearance::appearanceWhenContainedIn(const std::string&)
{
    return nullptr;
}

const std::vector<std::string>& VoruzaDeviceNodeAppearance::appearanceProperties()
{
    static const std::vector<std::string> keys = {"backgroundColor",
                                                  "selectedBackgroundColor",
                                                  "highlightedBackgroundColor",
                                                  "icon",
                                                  "selectedIcon",
                                                  "innerBorderColor",
                                                  "selectedInnerBorderColor",
                                                  "highlightedInnerBorderColor",
                                                  "innerBorderSize",
                                                  "selectedInnerBorderSize",
                                                  "highlightedInnerBorderSize",
                                                  "shadowColor",
                                                  "selectedShadowColor",
                                                  "highlightedShadowColor",
                                                  "shadowThickness",
                                                  "selectedShadowThickness",
                                                  "highlightedShadowThickness",
                                                  "dropShadowRadius",
                                                  "selectedShadowRadius",
                                                  "highlightedShadowRadius",
                                                  "dropShadowOpacity",
                                                  "selectedShadowOpacity",
                                                  "highlightedShadowOpacity",
                                                  "tintColor",
                                                  "invertedColorTheme",
                                                  "adjustsImageWhenHighlighted"};
    return keys;
}

void VoruzaDeviceNodeAppearance::setIcon(cg::Image icon)
{
    if (icon && icon.renderingMode() == cg::ImageRenderingMode::Automatic)
        icon = icon.imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);
    setObservedValue("icon", icon_, std::move(icon));
}
