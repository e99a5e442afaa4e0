#include "device/STYStylusApplication.h"

void STYStylusApplication::sendEvent(ui::Event& event)
{
    for (auto& observer : before_)
        observer(event);
    ui::Application::sendEvent(event);
    for (auto& observer : after_)
        observer(event);
}
