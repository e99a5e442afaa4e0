/*
 * Gives the kit's buttons and bar items their state-driven looks. A GXButton remembers a colour
 * for each state and repaints from three sides: setEnabled, a tint change, and two observers that
 * setUpKitButton installs for the highlight and the border colour. The remembered colours stay
 * right because temporary pressed colours go past the recording setter or arrive while the button
 * is highlighted. The bar button, bar item and shadow button are independent of that machinery and
 * adjust alpha, bounds or shadow directly.
 */
#include "publish/kit/lists/GXButton.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/kit/base/FolivoColor.h"

#include <cmath>

std::shared_ptr<GXButton> GXButton::create(const ui::Rect& frame)
{
    auto button = make<GXButton>();
    button->setFrame(frame);
    button->setUpKitButton();
    return button;
}

void GXButton::setUpKitButton()
{
    adjustsEnabled_ = adjustsTitleColor_ = adjustsBorderColor_ = true;
    // The connections end with the button, which is what stopping the observation on release asks.
    std::weak_ptr<GXButton> weak = std::static_pointer_cast<GXButton>(shared_from_this());
    // The lambda holds the button weakly, since the button itself owns the connection: a strong
    // pointer here would be a cycle that keeps it alive.
    highlightedObservation_ = addObserver("highlighted", [weak](const std::string&, ns::Object&) {
        if (auto self = weak.lock()) {
            self->highlightedChanged();
        }
    });
    borderObservation_ = addObserver("layer.borderColor", [weak](const std::string&, ns::Object&) {
        if (auto self = weak.lock()) {
            self->borderColorChanged();
        }
    });
}

void GXButton::setBackgroundColor(std::optional<ui::Color> color)
{
    ui::Button::setBackgroundColor(color);
    // The base has painted the colour by now; recording it only while enabled keeps the disabled
    // colour, which setEnabled passes through here, from replacing the enabled one.
    if (isEnabled()) {
        enabledBackground_ = color;
    }
}

void GXButton::setEnabled(bool enabled)
{
    // The base changes the state first, because the setBackgroundColor call at the end reads
    // isEnabled() to decide whether to record the colour.
    ui::Button::setEnabled(enabled);
    std::optional<ui::Color> picked;
    if (enabled && enabledBackground_) {
        picked = enabledBackground_;
    } else if (disabledBackground_) {
        picked = disabledBackground_;
    } else {
        // With no colour to pick, the button and its title keep the background they have.
        return;
    }
    auto label = titleLabel();
    // Compared before the button is repainted; afterwards the old colour would be gone and a title
    // that matched it could not be told from one with a background of its own.
    if (label->backgroundColor() == backgroundColor()) {
        label->setBackgroundColor(picked);
    }
    setBackgroundColor(picked);
}

void GXButton::tintColorDidChange()
{
    ui::Button::tintColorDidChange();
    // Dimmed means disabled here: with adjustsEnabled_ on, each tint change sets the enabled state
    // anew, so a caller who disables the button by hand and wants it kept so turns that flag off.
    const bool dimmed = tintAdjustmentMode() == ui::ViewTintAdjustmentMode::Dimmed;
    if (adjustsEnabled_) {
        setEnabled(!dimmed);
    }
    if (adjustsTitleColor_ && dimmed) {
        setTitleColor(tintColor(), ui::ControlStateDisabled);
    }
    if (adjustsBorderColor_ && layer()->borderWidth() > 0) {
        // While the button is released, this also passes through borderColorChanged and becomes
        // the colour a later release restores.
        layer()->setBorderColor(tintColor());
    }
}

void GXButton::highlightedChanged()
{
    // The disabled look wins over the pressed one.
    if (!isEnabled() && disabledBackground_) {
        return;
    }
    if (isHighlighted()) {
        if (highlightedBackground_) {
            // The base setter is called on purpose: the class's own would store the pressed colour
            // as the enabled one, and the release below would then have nothing else to go back
            // to.
            ui::Button::setBackgroundColor(highlightedBackground_);
        }
        if (highlightedBorder_) {
            // The border observer ignores this change because the button already reads as
            // highlighted, so normalBorder_ survives the press.
            layer()->setBorderColor(*highlightedBorder_);
        }
        return;
    }
    ui::Button::setBackgroundColor(enabledBackground_);
    if (normalBorder_) {
        layer()->setBorderColor(*normalBorder_);
    }
}

void GXButton::borderColorChanged()
{
    // A colour set while released is the one a release brings back.
    if (!isHighlighted()) {
        normalBorder_ = layer()->borderColor();
    }
}

std::shared_ptr<GXBorderedButton> GXBorderedButton::create(const ui::Rect& frame)
{
    auto button = make<GXBorderedButton>();
    button->setUpKitButton();
    button->setFrame(frame);
    button->style();
    return button;
}

void GXBorderedButton::style()
{
    setTitleColor(FolivoColor::folivoBlueColor(), ui::ControlStateNormal);
    setImage(cg::Image{}, ui::ControlStateNormal);
    titleLabel()->setFont(cg::Font::systemFont(15));
    layer()->setCornerRadius(3);
    setClipsToBounds(true);
    // One device pixel in points: at a scale of 2 the width is 0.5, at 3 it is a third of a point.
    layer()->setBorderWidth(1 / ui::Screen::mainScreen()->scale());
}

