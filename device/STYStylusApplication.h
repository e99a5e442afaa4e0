#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace ui {
class Application;
class Event;
} // namespace ui

// Wraps the application's event delivery so that the pen devices see every event before and after
// the interface does.
class STYStylusApplication {
public:
    using EventObserver = std::function<void(ui::Event&)>;

    explicit STYStylusApplication(std::shared_ptr<ui::Application> application);
    const std::shared_ptr<ui::Application>& application() const { return application_; }

    void sendEvent(ui::Event& event);
    void addObserverBefore(EventObserver observer) { before_.push_back(std::move(observer)); }
    void addObserverAfter(EventObserver observer) { after_.push_back(std::move(observer)); }

private:
    std::shared_ptr<ui::Application> application_;
    std::vector<EventObserver> before_;
    std::vector<EventObserver> after_;
};
