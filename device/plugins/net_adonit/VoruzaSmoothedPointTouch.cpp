#include "device/plugins/net_adonit/VoruzaSmoothedPointTouch.h"

#include "platform/ui/kernel/Touch.h"

namespace {

// The one entry each map holds.
struct SmoothedPoint {
    const ui::View* view;
    ui::Point point;
};

const ui::TouchAttachmentKey kCurrentSmoothedPoint{"voruzaCurrentSmoothedPoint"};
const ui::TouchAttachmentKey kPreviousSmoothedPoint{"voruzaPreviousSmoothedPoint"};

} // namespace

void VoruzaSmoothedPointTouch::voruzaSetSmoothedPoint(const ui::Touch& touch, ui::Point point, const ui::View* view)
{
    touch.setAttachment(kCurrentSmoothedPoint, SmoothedPoint{view, point});
}

bool VoruzaSmoothedPointTouch::voruzaPreviousSmoothedPoint(const ui::Touch& touch, const ui::View* view,
                                                           ui::Point& point)
{
    const auto* previous = touch.attachment<SmoothedPoint>(kPreviousSmoothedPoint);
    if (!previous || previous->view != view)
        return false;
    point = previous->point;
    return true;
}

void VoruzaSmoothedPointTouch::voruzaPostProcessTouch(const ui::Touch& touch)
{
    if (const auto* current = touch.attachment<SmoothedPoint>(kCurrentSmoothedPoint))
        touch.setAttachment(kPreviousSmoothedPoint, *current);
}
