#include "publish/kit/GXTextField.h"

std::shared_ptr<GXTextField> GXTextField::create(const ui::Rect& frame)
{
    auto field = make<GXTextField>();
    field->setFrame(frame);
    return field;
}

void GXTextField::setLeftInset(double inset)
{
    leftInset_ = inset;
    setNeedsDisplay();
}

void GXTextField::setTopInset(double inset)
{
    topInset_ = inset;
    setNeedsDisplay();
}

ui::Rect GXTextField::textRectForBounds(const ui::Rect& bounds) const
{
    return {bounds.minX() + leftInset_, bounds.minY() + topInset_, bounds.width() - 2 * leftInset_,
            bounds.height() - 2 * topInset_};
}

ui::Rect GXTextField::editingRectForBounds(const ui::Rect& bounds) const
{
    return textRectForBounds(bounds);
}
