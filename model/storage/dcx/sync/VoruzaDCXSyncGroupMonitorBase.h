#pragma once

#include <memory>

class VoruzaDCXComposite;
class VoruzaStorageResourceItem;

// The two calls a pull's resolution makes on the sync-group watcher, so that the watcher does not report
// the composite's own change back. The sync-group monitor derives from this.
class VoruzaDCXSyncGroupMonitorBase {
public:
    virtual ~VoruzaDCXSyncGroupMonitorBase() = default;
    // The resource of a bound composite with its current etag; nil for an unbound one.
    virtual std::shared_ptr<VoruzaStorageResourceItem> resourceForComposite(const VoruzaDCXComposite& composite) = 0;
    virtual void updateLocalAsset(const std::shared_ptr<VoruzaStorageResourceItem>& resource, bool wasDeleted) = 0;
};
