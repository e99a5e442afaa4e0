#include "model/storage/library/VoruzaLibraryManager.h"

#include <mutex>

namespace {

struct Slot {
    std::mutex mutex;
    std::shared_ptr<VoruzaLibraryManager> installed;
};

Slot& slot()
{
    static auto* s = new Slot; // read by workers that may outlive main()
    return *s;
}

} // namespace

std::shared_ptr<VoruzaLibraryManager> VoruzaLibraryManager::sharedInstance()
{
    std::lock_guard lock(slot().mutex);
    return slot().installed;
}

void VoruzaLibraryManager::setSharedInstance(std::shared_ptr<VoruzaLibraryManager> manager)
{
    std::lock_guard lock(slot().mutex);
    slot().installed = std::move(manager);
}
