#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/kernel/Appearance.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaDeviceNodeAppearanceProxy;

// The style of a round pen-menu node in its normal, highlighted and selected states. Every key is observable
// under its own name; numbers are optional so that an unset value differs from 0.
class VoruzaDeviceNodeAppearance : public ns::Object, public ui::AppearanceTarget {
public:
    using Colour = std::optional<cg::Color>;
    using Number = std::optional<double>;

    // A new appearance with the proxy's recorded settings replayed on it, in the order they were made.
    static std::shared_ptr<VoruzaDeviceNodeAppearance> create();
    // Setters on the proxy reach only appearances created afterwards.
    static const VoruzaDeviceNodeAppearanceProxy& appearance();
    // Containment rules are not supported.
    static const VoruzaDeviceNodeAppearanceProxy* appearanceWhenContainedIn(const std::string& containerClass);
    static const std::vector<std::string>& appearanceProperties();

#define VORUZA_NODE_KEY(Type, name, Setter)                                                                            \
    const Type& name() const                                                                                           \
    {                                                                                                                  \
        return name##_;                                                                                                \
    }                                                                                                                  \
    void Setter(Type value)                                                                                            \
    {                                                                                                                  \
        setObservedValue(#name, name##_, std::move(value));                                                            \
    }
    VORUZA_NODE_KEY(Colour, backgroundColor, setBackgroundColor)
    VORUZA_NODE_KEY(Colour, selectedBackgroundColor, setSelectedBackgroundColor)
    VORUZA_NODE_KEY(Colour, highlightedBackgroundColor, setHighlightedBackgroundColor)
    const cg::Image& icon() const
    {
        return icon_;
    }
    // An icon of automatic rendering is kept as a template, so that the node's tint colours it.
    void setIcon(cg::Image icon);
    VORUZA_NODE_KEY(cg::Image, selectedIcon, setSelectedIcon)
    VORUZA_NODE_KEY(Colour, innerBorderColor, setInnerBorderColor)
    VORUZA_NODE_KEY(Colour, selectedInnerBorderColor, setSelectedInnerBorderColor)
    VORUZA_NODE_KEY(Colour, highlightedInnerBorderColor, setHighlightedInnerBorderColor)
    VORUZA_NODE_KEY(Number, innerBorderSize, setInnerBorderSize)
    VORUZA_NODE_KEY(Number, selectedInnerBorderSize, setSelectedInnerBorderSize)
    VORUZA_NODE_KEY(Number, highlightedInnerBorderSize, setHighlightedInnerBorderSize)
    VORUZA_NODE_KEY(Colour, shadowColor, setShadowColor)
    VORUZA_NODE_KEY(Colour, selectedShadowColor, setSelectedShadowColor)
    VORUZA_NODE_KEY(Colour, highlightedShadowColor, setHighlightedShadowColor)
    VORUZA_NODE_KEY(Number, shadowThickness, setShadowThickness)
    VORUZA_NODE_KEY(Number, selectedShadowThickness, setSelectedShadowThickness)
    VORUZA_NODE_KEY(Number, highlightedShadowThickness, setHighlightedShadowThickness)
    VORUZA_NODE_KEY(Number, dropShadowRadius, setDropShadowRadius)
    VORUZA_NODE_KEY(Number, selectedShadowRadius, setSelectedShadowRadius)
    VORUZA_NODE_KEY(Number, highlightedShadowRadius, setHighlightedShadowRadius)
    VORUZA_NODE_KEY(Number, dropShadowOpacity, setDropShadowOpacity)
    VORUZA_NODE_KEY(Number, selectedShadowOpacity, setSelectedShadowOpacity)
    VORUZA_NODE_KEY(Number, highlightedShadowOpacity, setHighlightedShadowOpacity)
    VORUZA_NODE_KEY(Colour, tintColor, setTintColor)
    VORUZA_NODE_KEY(bool, invertedColorTheme, setInvertedColorTheme)
    VORUZA_NODE_KEY(bool, adjustsImageWhenHighlighted, setAdjustsImageWhenHighlighted)
#undef VORUZA_NODE_KEY

protected:
    VoruzaDeviceNodeAppearance() = default;

private:
    Colour backgroundColor_, selectedBackgroundColor_, highlightedBackgroundColor_;
    cg::Image icon_, selectedIcon_;
    Colour innerBorderColor_, selectedInnerBorderColor_, highlightedInnerBorderColor_;
    Number innerBorderSize_, selectedInnerBorderSize_, highlightedInnerBorderSize_;
    Colour shadowColor_, selectedShadowColor_, highlightedShadowColor_;
    Number shadowThickness_, selectedShadowThickness_, highlightedShadowThickness_;
    Number dropShadowRadius_, selectedShadowRadius_, highlightedShadowRadius_;
    Number dropShadowOpacity_, selectedShadowOpacity_, highlightedShadowOpacity_;
    Colour tintColor_;
    bool invertedColorTheme_ = false;
    bool adjustsImageWhenHighlighted_ = true;
};

// The class's appearance proxy: each setter is recorded in the one appearance recorder, the latest per key.
class VoruzaDeviceNodeAppearanceProxy : public ui::AppearanceProxy<VoruzaDeviceNodeAppearance> {
public:
#define VORUZA_NODE_PROXY(Type, Setter)                                                                                \
    void Setter(Type value) const                                                                                      \
    {                                                                                                                  \
        record(#Setter, [value](VoruzaDeviceNodeAppearance& a) { a.Setter(value); });                                  \
    }
    using Colour = VoruzaDeviceNodeAppearance::Colour;
    using Number = VoruzaDeviceNodeAppearance::Number;
    VORUZA_NODE_PROXY(Colour, setBackgroundColor)
    VORUZA_NODE_PROXY(Colour, setSelectedBackgroundColor)
    VORUZA_NODE_PROXY(Colour, setHighlightedBackgroundColor)
    VORUZA_NODE_PROXY(cg::Image, setIcon)
    VORUZA_NODE_PROXY(cg::Image, setSelectedIcon)
    VORUZA_NODE_PROXY(Colour, setInnerBorderColor)
    VORUZA_NODE_PROXY(Colour, setSelectedInnerBorderColor)
    VORUZA_NODE_PROXY(Colour, setHighlightedInnerBorderColor)
    VORUZA_NODE_PROXY(Number, setInnerBorderSize)
    VORUZA_NODE_PROXY(Number, setSelectedInnerBorderSize)
    VORUZA_NODE_PROXY(Number, setHighlightedInnerBorderSize)
    VORUZA_NODE_PROXY(Colour, setShadowColor)
    VORUZA_NODE_PROXY(Colour, setSelectedShadowColor)
    VORUZA_NODE_PROXY(Colour, setHighlightedShadowColor)
    VORUZA_NODE_PROXY(Number, setShadowThickness)
    VORUZA_NODE_PROXY(Number, setSelectedShadowThickness)
    VORUZA_NODE_PROXY(Number, setHighlightedShadowThickness)
    VORUZA_NODE_PROXY(Number, setDropShadowRadius)
    VORUZA_NODE_PROXY(Number, setSelectedShadowRadius)
    VORUZA_NODE_PROXY(Number, setHighlightedShadowRadius)
    VORUZA_NODE_PROXY(Number, setDropShadowOpacity)
    VORUZA_NODE_PROXY(Number, setSelectedShadowOpacity)
    VORUZA_NODE_PROXY(Number, setHighlightedShadowOpacity)
    VORUZA_NODE_PROXY(Colour, setTintColor)
    VORUZA_NODE_PROXY(bool, setInvertedColorTheme)
    VORUZA_NODE_PROXY(bool, setAdjustsImageWhenHighlighted)
#undef VORUZA_NODE_PROXY
};
