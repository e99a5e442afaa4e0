#pragma once

#include "platform/foundation/objects/Value.h"

#include <optional>

// The profile service may put a script guard before its JSON; this reader takes it out first.
class VoruzaEntitlementUtils {
public:
    VoruzaEntitlementUtils() = delete;

    // Every "while (1) {}" in the text goes (inside strings too), then the rest is read as JSON. No data
    // gives profile error 11 without user information; bytes that are not UTF-8 or not JSON give the
    // parser's error.
    static std::optional<ns::Value> JSONObjectWithData(const std::optional<ns::Data>& data, ns::ErrorPtr* error);
};
