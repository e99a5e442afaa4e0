/*
 * Makes the process-wide manager and runs commands directly, without using its operation queue.
 */
#include "device/kit/core/VoruzaDeviceRequestManager.h"

#include "device/kit/core/VoruzaDeviceCommandBase.h"
#include "platform/foundation/runloop/OperationQueue.h"

std::shared_ptr<VoruzaDeviceRequestManager> VoruzaDeviceRequestManager::sharedInstance()
{
    // A function-local static is made once even when two threads ask first.
    static const std::shared_ptr<VoruzaDeviceRequestManager> instance = std::make_shared<VoruzaDeviceRequestManager>();
    return instance;
}

VoruzaDeviceRequestManager::VoruzaDeviceRequestManager() : queue_(ns::OperationQueue::create())
{
    queue_->setName(kQueueName);
    // The limit would hold for operations put on the queue; queueCommand bypasses it.
    queue_->setMaxConcurrentOperationCount(3);
}

void VoruzaDeviceRequestManager::queueCommand(const std::shared_ptr<VoruzaDeviceCommandBase>& command)
{
    // A null command is ignored; otherwise execute has returned by the time this method does.
    if (command)
        command->execute();
}
