#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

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
};
