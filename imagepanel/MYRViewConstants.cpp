/*
 * Orders the main screen's width and height by device kind, whatever the current orientation:
 * bounds of 768 by 1024 and of 1024 by 768 both give 1024 by 768 on a pad.
 */
#include "imagepanel/MYRViewConstants.h"

#include "platform/foundation/Device.h"
#include "platform/ui/kernel/Screen.h"

#include <algorithm>

cg::Rect MYRViewConstants::appFrame()
{
    const cg::Rect bounds = ui::Screen::mainScreen()->bounds();
    const double longer = std::max(bounds.width(), bounds.height());
    const double shorter = std::min(bounds.width(), bounds.height());
    switch (ns::Device::userInterfaceIdiom()) {
    case ns::Device::Idiom::Pad:
        return {bounds.origin.x, bounds.origin.y, longer, shorter};
    case ns::Device::Idiom::Phone:
        return {bounds.origin.x, bounds.origin.y, shorter, longer};
    default:
        return bounds;
    }
}
