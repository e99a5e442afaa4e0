/*
 * Hands creation to a replaceable factory when one is set; otherwise it builds a manager and
 * queues the unsupported state for it, so a new manager reads as unknown until the main run loop
 * turns.
 */
#include "platform/bluetooth/CentralManager.h"

#include "platform/foundation/runloop/RunLoop.h"

namespace bt {
namespace {
CentralManager::Factory& factory()
{
    static CentralManager::Factory f;
    return f;
}
} // namespace

std::shared_ptr<CentralManager> CentralManager::create(std::weak_ptr<CentralManagerDelegate> delegate,
                                                       PowerAlertOption powerAlert)
{
    if (auto& f = factory())
        return f(std::move(delegate), powerAlert);
    auto manager = std::make_shared<CentralManager>(std::move(delegate), powerAlert);
    manager->updateState(CentralManagerStateUnsupported);
    return manager;
}

void CentralManager::setFactory(Factory f)
{
    factory() = std::move(f);
}

void CentralManager::updateState(long state)
{
    // Weak, so that a queued update does not keep the manager alive and is dropped when the
    // manager has gone.
    std::weak_ptr<CentralManager> weakSelf = weak_from_this();
    ns::RunLoop::main().performBlock(
        [weakSelf, state] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            self->state_ = state;
            if (auto d = self->delegate())
                d->centralManagerDidUpdateState(*self);
        },
        ns::RunLoopMode::Common);
}

} // namespace bt
