#pragma once

#include "platform/foundation/Error.h"

#include <optional>
#include <string>
#include <string_view>

inline constexpr const char VoruzaErrorDetailsStringKey[] = "VoruzaErrorDetailsStringKey";
inline constexpr const char VoruzaErrorPathKey[] = "VoruzaErrorPathKey";
inline constexpr const char VoruzaAssetErrorDomain[] = "VoruzaAssetErrorDomain";

// The kit's error builders: a domain, a code and the kit's user-information keys.
class VoruzaStorageErrorUtils {
public:
    // Details under VoruzaErrorDetailsStringKey; no user information at all without them.
    static ns::ErrorPtr ErrorWithCode(long code, std::string_view domain, const std::optional<std::string>& details);
    // As above, with a cause under the platform's underlying-error key when one is given.
    static ns::ErrorPtr ErrorWithCode(long code, std::string_view domain, ns::ErrorPtr underlyingError,
                                      const std::optional<std::string>& details);
    // As above, with the path under VoruzaErrorPathKey when one is given.
    static ns::ErrorPtr ErrorWithCode(long code, std::string_view domain, ns::ErrorPtr underlyingError,
                                      const std::optional<std::string>& path,
                                      const std::optional<std::string>& details);
};
