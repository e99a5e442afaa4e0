#pragma once

#include "model/storage/base/VoruzaErrorTranslation.h"

#include <cstdint>
#include <memory>

class VoruzaNetworkHTTPResponse;

// The profile and cloud-discovery session's error domain.
inline constexpr const char VoruzaEntitlementErrorDomain[] = "VoruzaEntitlementErrorDomain";

enum VoruzaEntitlementErrorCode : long {
    VoruzaEntitlementErrorUnexpectedResponse = 2,
    VoruzaEntitlementErrorNoData = 11,
    VoruzaEntitlementErrorNoClouds = 12,
};

// Errors of the profile session: the kit's builders, and a translation table of its own that sends
// URL-loading and POSIX failures to the network and profile domains (no file-system rows).
class VoruzaEntitlementErrorUtils {
public:
    VoruzaEntitlementErrorUtils() = delete;
    using Text = voruza::errors::Text;
    using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;

    // No user information at all without details.
    static ns::ErrorPtr errorWithCode(long code, const std::string& domain, const Text& details);
    static ns::ErrorPtr errorWithCode(long code, const std::string& domain, const ns::ErrorPtr& underlyingError,
                                      const Text& details);
    static ns::ErrorPtr errorWithCode(long code, const std::string& domain, const ns::ErrorPtr& underlyingError,
                                      const Text& path, const Text& details);
    static ns::ErrorPtr errorWithCode(long code, const std::string& domain, const ns::DictionaryPtr& userInfo);
    // The full builder: the body is kept as given, or "[no data]".
    static ns::ErrorPtr errorWithCode(long code, const std::string& domain, const std::optional<ns::URL>& URL,
                                      const std::optional<ns::Data>& responseData, long httpStatusCode,
                                      const ns::DictionaryPtr& headers, const ns::ErrorPtr& underlyingError,
                                      const Text& details);
    static ns::ErrorPtr errorWithCode(std::int32_t code, const std::string& domain, const ResponsePtr& response,
                                      const Text& details);
    static ns::ErrorPtr errorWithCode(std::int32_t code, const std::string& domain, const ResponsePtr& response,
                                      const ns::ErrorPtr& underlyingError, const Text& details);

    static ns::ErrorPtr errorFromOSNetworkError(const ns::ErrorPtr& error, long defaultCode,
                                                const std::string& defaultDomain, const std::optional<ns::URL>& URL,
                                                const std::optional<ns::Data>& responseData, long httpStatusCode,
                                                const ns::DictionaryPtr& headers, const Text& path,
                                                const Text& details);
    static ns::ErrorPtr errorFromResponse(const ResponsePtr& response, const Text& path, long defaultCode,
                                          const std::string& defaultDomain, const Text& details);

    static void createHttpErrorMapping();
    static const voruza::errors::Mapping& httpErrorMapping();

    // The profile or the network domain.
    [[nodiscard]] static bool isVoruzaError(const ns::ErrorPtr& error);
};
