/*
 * Maps a generated id to each client's expiration handler and holds one background task for them
 * all. The first client begins the task and removing the last one ends it. When the platform's
 * time runs out, its callback runs the handlers and then ends the task itself.
 */
#include "app/core/base/SuspendManager.h"

#include "kit/Paths.h"
#include "platform/ui/kernel/Application.h"

#include <vector>

namespace {

} // namespace

ns::SharedSlot<SuspendManager>& SuspendManager::sharedSlot()
{
    // Allocated and not deleted, so the slot stays usable while other statics are destroyed at
    // exit.
    static auto* slot = new ns::SharedSlot<SuspendManager>;
    return *slot;
}

std::shared_ptr<SuspendManager> SuspendManager::instance()
{
    return sharedSlot().get([] { return std::make_shared<SuspendManager>(); });
}

std::string SuspendManager::addSuspendClientWithExpirationHandler(std::function<void()> expirationHandler)
{
    std::string clientId = twk::GuidString();
    suspendTasks_[clientId] = std::make_shared<SuspendTask>(std::move(expirationHandler));
    startBackgroundTask();
    return clientId;
}

void SuspendManager::removeSuspendClient(const std::optional<std::string>& clientId)
{
    // An id that is empty, unknown or already removed changes nothing.
    if (!clientId || suspendTasks_.erase(*clientId) == 0)
        return;
    if (suspendTasks_.empty())
        stopBackgroundTask();
}

bool SuspendManager::holdsBackgroundTask() const
{
    return bgTask_ != ui::BackgroundTaskInvalid;
}

void SuspendManager::startBackgroundTask()
{
    // Beginning a second task would overwrite bgTask_ and lose the identifier needed to end the
    // first.
    if (holdsBackgroundTask())
        return;
    // Held weakly: the platform keeps the handler for as long as the task runs.
    std::weak_ptr<SuspendManager> weak = weak_from_this();
    bgTask_ = ui::Application::sharedApplication()->beginBackgroundTaskWithExpirationHandler([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // Clients stay registered; a handler may register or remove clients while this runs.
        std::vector<std::shared_ptr<SuspendTask>> tasks;
        // The copied pointers keep each task alive even if a handler removes its client.
        for (const auto& [id, task] : self->suspendTasks_)
            tasks.push_back(task);
        for (const auto& task : tasks)
            if (task->expirationHandler())
                task->expirationHandler()();
        // Ends the task although clients may remain; the next client added begins a new one. If a
        // handler removed the last client, the task has already ended and this does nothing.
        self->stopBackgroundTask();
    });
}

void SuspendManager::stopBackgroundTask()
{
    if (!holdsBackgroundTask())
        return;
    ui::Application::sharedApplication()->endBackgroundTask(bgTask_);
    bgTask_ = ui::BackgroundTaskInvalid;
}
