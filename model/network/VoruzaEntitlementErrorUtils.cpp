#include "model/network/VoruzaEntitlementErrorUtils.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "platform/net/URLError.h"

namespace {

voruza::errors::Mapping makeMapping()
{
    const voruza::errors::Translation unexpected{VoruzaEntitlementErrorDomain,
                                                 VoruzaEntitlementErrorUnexpectedResponse};
    voruza::errors::Mapping mapping;
    // Unlike the storage table, a missing upload file is just a request that cannot be made; and there
    // are no file-system rows.
    mapping[ns::kURLErrorDomain] =
        voruza::errors::urlLoadingRows(unexpected, {VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest});
    mapping[ns::kPOSIXErrorDomain] = voruza::errors::posixRows(unexpected);
    return mapping;
}

} // namespace

void VoruzaEntitlementErrorUtils::createHttpErrorMapping()
{
    httpErrorMapping();
}

const voruza::errors::Mapping& VoruzaEntitlementErrorUtils::httpErrorMapping()
{
    static const voruza::errors::Mapping mapping = makeMapping();
    return mapping;
}

ns::ErrorPtr VoruzaEntitlementErrorUtils::errorWithCode(long code, const std::string& domain, const Text& details)
{
    return voruza::errors::build(code, domain, nullptr, std::nullopt, details);
}

ns::ErrorPtr VoruzaEntitlementErrorUtils::errorWithCode(long code, const std::string& domain,
                                                        const ns::ErrorPtr& underlyingError, const Text& details)
{
    return voruza::errors::build(code, domain, underlyingError, std::nullopt, details);
}

ns::ErrorPtr VoruzaEntitlementErrorUtils::errorWithCode(long code, const std::string& domain,
                                                        const ns::ErrorPtr& underlyingError, const Text& path,
                                                        const Text& details)
{
    return voruza::errors::build(code, domain, underlyingError, path, details);
}

ns::ErrorPtr VoruzaEntitlementErrorUtils::errorWithCode(long code, const std::string& domain,
                                                        const ns::DictionaryPtr& userInfo)
{
    return ns::Error::create(domain, code, userInfo);
}

ns::ErrorPtr VoruzaEntitlementErrorUtils::errorWithCode(long code, const std::string& domain,
                                                        const std::optional<ns::URL>& URL,
                                                        const std::optional<ns::Data>& responseData,
                                                        long httpStatusCode, const ns::DictionaryPtr& headers,
                                                        const ns::ErrorPtr& underlyingError, const Text& details)
{
    return voruza::errors::build(code, domain, URL, responseData, httpStatusCode, headers, underlyingError, details);
}

ns::ErrorPtr VoruzaEntitlementErrorUtils::errorWithCode(std::int32_t code, const std::string& domain,
                                                        const ResponsePtr& response, const Text& details)
{
    return errorWithCode(code, domain, response, response ? response->error() : nullptr, details);
}

ns::ErrorPtr VoruzaEntitlementErrorUtils::errorWithCode(std::int32_t code, const std::string& domain,
                                                        const ResponsePtr& response,
                                                        const ns::ErrorPtr& underlyingError, const Text& details)
{
    if (!response)
        return voruza::errors::build(code, domain, std::nullopt, std::nullopt, 0, nullptr, underlyingError, details);
    return voruza::errors::build(code, domain, response->URL(), response->data(), response->statusCode(),
                                 response->headers(), underlyingError, details);
}

ns::ErrorPtr VoruzaEntitlementErrorUtils::errorFromOSNetworkError(const ns::ErrorPtr& error, long defaultCode,
                                                                  const std::string& defaultDomain,
                                                                  const std::optional<ns::URL>& URL,
                                                                  const std::optional<ns::Data>& responseData,
                                                                  long httpStatusCode, const ns::DictionaryPtr& headers,
                                                                  const Text& path, const Text& details)
{
    return voruza::errors::translate(httpErrorMapping(), error, defaultCode, defaultDomain, URL, responseData,
                                     httpStatusCode, headers, path, details);
}

ns::ErrorPtr VoruzaEntitlementErrorUtils::errorFromResponse(const ResponsePtr& response, const Text& path,
                                                            long defaultCode, const std::string& defaultDomain,
                                                            const Text& details)
{
    if (!response)
        return errorFromOSNetworkError(nullptr, defaultCode, defaultDomain, std::nullopt, std::nullopt, 0, nullptr,
                                       path, details);
    return errorFromOSNetworkError(response->error(), defaultCode, defaultDomain, response->URL(), response->data(),
                                   response->statusCode(), response->headers(), path, details);
}

bool VoruzaEntitlementErrorUtils::isVoruzaError(const ns::ErrorPtr& error)
{
    return error && (error->domain() == VoruzaEntitlementErrorDomain || error->domain() == VoruzaNetworkErrorDomain);
}
