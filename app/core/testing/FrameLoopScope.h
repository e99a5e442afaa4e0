#pragma once

#include <memory>

class IOSComponentCoordinator;

// For a test's lifetime: the application lifecycle drives a fresh frame loop on the test's run loop in place of
// the process's own, which comes back when the scope ends.
class FrameLoopScope {
public:
    FrameLoopScope();
    ~FrameLoopScope();
    FrameLoopScope(const FrameLoopScope&) = delete;
    FrameLoopScope& operator=(const FrameLoopScope&) = delete;

    IOSComponentCoordinator& loop() { return *loop_; }

private:
    std::shared_ptr<IOSComponentCoordinator> loop_;
};
