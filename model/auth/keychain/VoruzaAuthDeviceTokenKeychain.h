#pragma once

#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Value.h"

#include <optional>
#include <string>

// What the identity client asks of the store that keeps its shared device token: the shared store in the
// maker's set-up, the application's own store otherwise.
class VoruzaAuthDeviceTokenKeychain {
public:
    virtual ~VoruzaAuthDeviceTokenKeychain() = default;

    virtual bool updateOrAddKeyById(const std::string& key, const ns::Value& value) = 0;
    virtual bool deleteKeyById(const std::string& key) = 0;
    virtual void resetTokens() = 0;
    virtual std::optional<std::string> deviceToken() = 0;
    virtual std::optional<ns::Date> deviceTokenExpiration() = 0;
};
