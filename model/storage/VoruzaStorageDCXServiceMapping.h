#pragma once

#include "model/storage/VoruzaDCXAbstractComponent.h"
#include "model/storage/VoruzaStorageResourceItem.h"

#include <memory>
#include <optional>
#include <string>

// Where the parts of a composite live on the storage service.
class VoruzaStorageDCXServiceMapping {
public:
    // The component's file resource. Its href is the composite href with the component id appended as one
    // path component, then ";version=<version>" when asked; no href without both. An id that is not one
    // plain path component (empty, ".", "..", holding "/" or NUL) gives no href either: ids come from
    // manifests of other users, and ".." would name the sync group itself.
    static std::shared_ptr<VoruzaStorageResourceItem>
    resourceForComponent(const VoruzaDCXAbstractComponent& component,
                         const std::optional<std::string>& withCompositeHref,
                         const std::optional<std::string>& withPath, bool useVersion);
};
