/*
 * Draws a round button whose colours, border, shadow and icons come from a shared appearance
 * object. Replacing the appearance, changing one of its observed properties or changing the
 * button's state all lead to invalidateAppearanceAnimated(), which works out the whole style
 * afresh and writes it to the layer. No partial update exists, so a new style attribute needs a
 * value for every state there, including the case of no appearance. Touch tracking also records
 * the finger's latest position.
 */
#include "device/ui/VoruzaDeviceNodeButton.h"

#include "device/kit/core/VoruzaDeviceUtilities.h"
#include "platform/ca/Animation.h"
#include "platform/graphics/Path.h"
#include "platform/ui/kernel/Touch.h"

#include <cmath>

namespace {

// The single-precision 0.2 of the colour and border animations.
constexpr double kRestyleDuration = static_cast<double>(0.2f);
const cg::Color kClear{0, 0, 0, 0};
const cg::Color kWhite{1, 1, 1, 1};

// The animation affects only what is drawn while it runs. The caller must also set the layer's
// property, or the old value would come back at the end.
void animate(const ca::LayerPtr& layer, const char* keyPath, const char* key, ca::AnimationValue from,
             ca::AnimationValue to)
{
    auto animation = ca::BasicAnimation::animationWithKeyPath(keyPath);
    animation->setDuration(kRestyleDuration);
    animation->setFromValue(std::move(from));
    animation->setToValue(std::move(to));
    layer->addAnimation(animation, key);
}

} // namespace

std::shared_ptr<VoruzaDeviceNodeButton> VoruzaDeviceNodeButton::createNode()
{
    auto button = make<VoruzaDeviceNodeButton>();
    button->setExclusiveTouch(true);
    button->setFrame({0, 0, kDiameter, kDiameter});
    // No appearance is set yet, so this gives a clear circle without border or shadow, and without
    // animating towards it.
    button->invalidateAppearanceAnimated(Animate::No);
    return button;
}

VoruzaDeviceNodeButton::~VoruzaDeviceNodeButton()
{
    stopObserving();
}

void VoruzaDeviceNodeButton::setAppearance(std::shared_ptr<VoruzaDeviceNodeAppearance> appearance)
{
    // stopObserving() works on the appearance held at that moment, so it has to run before the
    // replacement. A null appearance is accepted: nothing is observed and the button falls back to
    // the clear style.
    stopObserving();
    appearance_ = std::move(appearance);
    observe();
    invalidateAppearanceAnimated(Animate::Yes);
}

void VoruzaDeviceNodeButton::observe()
{
    if (!appearance_)
        return;
    // Weak: the appearance may outlive the button between its destructor's start and the removal.
    std::weak_ptr<VoruzaDeviceNodeButton> weak = std::static_pointer_cast<VoruzaDeviceNodeButton>(shared_from_this());
    // One observer is added per property, and whichever changes, the entire style is recomputed;
    // changing three properties restyles three times.
    for (const auto& key : VoruzaDeviceNodeAppearance::appearanceProperties())
        appearance_->addObserver(this, key, [weak](const std::string&, ns::Object& object) {
            auto self = weak.lock();
            if (self && dynamic_cast<VoruzaDeviceNodeAppearance*>(&object))
                self->invalidateAppearanceAnimated(Animate::Yes);
        });
}

void VoruzaDeviceNodeButton::stopObserving()
{
    if (appearance_)
        appearance_->removeObserver(this);
}

void VoruzaDeviceNodeButton::stateDidChange()
{
    Button::stateDidChange();
    invalidateAppearanceAnimated(Animate::Yes);
}

