/*
 * Builds the storage code's errors and translates platform errors into the kit's domains. The
 * builders mostly choose which arguments to hand to voruza::errors; the one that takes a ready
 * dictionary creates the error directly. Translation looks errors up in one table, built on first
 * use and then shared read-only by later calls. The forms that take a response unpack it into URL,
 * body, status and headers, and accept a null one.
 */
#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaErrorFileRows.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "platform/net/URLError.h"

namespace {

// Makes one set of rows per platform domain. A missing local file depends on who reports it: URL
// loading gives the network domain's file-not-found, while a Cocoa read error gives asset code 8.
voruza::errors::Mapping makeMapping()
{
    const std::string network = VoruzaNetworkErrorDomain, asset = VoruzaAssetErrorDomain;
    const voruza::errors::Translation fileNotFound{network, VoruzaNetworkErrorFileNotFound},
        unexpected{asset, VoruzaAssetErrorUnexpectedResponse}, readFailure{asset, VoruzaAssetErrorFileReadFailure},
        writeFailure{asset, VoruzaAssetErrorFileWriteFailure};

    voruza::errors::Mapping mapping;
    mapping[ns::kURLErrorDomain] = voruza::errors::urlLoadingRows(unexpected, fileNotFound);
    mapping[ns::kPOSIXErrorDomain] = voruza::errors::posixRows(unexpected);
    mapping[ns::kCocoaErrorDomain] = voruza::errors::fileRows(readFailure, writeFailure);
    return mapping;
}

} // namespace

void VoruzaStorageErrorUtils::createHttpErrorMapping()
{
    // The result is dropped on purpose: the call only forces the table to be built now instead of
    // during the first translation.
    httpErrorMapping();
}

const voruza::errors::Mapping& VoruzaStorageErrorUtils::httpErrorMapping()
{
    // A function-local static is initialized once even when several threads arrive together, and
    // being const it can then be read without a lock. If building it throws, the next call tries
    // again.
    static const voruza::errors::Mapping mapping = makeMapping();
    return mapping;
}

ns::ErrorPtr VoruzaStorageErrorUtils::ErrorWithCode(long code, const std::string& domain, const Text& details)
{
    return voruza::errors::build(code, domain, nullptr, std::nullopt, details);
}

ns::ErrorPtr VoruzaStorageErrorUtils::ErrorWithCode(long code, const std::string& domain,
                                                    const ns::ErrorPtr& underlyingError, const Text& details)
{
    return voruza::errors::build(code, domain, underlyingError, std::nullopt, details);
}

ns::ErrorPtr VoruzaStorageErrorUtils::ErrorWithCode(long code, const std::string& domain,
                                                    const ns::ErrorPtr& underlyingError, const Text& path,
                                                    const Text& details)
{
    return voruza::errors::build(code, domain, underlyingError, path, details);
}

ns::ErrorPtr VoruzaStorageErrorUtils::ErrorWithCode(long code, const std::string& domain,
                                                    const ns::DictionaryPtr& userInfo)
{
    // Bypasses the shared builder, so no status or body key is added: what the dictionary holds is
    // all the new error carries.
    return ns::Error::create(domain, code, userInfo);
}

ns::ErrorPtr VoruzaStorageErrorUtils::ErrorWithCode(long code, const std::string& domain,
                                                    const std::optional<ns::URL>& URL,
                                                    const std::optional<ns::Data>& responseData, long httpStatusCode,
                                                    const ns::DictionaryPtr& headers,
                                                    const ns::ErrorPtr& underlyingError, const Text& details)
{
    return voruza::errors::build(code, domain, URL, responseData, httpStatusCode, headers, underlyingError, details);
}

ns::ErrorPtr VoruzaStorageErrorUtils::ErrorWithCode(std::int32_t code, const std::string& domain,
                                                    const ResponsePtr& response, const Text& details)
{
    // Only the cause is settled here; the overload below deals with a null response itself.
    return ErrorWithCode(code, domain, response, response ? response->error() : nullptr, details);
}

ns::ErrorPtr VoruzaStorageErrorUtils::ErrorWithCode(std::int32_t code, const std::string& domain,
                                                    const ResponsePtr& response, const ns::ErrorPtr& underlyingError,
                                                    const Text& details)
{
    // A null response still goes through the full builder, so the error carries status 0 and "[no
    // data]" instead of lacking both keys.
    if (!response)
        return voruza::errors::build(code, domain, std::nullopt, std::nullopt, 0, nullptr, underlyingError, details);
    return voruza::errors::build(code, domain, response->URL(), response->data(), response->statusCode(),
                                 response->headers(), underlyingError, details);
}

ns::ErrorPtr VoruzaStorageErrorUtils::ErrorFromOSNetworkError(const ns::ErrorPtr& error, long defaultCode,
                                                              const std::string& defaultDomain,
                                                              const std::optional<ns::URL>& URL,
                                                              const std::optional<ns::Data>& responseData,
                                                              long httpStatusCode, const ns::DictionaryPtr& headers,
                                                              const Text& path, const Text& details)
{
    // Fetching the table through the accessor means createHttpErrorMapping() need not have run
    // first.
    return voruza::errors::translate(httpErrorMapping(), error, defaultCode, defaultDomain, URL, responseData,
                                     httpStatusCode, headers, path, details);
}

ns::ErrorPtr VoruzaStorageErrorUtils::ErrorFromResponse(const ResponsePtr& response, const Text& andPath,
                                                        long defaultCode, const std::string& defaultDomain,
                                                        const Text& details)
{
    // With no response there is no platform error to look up, so the default code and domain are
    // used, with status 0; path and details are still attached.
    if (!response)
        return ErrorFromOSNetworkError(nullptr, defaultCode, defaultDomain, std::nullopt, std::nullopt, 0, nullptr,
                                       andPath, details);
    // The transport error selects the translation, not the status: an answer with status 415 and
    // no transport error gets the default code, and 415 appears only in the user information.
    return ErrorFromOSNetworkError(response->error(), defaultCode, defaultDomain, response->URL(), response->data(),
                                   response->statusCode(), response->headers(), andPath, details);
}

bool VoruzaStorageErrorUtils::IsVoruzaError(const ns::ErrorPtr& error)
{
    if (!error)
        return false;
    const std::string& domain = error->domain();
    // Only the domain counts, whatever the code. A POSIX or URL-loading error therefore gives
    // false until it has been translated.
    return domain == VoruzaAssetErrorDomain || domain == VoruzaDCXErrorDomain || domain == VoruzaNetworkErrorDomain;
}
