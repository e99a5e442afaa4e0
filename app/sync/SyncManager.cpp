#include "app/sync/SyncManager.h"

namespace {
std::shared_ptr<SyncManager>& slot()
{
    static std::shared_ptr<SyncManager> manager;
    return manager;
}
} // namespace

std::shared_ptr<SyncManager> SyncManager::instance()
{
    return slot();
}
void SyncManager::setInstance(std::shared_ptr<SyncManager> manager)
{
    slot() = std::move(manager);
}