void VoruzaDeviceNodeButton::invalidateAppearanceAnimated(Animate animateChange)
{
    static const VoruzaDeviceNodeAppearance::Colour kNone;
    static const VoruzaDeviceNodeAppearance::Number kUnset;
    static const cg::Image kNoImage;
    const auto* a = appearance_.get();

    // Fills, swapped by an inverted theme.
    auto normalFill = a ? a->backgroundColor() : kNone;
    auto selectedFill = a ? a->selectedBackgroundColor() : kNone;
    // The swap comes first because the icon colour, the tint fallback and the state styles below
    // all read these two values. The highlighted fill is not swapped.
    if (a && a->invertedColorTheme())
        std::swap(normalFill, selectedFill);

    // Icons: on a selected, accent-filled node the icon takes the colour the node has when not selected.
    setImage(a ? a->icon() : kNoImage, ui::ControlStateNormal);
    cg::Image selectedIcon = a ? a->selectedIcon() : kNoImage;
    // Take a white normal fill and a blue selected one. Normally the selected icon keeps its own
    // colours, as the normal fill is white. Inverted, the normal fill is blue and the selected
    // node white, so the icon is recoloured blue to stand out. An unset normal fill also counts as
    // not white, and an AlwaysOriginal icon is never recoloured.
    if (selectedIcon && themeBasedColorSettings_ && normalFill != std::optional<cg::Color>(kWhite) &&
        selectedIcon.renderingMode() != cg::ImageRenderingMode::AlwaysOriginal)
        selectedIcon = VoruzaDeviceUtilities::replaceWithColor(selectedIcon, normalFill);
    setImage(selectedIcon, ui::ControlStateSelected);

    // Without a tint of its own the appearance lends its selected fill, taken after any swap.
    setTintColor(a && a->tintColor() ? a->tintColor() : selectedFill);
    setAdjustsImageWhenHighlighted(a ? a->adjustsImageWhenHighlighted() : false);

    // Highlighted wins over selected.
    struct StateStyle {
        VoruzaDeviceNodeAppearance::Colour fill, border, shadowColor;
        VoruzaDeviceNodeAppearance::Number borderWidth, shadowThickness, shadowOpacity, shadowRadius;
    } s;
    if (!a) {
        s = {kNone, kNone, kNone, kUnset, kUnset, kUnset, kUnset};
    } else if (isHighlighted()) {
        s = {a->highlightedBackgroundColor(), a->highlightedInnerBorderColor(), a->highlightedShadowColor(),
             a->highlightedInnerBorderSize(), a->highlightedShadowThickness(),  a->highlightedShadowOpacity(),
             a->highlightedShadowRadius()};
    } else if (isSelected()) {
        s = {selectedFill,
             a->selectedInnerBorderColor(),
             a->selectedShadowColor(),
             a->selectedInnerBorderSize(),
             a->selectedShadowThickness(),
             a->selectedShadowOpacity(),
             a->selectedShadowRadius()};
    } else {
        s = {normalFill,           a->innerBorderColor(),  a->shadowColor(),     a->innerBorderSize(),
             a->shadowThickness(), a->dropShadowOpacity(), a->dropShadowRadius()};
    }

    const auto& l = layer();
    l->setCornerRadius(kDiameter / 2);
    if (s.shadowThickness) {
        // Any thickness, 0 included, turns the shadow on.
        const int t = static_cast<int>(*s.shadowThickness);
        const auto origin = bounds().origin;
        cg::Path oval;
        oval.addEllipse({origin.x - t / 2, origin.y - t / 2, kDiameter + t, kDiameter + t});
        // A layer that masks to its bounds would cut off its own shadow.
        l->setMasksToBounds(false);
        l->setShadowPath(oval);
        // An unset colour gives black, but an unset opacity gives 0, so a thickness alone draws no
        // visible shadow.
        l->setShadowColor(s.shadowColor.value_or(cg::Color{0, 0, 0, 1}));
        l->setShadowOffset({0, 0});
        l->setShadowOpacity(static_cast<float>(s.shadowOpacity.value_or(0)));
        l->setShadowRadius(static_cast<float>(s.shadowRadius.value_or(0)));
    } else {
        // The layer keeps its settings between calls, so a shadow from the previous state must be
        // cleared here. Masking then clips the contents to the circle.
        l->setMasksToBounds(true);
        l->setShadowOpacity(0);
        l->setShadowPath(std::nullopt);
    }

    const cg::Color fill = s.fill.value_or(kClear);
    const cg::Color border = s.border.value_or(kClear);
    // The layer's width is cut to whole points, 2.7 becoming 2, and an unset width becomes 0.
    const double width = s.borderWidth ? static_cast<double>(static_cast<int>(*s.borderWidth)) : 0.0;
    if (animateChange == Animate::Yes) {
        // The starting values are read from the layer, so these calls must come before the
        // assignments below; afterwards start and end would be the same and no change would be
        // seen.
        animate(l, "backgroundColor", "backgroundColorAnimation", l->backgroundColor().value_or(kClear), fill);
        animate(l, "borderColor", "borderColorAnimation", l->borderColor(), border);
        animate(l, "borderWidth", "borderWidthAnimation", static_cast<double>(static_cast<float>(l->borderWidth())),
                s.borderWidth ? ca::AnimationValue(*s.borderWidth) : ca::AnimationValue());
    }
    l->setBackgroundColor(fill);
    l->setBorderColor(border);
    l->setBorderWidth(width);
}

bool VoruzaDeviceNodeButton::beginTrackingWithTouch(ui::Touch& touch, ui::Event* event)
{
    // Stored before the base call, so that whatever the base class triggers finds this touch's
    // position and not the previous one.
    touchLocation_ = touch.locationInView(this);
    return Button::beginTrackingWithTouch(touch, event);
}

bool VoruzaDeviceNodeButton::continueTrackingWithTouch(ui::Touch& touch, ui::Event* event)
{
    // Each move refreshes the point, in the button's own coordinates, and again ahead of the base
    // class.
    touchLocation_ = touch.locationInView(this);
    return Button::continueTrackingWithTouch(touch, event);
}
