/*
 * Logs the two presentation calls by name and keeps the rectangle of the latest one, so a test can
 * tell which route was taken and with what geometry. A new appearance goes through
 * setObservedValue, so observers hear of it.
 */
#include "device/ui/testing/PenMenuDoubles.h"

namespace device_testing {

std::shared_ptr<RecordingPenContent> RecordingPenContent::create()
{
    auto content = make<RecordingPenContent>();
    content->setPreferredContentSize({200, 150});
    return content;
}

void RecordingPenContent::setNodeAppearance(std::shared_ptr<VoruzaDeviceNodeAppearance> appearance)
{
    setObservedValue("nodeAppearance", appearance_, std::move(appearance));
}

void RecordingPenContent::willPresentInView(const std::shared_ptr<ui::View>&, const ui::Rect& rect)
{
    calls.push_back("willPresent");
    presentedRect = rect;
}

void RecordingPenContent::showPopoverWithController(const std::shared_ptr<ui::ViewController>&, const ui::Rect& rect)
{
    calls.push_back("showPopoverWithController");
    presentedRect = rect;
}

} // namespace device_testing
