#include "app/autosave/AutoSaveManager.h"

namespace {
std::shared_ptr<AutoSaveManager>& slot()
{
    static std::shared_ptr<AutoSaveManager> manager;
    return manager;
}
} // namespace

std::shared_ptr<AutoSaveManager> AutoSaveManager::instance()
{
    return slot();
}
void AutoSaveManager::setInstance(std::shared_ptr<AutoSaveManager> manager)
{
    slot() = std::move(manager);
}
