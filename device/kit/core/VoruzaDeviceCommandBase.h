#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"

#include <optional>

inline constexpr const char* VoruzaDeviceCommandErrorDomain = "com.voruza.vqn";

// A service command of the kit; subclasses perform it.
class VoruzaDeviceCommandBase {
public:
    virtual ~VoruzaDeviceCommandBase() = default;
    virtual void execute() {}

    // An error of the kit's command domain with that code; its user info is the answer's JSON object when
    // that is a dictionary.
    [[nodiscard]] ns::ErrorPtr generateError(long code, const std::optional<ns::Data>& response) const;
};
