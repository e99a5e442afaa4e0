#pragma once

#include "platform/ui/kernel/Application.h"

#include <memory>

// The application class of the program: the device kit sees every event before and after the
// interface does.
class STYStylusApplication : public ui::Application {
public:
    static std::shared_ptr<STYStylusApplication> create() { return std::make_shared<STYStylusApplication>(); }

    void sendEvent(ui::Event& event) override;
};
