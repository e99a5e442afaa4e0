#pragma once

#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/sync/VoruzaDCXSyncGroupMonitorBase.h"

#include <string>
#include <vector>

namespace dcxtesting {

// Answers a resource with the composite's href and current etag and records each update as
// "update:<href>:<etag>:<deleted 0/1>".
class RecordingSyncGroupMonitor : public VoruzaDCXSyncGroupMonitorBase {
public:
    std::shared_ptr<VoruzaStorageResourceItem> resourceForComposite(const VoruzaDCXComposite& composite) override
    {
        auto href = composite.href();
        if (!href)
            return nullptr;
        auto resource = VoruzaStorageResourceItem::create();
        resource->setHref(href);
        auto manifest = composite.manifest();
        resource->setEtag(manifest ? manifest->etag() : std::nullopt);
        return resource;
    }
    void updateLocalAsset(const std::shared_ptr<VoruzaStorageResourceItem>& resource, bool wasDeleted) override
    {
        calls.push_back(
            "update:" +
            (resource ? resource->href().value_or("") + ":" + resource->etag().value_or("") : std::string("(null)")) +
            ":" + (wasDeleted ? "1" : "0"));
    }
    std::vector<std::string> calls;
};

} // namespace dcxtesting
