#include "model/storage/library/VoruzaLibraryManager.h"

#include "model/storage/library/VoruzaLibraryUtils.h"
#include "platform/foundation/Dispatch.h"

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

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaLibraryManager::downloadRepresentation(const std::shared_ptr<VoruzaLibraryRepresentation>& /*representation*/,
                                             const std::optional<std::string>& /*forElement*/,
                                             const std::shared_ptr<VoruzaDCXComposite>& /*inComposite*/,
                                             DownloadCompletion completionHandler)
{
    // No sync engine behind this manager: the download cannot start, and the caller hears why.
    if (completionHandler)
        ns::dispatch::async(ns::dispatch::globalQueue(), [completionHandler = std::move(completionHandler)] {
            completionHandler(std::nullopt, VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorSyncSuspended));
        });
    return nullptr;
}
