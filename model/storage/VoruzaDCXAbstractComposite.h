#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// What the storage requests read and write of a composite's manifest. The composite model's manifest
// implements it, so this library never links the model.
class VoruzaDCXAbstractManifest {
public:
    virtual ~VoruzaDCXAbstractManifest() = default;
    virtual std::string compositeId() const = 0;
    virtual std::optional<std::string> etag() const = 0;
    virtual void setEtag(const std::optional<std::string>& etag) = 0;
    virtual std::optional<std::string> compositeHref() const = 0;
    // Raises when an href is already set; the requests set it only on a manifest without one.
    virtual void setCompositeHref(const std::optional<std::string>& href) = 0;
    virtual void setCollaborationType(long type) = 0;
    // The document without its local section, as the service receives it.
    virtual ns::Data remoteData() const = 0;
    // A new manifest from this one's full document, local section included.
    virtual std::shared_ptr<VoruzaDCXAbstractManifest> manifestCopy() const = 0;
};

// What the storage requests read of a composite.
class VoruzaDCXAbstractComposite {
public:
    virtual ~VoruzaDCXAbstractComposite() = default;
    virtual std::optional<std::string> href() const = 0;
    // The manifest of the current branch, or nil.
    virtual std::shared_ptr<VoruzaDCXAbstractManifest> currentManifest() const = 0;
    // 0 private, 1 shared by the user, 2 shared with the user.
    virtual std::int64_t collaborationType() const = 0;
    virtual bool localComponentAssetsAreImmutable() const = 0;
    // A manifest of the composite model's own kind parsed from the service's bytes; nil and the parser's
    // error when they are not a manifest.
    virtual std::shared_ptr<VoruzaDCXAbstractManifest> manifestFromData(const ns::Data& data,
                                                                        ns::ErrorPtr* withError) const = 0;
};
