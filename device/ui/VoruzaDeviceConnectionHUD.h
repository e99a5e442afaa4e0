#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/kernel/Appearance.h"
#include "platform/ui/kernel/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

class VoruzaDeviceConnectionHUDAppearanceProxy;

// The panel flashed in the middle of the screen when a pen connects (type 0) or disconnects (any other type): an
// icon above a line of text. It fades in rising 5 points, stays a second, fades out and removes itself. Its look
// comes from the class's appearance proxy, whose defaults each new panel records again.
class VoruzaDeviceConnectionHUD : public ui::View, public ui::AppearanceTarget {
public:
    static std::shared_ptr<VoruzaDeviceConnectionHUD> create();
    const char* className() const override { return "VoruzaDeviceConnectionHUD"; }

    static const VoruzaDeviceConnectionHUDAppearanceProxy& appearance();
    // Records the eight defaults on the proxy.
    static void setDefaultAppearance();

    // The duration plays no part: the panel is on screen for about 1.5 s.
    void showWithDuration(std::uint64_t duration, const std::shared_ptr<ui::View>& inView, std::uint64_t withType);

    std::uint64_t currentType() const { return currentType_; }
    const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    // Takes the place of the view's own background colour; drawn through the layer only.
    std::optional<cg::Color> backgroundColor() const { return background_; }
    void setBackgroundColor(std::optional<cg::Color> color);
    double borderSize() const { return borderSize_; }
    void setBorderSize(double size);
    const cg::Color& borderColor() const { return borderColor_; }
    void setBorderColor(cg::Color color);
    const std::string& connectedLabel() const { return connectedLabel_; }
    void setConnectedLabel(std::string text);
    const std::string& disconnectedLabel() const { return disconnectedLabel_; }
    void setDisconnectedLabel(std::string text);
    // Kept in their own colours, never tinted.
    const cg::Image& connectedIcon() const { return connectedIcon_; }
    void setConnectedIcon(cg::Image icon);
    const cg::Image& disconnectedIcon() const { return disconnectedIcon_; }
    void setDisconnectedIcon(cg::Image icon);

    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDeviceConnectionHUD() = default;

private:
    void createIconView();
    void createLabel();

    std::shared_ptr<ui::ImageView> iconView_;
    std::shared_ptr<ui::Label> label_;
    std::uint64_t currentType_ = 0;
    double cornerRadius_ = 0;
    std::optional<cg::Color> background_;
    double borderSize_ = 0;
    cg::Color borderColor_{0, 0, 0, 0};
    std::string connectedLabel_, disconnectedLabel_;
    cg::Image connectedIcon_, disconnectedIcon_;
};

// Each setter is recorded in the one appearance recorder, the latest per key, and replayed on a panel as it
// enters a window.
class VoruzaDeviceConnectionHUDAppearanceProxy : public ui::AppearanceProxy<VoruzaDeviceConnectionHUD> {
public:
#define VORUZA_HUD_PROXY(Type, Setter)                                                                                 \
    void Setter(Type value) const                                                                                      \
    {                                                                                                                  \
        record(#Setter, [value](VoruzaDeviceConnectionHUD& hud) { hud.Setter(value); });                               \
    }
    VORUZA_HUD_PROXY(double, setCornerRadius)
    VORUZA_HUD_PROXY(std::optional<cg::Color>, setBackgroundColor)
    VORUZA_HUD_PROXY(double, setBorderSize)
    VORUZA_HUD_PROXY(cg::Color, setBorderColor)
    VORUZA_HUD_PROXY(std::string, setConnectedLabel)
    VORUZA_HUD_PROXY(std::string, setDisconnectedLabel)
    VORUZA_HUD_PROXY(cg::Image, setConnectedIcon)
    VORUZA_HUD_PROXY(cg::Image, setDisconnectedIcon)
#undef VORUZA_HUD_PROXY
};
