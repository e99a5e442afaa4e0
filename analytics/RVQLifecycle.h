#pragma once

#include <mutex>

class RVQMobileCore;

// Launches, sessions and their metrics. Hits that start the lifecycle call start() first.
class RVQLifecycle {
public:
    explicit RVQLifecycle(RVQMobileCore& core) : core_(core) {}

    // RVQLifecycleStart and RVQLifecycleStop.
    void start();
    void stop();
    // Makes sure the notification handler that follows launches, backgrounds and foregrounds exists.
    void ensureNotificationHandler();

private:
    RVQMobileCore& core_;
    std::once_flag handlerOnce_;
};
