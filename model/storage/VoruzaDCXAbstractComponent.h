#pragma once

#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaDCXAbstractMutableComponent;

// What the storage requests read of a composite's component. The composite model's component implements
// it, so this library never links the model.
class VoruzaDCXAbstractComponent {
public:
    virtual ~VoruzaDCXAbstractComponent() = default;
    virtual std::optional<std::string> componentId() const = 0;
    virtual std::optional<std::string> type() const = 0;
    virtual std::optional<std::string> etag() const = 0;
    virtual std::optional<std::string> md5() const = 0;
    // A number of bytes; null when absent.
    virtual ns::Value length() const = 0;
    virtual std::optional<std::string> version() const = 0;
    // An editable copy over a deep copy of the component's entries; this component is left as it is.
    virtual std::shared_ptr<VoruzaDCXAbstractMutableComponent> mutableComponentCopy() const = 0;
};

// The fields an upload, copy or download writes back into the copy it returns. Nil removes the entry.
class VoruzaDCXAbstractMutableComponent : public virtual VoruzaDCXAbstractComponent {
public:
    virtual void setEtag(const std::optional<std::string>& v) = 0;
    virtual void setMd5(const std::optional<std::string>& v) = 0;
    virtual void setVersion(const std::optional<std::string>& v) = 0;
    virtual void setLength(const ns::Value& v) = 0;
};
