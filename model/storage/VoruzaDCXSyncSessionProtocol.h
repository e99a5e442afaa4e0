#pragma once

#include "model/storage/VoruzaDCXTransferSessionProtocol.h"
#include "model/storage/VoruzaStorageResource.h"

#include <functional>
#include <memory>

class VoruzaStorageResourceCollection;

// The sync-group listing of a storage session. A sync-group watcher needs it beside the composite requests,
// so it extends them; the storage session implements both.
class VoruzaDCXSyncSessionProtocol : public VoruzaDCXTransferSessionProtocol {
public:
    using CollectionPtr = std::shared_ptr<VoruzaStorageResourceCollection>;
    using CollectionHandler = std::function<void(const CollectionPtr&, const ns::ErrorPtr&)>;

    // One page of the sync-group directory into the collection; the completion runs on the handler queue, or
    // on the default global queue without one.
    virtual RequestPtr getAssetsInSyncGroup(const CollectionPtr& collection, VoruzaStoragePagingMode pagingMode,
                                            long requestPriority, const Queue& handlerQueue,
                                            CollectionHandler completionHandler) = 0;
};
