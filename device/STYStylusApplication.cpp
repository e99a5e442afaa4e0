#include "device/STYStylusApplication.h"

#include "device/kit/VoruzaDevice.h"

void STYStylusApplication::sendEvent(ui::Event& event)
{
    VoruzaDevice::preSendEvent(event);
    ui::Application::sendEvent(event);
    VoruzaDevice::postSendEvent(event);
}
