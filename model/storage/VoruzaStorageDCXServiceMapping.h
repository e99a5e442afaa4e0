#pragma once

#include "model/storage/VoruzaDCXAbstractComponent.h"
#include "model/storage/VoruzaDCXAbstractComposite.h"
#include "model/storage/VoruzaStorageResourceItem.h"

#include <memory>
#include <optional>
#include <string>

// Where the parts of a composite live on the storage service.
class VoruzaStorageDCXServiceMapping {
public:
    // The piece of the href's path before its last non-empty piece, so the sync group of
    // assets/<group>/<id>; nil without an href or with fewer than three pieces.
    static std::optional<std::string> getSyncGroupNameForComposite(const VoruzaDCXAbstractComposite& composite);
    // The composite's directory; nil when it has no href.
    static std::shared_ptr<VoruzaStorageResourceItem> resourceForComposite(const VoruzaDCXAbstractComposite& composite);
    // The manifest file inside the composite's directory, carrying the manifest's etag.
    static std::shared_ptr<VoruzaStorageResourceItem>
    resourceForManifest(const VoruzaDCXAbstractManifest* manifest, const VoruzaDCXAbstractComposite& ofComposite);
    // The component's file resource. Its href is the composite href with the component id appended as one
    // path component, then ";version=<version>" when asked; no href without both. An id that is not one
    // plain path component (empty, ".", "..", holding "/" or NUL) gives no href either: ids come from
    // manifests of other users, and ".." would name the sync group itself.
    static std::shared_ptr<VoruzaStorageResourceItem>
    resourceForComponent(const VoruzaDCXAbstractComponent& component,
                         const std::optional<std::string>& withCompositeHref,
                         const std::optional<std::string>& withPath, bool useVersion);
    static std::shared_ptr<VoruzaStorageResourceItem>
    resourceForComponent(const VoruzaDCXAbstractComponent& component, const VoruzaDCXAbstractComposite& ofComposite,
                         const std::optional<std::string>& withPath, bool useVersion)
    {
        return resourceForComponent(component, ofComposite.href(), withPath, useVersion);
    }
};
