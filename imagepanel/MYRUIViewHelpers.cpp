/*
 * Makes a bare view with the given frame and background colour; the caller adds it to a parent.
 */
#include "imagepanel/MYRUIViewHelpers.h"

#include "platform/ui/kernel/View.h"

std::shared_ptr<ui::View> MYRUIViewHelpers::createDivider(const cg::Rect& frame, const cg::Color& color)
{
    auto divider = ui::View::create(frame);
    divider->setBackgroundColor(color);
    return divider;
}
