#include "model/assets/photo/VoruzaPhotoErrorUtils.h"

#include "model/storage/base/VoruzaErrorFileRows.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "platform/net/URLError.h"

namespace {

voruza::errors::Mapping makeMapping()
{
    const std::string network = VoruzaNetworkErrorDomain, photo = VoruzaPhotoErrorDomain;
    const voruza::errors::Translation badRequest{network, VoruzaNetworkErrorBadRequest},
        unexpected{photo, VoruzaPhotoErrorUnexpectedResponse}, readFailure{photo, VoruzaPhotoErrorFileReadFailure},
        writeFailure{photo, VoruzaPhotoErrorFileWriteFailure};

    voruza::errors::Mapping mapping;
    // A missing file to upload is the caller's bad request here, not a file error of the network domain.
    mapping[ns::kURLErrorDomain] = voruza::errors::urlLoadingRows(unexpected, badRequest);
    mapping[ns::kPOSIXErrorDomain] = voruza::errors::posixRows(unexpected);
    mapping[ns::kCocoaErrorDomain] = voruza::errors::fileRows(readFailure, writeFailure);
    return mapping;
}

} // namespace

void VoruzaPhotoErrorUtils::createHttpErrorMapping()
{
    (void)httpErrorMapping(); // building it is the point; the table is read through httpErrorMapping()
}

const voruza::errors::Mapping& VoruzaPhotoErrorUtils::httpErrorMapping()
{
    static const voruza::errors::Mapping mapping = makeMapping();
    return mapping;
}

ns::ErrorPtr VoruzaPhotoErrorUtils::ErrorFromOSNetworkError(const ns::ErrorPtr& error, long defaultCode,
                                                            const std::string& defaultDomain,
                                                            const std::optional<ns::URL>& URL,
                                                            const std::optional<ns::Data>& responseData,
                                                            long httpStatusCode, const ns::DictionaryPtr& headers,
                                                            const Text& path, const Text& details)
{
    return voruza::errors::translate(httpErrorMapping(), error, defaultCode, defaultDomain, URL, responseData,
                                     httpStatusCode, headers, path, details);
}

ns::ErrorPtr VoruzaPhotoErrorUtils::ErrorFromResponse(const ResponsePtr& response, const Text& andPath,
                                                      long defaultCode, const std::string& defaultDomain,
                                                      const Text& details)
{
    if (!response)
        return ErrorFromOSNetworkError(nullptr, defaultCode, defaultDomain, std::nullopt, std::nullopt, 0, nullptr,
                                       andPath, details);
    return ErrorFromOSNetworkError(response->error(), defaultCode, defaultDomain, response->URL(), response->data(),
                                   response->statusCode(), response->headers(), andPath, details);
}

ns::ErrorPtr VoruzaPhotoErrorUtils::ErrorWithCode(long code, const std::string& domain,
                                                  const std::optional<ns::URL>& URL,
                                                  const std::optional<ns::Data>& responseData, long httpStatusCode,
                                                  const ns::DictionaryPtr& headers, const ns::ErrorPtr& underlyingError,
                                                  const Text& details)
{
    return voruza::errors::build(code, domain, URL, responseData, httpStatusCode, headers, underlyingError, details);
}

ns::ErrorPtr VoruzaPhotoErrorUtils::ErrorWithCode(std::int32_t code, const std::string& domain,
                                                  const ResponsePtr& response, const Text& details)
{
    return ErrorWithCode(code, domain, response, response ? response->error() : nullptr, details);
}

ns::ErrorPtr VoruzaPhotoErrorUtils::ErrorWithCode(std::int32_t code, const std::string& domain,
                                                  const ResponsePtr& response, const ns::ErrorPtr& underlyingError,
                                                  const Text& details)
{
    if (!response)
        return voruza::errors::build(code, domain, std::nullopt, std::nullopt, 0, nullptr, underlyingError, details);
    return voruza::errors::build(code, domain, response->URL(), response->data(), response->statusCode(),
                                 response->headers(), underlyingError, details);
}

ns::ErrorPtr VoruzaPhotoErrorUtils::ErrorWithCode(long code, const std::string& domain, const Text& details)
{
    if (!details)
        return ns::Error::create(domain, code, nullptr);
    return voruza::errors::build(code, domain, nullptr, std::nullopt, details);
}

ns::ErrorPtr VoruzaPhotoErrorUtils::ErrorWithCode(long code, const std::string& domain,
                                                  const ns::ErrorPtr& underlyingError, const Text& details)
{
    return voruza::errors::build(code, domain, underlyingError, std::nullopt, details);
}

ns::ErrorPtr VoruzaPhotoErrorUtils::ErrorWithCode(long code, const std::string& domain,
                                                  const ns::ErrorPtr& underlyingError, const Text& path,
                                                  const Text& details)
{
    return voruza::errors::build(code, domain, underlyingError, path, details);
}

ns::ErrorPtr VoruzaPhotoErrorUtils::ErrorWithCode(long code, const std::string& domain,
                                                  const ns::DictionaryPtr& userInfo)
{
    return ns::Error::create(domain, code, userInfo);
}

bool VoruzaPhotoErrorUtils::IsVoruzaError(const ns::ErrorPtr& error)
{
    return error && (error->domain() == VoruzaPhotoErrorDomain || error->domain() == VoruzaNetworkErrorDomain);
}
