#pragma once

#include "platform/ui/Application.h"

#include <functional>
#include <memory>
#include <vector>

// The application class of the program: the pen devices see every event before and after the
// interface does.
class STYStylusApplication : public ui::Application {
public:
    using EventObserver = std::function<void(ui::Event&)>;

    static std::shared_ptr<STYStylusApplication> create() { return std::make_shared<STYStylusApplication>(); }

    void sendEvent(ui::Event& event) override;
    void addObserverBefore(EventObserver observer) { before_.push_back(std::move(observer)); }
    void addObserverAfter(EventObserver observer) { after_.push_back(std::move(observer)); }

private:
    std::vector<EventObserver> before_;
    std::vector<EventObserver> after_;
};
