#pragma once

#include "platform/foundation/objects/Value.h"

#include <string>

// Plain values read by key, for readers below the class that holds them (the tool commands read the open
// page's edit state this way without linking the drawing screen).
class KeyValueReading {
public:
    virtual ~KeyValueReading() = default;
    // A null value for a key that holds none.
    [[nodiscard]] virtual ns::Value valueForKey(const std::string& key) const = 0;
};
