#pragma once

#include "platform/foundation/objects/SharedSlot.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

// One registered client of the suspend manager.
class SuspendTask {
public:
    explicit SuspendTask(std::function<void()> expirationHandler) : expirationHandler_(std::move(expirationHandler)) {}
    const std::function<void()>& expirationHandler() const { return expirationHandler_; }

private:
    std::function<void()> expirationHandler_;
};

// Keeps the application running in the background while any long operation is registered, by holding
// one platform background task. Main thread.
class SuspendManager : public std::enable_shared_from_this<SuspendManager> {
public:
    static std::shared_ptr<SuspendManager> instance();

    std::string addSuspendClientWithExpirationHandler(std::function<void()> expirationHandler);
    std::string addSuspendClient() { return addSuspendClientWithExpirationHandler(nullptr); }
    void removeSuspendClient(const std::optional<std::string>& clientId);

    void startBackgroundTask();
    void stopBackgroundTask();

    bool holdsBackgroundTask() const;
    std::size_t clientCount() const { return suspendTasks_.size(); }

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<SuspendManager>& sharedSlot();

    std::map<std::string, std::shared_ptr<SuspendTask>> suspendTasks_;
    unsigned long bgTask_ = 0;
};