std::shared_ptr<GXBorderedButton> GXBorderedButton::whiteButton()
{
    auto button = create();
    button->layer()->setBorderColor(FolivoColor::folivoBlueColor());
    button->setBackgroundColor(cg::Color{1, 1, 1, 1});
    button->setTitleColor(FolivoColor::folivoBlueColor(), ui::ControlStateNormal);
    return button;
}

std::shared_ptr<GXBorderedButton> GXBorderedButton::blueButton()
{
    auto button = create();
    button->layer()->setBorderColor(FolivoColor::folivoBlueColor());
    button->setBackgroundColor(FolivoColor::folivoBlueColor());
    button->setTitleColor(cg::Color{1, 1, 1, 1}, ui::ControlStateNormal);
    return button;
}

void GXBorderedButton::setFrame(const ui::Rect& frame)
{
    // The edges are rounded, not the size: x 10.4 with width 20.3 ends at 30.7, so left is 10,
    // right is 31 and the width 21. Rounding the width alone could cut off the right edge.
    const double left = std::floor(frame.minX()), top = std::floor(frame.minY());
    const double right = std::ceil(frame.maxX()), bottom = std::ceil(frame.maxY());
    GXButton::setFrame({left, top, right - left, bottom - top});
}

std::shared_ptr<GXBarButton> GXBarButton::create(const ui::Rect& frame)
{
    auto button = make<GXBarButton>();
    button->setFrame(frame);
    return button;
}

void GXBarButton::touchesBegan(const ui::TouchSet& touches, ui::Event* event)
{
    ui::Button::touchesBegan(touches, event);
    if (alphaChanged_) {
        setAlpha(0.5);
    }
}

void GXBarButton::touchesEnded(const ui::TouchSet& touches, ui::Event* event)
{
    ui::Button::touchesEnded(touches, event);
    if (alphaChanged_) {
        setAlpha(1.0);
    }
}

void GXBarButton::touchesCancelled(const ui::TouchSet& touches, ui::Event* event)
{
    ui::Button::touchesCancelled(touches, event);
    if (alphaChanged_) {
        // A cancelled touch gets no touchesEnded, so the alpha has to be restored here too.
        setAlpha(1.0);
    }
}

std::shared_ptr<GXBarButtonItem> GXBarButtonItem::createWithCustomView(std::shared_ptr<ui::View> view)
{
    std::shared_ptr<GXBarButtonItem> item(new GXBarButtonItem);
    // Null is accepted and gives an empty container with a default frame. The frame is kept in
    // userFrame_ as the one setOffset puts the container back to.
    const ui::Rect frame = view ? view->frame() : ui::Rect{};
    auto container = ui::View::create(frame);
    if (view) {
        container->addSubview(view);
    }
    item->setCustomView(container);
    item->userFrame_ = frame;
    item->userView_ = std::move(view);
    item->wrapped_ = std::move(container);
    return item;
}

void GXBarButtonItem::setOffset(ui::Offset offset)
{
    offset_ = offset;
    // Needs an item from createWithCustomView, the one place that sets wrapped_. The frame stays
    // put and the bounds origin moves, so a horizontal offset of 5 shows the content 5 points
    // further left.
    wrapped_->setFrame(userFrame_);
    ui::Rect bounds = wrapped_->bounds();
    bounds.origin.x += offset.horizontal;
    bounds.origin.y += offset.vertical;
    wrapped_->setBounds(bounds);
}

std::shared_ptr<GXBarButtonItem> GXBarButtonItem::createWithTitle(std::string title, ui::BarButtonItemStyle style,
                                                                  ns::Selector action)
{
    std::shared_ptr<GXBarButtonItem> item(new GXBarButtonItem);
    item->setTitle(std::move(title));
    item->setStyle(style);
    item->setAction(std::move(action));
    return item;
}

void GXBarButtonItem::setAlpha(double alpha)
{
    alpha_ = alpha;
    if (userView_) {
        // The caller's view is faded, not the container. A title item has neither, so the view the
        // bar made for it is used; when there is none yet, the value is only stored.
        userView_->setAlpha(alpha);
    } else if (!customView()) {
        if (auto shown = view()) {
            shown->setAlpha(alpha);
        }
    }
}

std::string GXBarButtonItem::customViewType() const
{
    return userView_ ? userView_->className() : "";
}

std::shared_ptr<GXShadowFlippingButton> GXShadowFlippingButton::create(const ui::Rect& frame)
{
    auto button = make<GXShadowFlippingButton>();
    button->setFrame(frame);
    return button;
}

void GXShadowFlippingButton::setSelected(bool selected)
{
    // Must run before the base call, while isSelected() still gives the old state. Only a real
    // change flips the shadow: an offset of (0, 1) becomes (0, -1) on selection and (0, 1) again
    // on deselection, and selecting twice flips once.
    if (reverses_ && selected != isSelected()) {
        auto label = titleLabel();
        const ui::Size shadow = label->shadowOffset();
        label->setShadowOffset({-shadow.width, -shadow.height});
    }
    ui::Button::setSelected(selected);
}
