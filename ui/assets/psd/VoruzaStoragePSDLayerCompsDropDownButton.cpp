/*
 * Keeps the base button's layout but moves the image's left edge and cuts the title's width, the
 * second worked out from the image's rectangle so that a wider image leaves a shorter title.
 */
#include "ui/assets/psd/VoruzaStoragePSDLayerCompsDropDownButton.h"

#include "platform/graphics/Text.h"
#include "platform/ui/controls/Label.h"

namespace {

// Room kept between the title and the image.
constexpr double kTitleGap = 25;

} // namespace

std::shared_ptr<VoruzaStoragePSDLayerCompsDropDownButton>
VoruzaStoragePSDLayerCompsDropDownButton::create(const ui::Rect& frame)
{
    auto button = make<VoruzaStoragePSDLayerCompsDropDownButton>();
    button->setFrame(frame);
    button->titleLabel()->setFont(cg::Font::fontWithName("VoruzaClean-Light", 14).value_or(cg::Font::systemFont(14)));
    button->setTitleColor(ui::Color{230 / 255.0, 233 / 255.0, 234 / 255.0, 1}, ui::ControlStateNormal);
    return button;
}

ui::Rect VoruzaStoragePSDLayerCompsDropDownButton::imageRectForContentRect(const ui::Rect& contentRect) const
{
    ui::Rect rect = ui::Button::imageRectForContentRect(contentRect);
    const ui::EdgeInsets insets = imageEdgeInsets();
    const double imageWidth = currentImage().isNull() ? 0 : currentImage().size().width;
    // Counted back from the right edge: content ending at 200 with a 12-point image and no insets
    // puts the image at 188.
    rect.origin.x = contentRect.maxX() - (imageWidth + insets.left + insets.right);
    return rect;
}

ui::Rect VoruzaStoragePSDLayerCompsDropDownButton::titleRectForContentRect(const ui::Rect& contentRect) const
{
    ui::Rect rect = ui::Button::titleRectForContentRect(contentRect);
    // Content 200 points wide with an image rectangle of 12 leaves 200 - (12 + 25) = 163 points
    // for the title.
    rect.size.width = contentRect.width() - (imageRectForContentRect(contentRect).width() + kTitleGap);
    return rect;
}
