#pragma once

#include "platform/ui/containers/NavigationBar.h"

#include <memory>

namespace ca {
class Layer;
}

// The kit's bar: white with a tinted colour layer behind its content that reaches up behind the status bar,
// a dark medium title, the kit blue, the kit's back arrow, custom item views placed by the bar itself from 5
// points in and 8 apart, a faded hairline and a 2-point progress line along the bottom.
// Whether a new kit bar takes the kit's colours and item look, or leaves both to its class's appearance.
enum class GXBarColors { Kit, Appearance };

class GXNavigationBar : public ui::NavigationBar {
public:
    static constexpr double kHairlineAlpha = 0.46;
    static std::shared_ptr<GXNavigationBar> create(const ui::Rect& frame = {});
    const char* className() const override { return "GXNavigationBar"; }

    // The colour layer, made on first use; it goes in at index 1 of the bar's layer on every layout.
    std::shared_ptr<ca::Layer> colorLayer();
    const std::shared_ptr<ui::View>& progressBar() const { return progressBar_; }
    cg::Color obscureLayerBackgroundColor();
    void setObscureLayerBackgroundColor(cg::Color color);
    double obscureLayerOpacity();
    void setObscureLayerOpacity(double opacity);
    // The line's width is the bar's times the fraction, not clamped.
    void setProgress(double progress);
    // The kit's title attributes, bar tint, colour layer (white, 0.75) and tint.
    void resetColors();

    // Any navigation bar: its hairline at the kit's alpha.
    static void adjustHairlineForNavigationBar(ui::NavigationBar& bar);
    // The first image view, two levels down, at least the bar's width and at most a point high, that is not
    // the title view, takes the alpha; a bar without width is left alone.
    static void setHairlineAlpha(double alpha, ui::NavigationBar& bar);

    void layoutSubviews() override;

protected:
    friend class ui::View;
    GXNavigationBar() = default;
    void setUp(GXBarColors colors = GXBarColors::Kit);

private:
    std::shared_ptr<ca::Layer> colorLayer_;
    std::shared_ptr<ui::View> progressBar_;
};
