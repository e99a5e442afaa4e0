#include "device/STYStylusApplication.h"

#include "platform/ui/Application.h"

STYStylusApplication::STYStylusApplication(std::shared_ptr<ui::Application> application)
    : application_(std::move(application))
{
}

void STYStylusApplication::sendEvent(ui::Event& event)
{
    for (auto& observer : before_)
        observer(event);
    application_->sendEvent(event);
    for (auto& observer : after_)
        observer(event);
}
