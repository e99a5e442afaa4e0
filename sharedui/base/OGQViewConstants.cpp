/*
 * Gives the screen rectangle as the status bar is turned, and a translucent grey for cell borders.
 */
#include "sharedui/base/OGQViewConstants.h"

#include "platform/ui/kernel/Screen.h"
#include "sharedui/base/OGQUIUtilities.h"

#include <algorithm>

cg::Rect OGQViewConstants::appFrame()
{
    // Ordering the sides first makes it irrelevant which way round the screen reports them: 320 by
    // 568 in landscape gives 568 by 320.
    const cg::Rect bounds = ui::Screen::mainScreen()->bounds();
    const double longer = std::max(bounds.width(), bounds.height());
    const double shorter = std::min(bounds.width(), bounds.height());
    return OGQUIDeviceIsPortraitOrientation() ? cg::Rect(bounds.origin.x, bounds.origin.y, shorter, longer)
                                              : cg::Rect(bounds.origin.x, bounds.origin.y, longer, shorter);
}

cg::Color OGQViewConstants::cellBorderColor()
{
    return OGQUIColorWithHex(0xCCCCCC, 0.4);
}
