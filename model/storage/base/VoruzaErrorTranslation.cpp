#include "model/storage/base/VoruzaErrorTranslation.h"
#include "model/storage/base/VoruzaErrorFileRows.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/net/URLError.h"

#include <cerrno>

namespace voruza::errors {

namespace {

constexpr const char kNoData[] = "[no data]";

} // namespace

std::map<long, Translation> urlLoadingRows(const Translation& unexpected, const Translation& fileDoesNotExist)
{
    const std::string network = VoruzaNetworkErrorDomain;
    const Translation badRequest{network, VoruzaNetworkErrorBadRequest},
        failure{network, VoruzaNetworkErrorNetworkFailure}, offline{network, VoruzaNetworkErrorOffline},
        cancelled{network, VoruzaNetworkErrorCancelled},
        authentication{network, VoruzaNetworkErrorAuthenticationFailed};
    return {
        {ns::kURLErrorUnknown, failure},
        {ns::kURLErrorCancelled, cancelled},
        {ns::kURLErrorBadURL, badRequest},
        {ns::kURLErrorTimedOut, failure},
        {ns::kURLErrorUnsupportedURL, badRequest},
        {ns::kURLErrorCannotFindHost, failure},
        {ns::kURLErrorCannotConnectToHost, failure},
        {ns::kURLErrorNetworkConnectionLost, offline},
        {ns::kURLErrorDNSLookupFailed, failure},
        {ns::kURLErrorHTTPTooManyRedirects, failure},
        {ns::kURLErrorResourceUnavailable, unexpected},
        {ns::kURLErrorNotConnectedToInternet, offline},
        {ns::kURLErrorRedirectToNonExistentLocation, failure},
        {ns::kURLErrorBadServerResponse, unexpected},
        {ns::kURLErrorUserCancelledAuthentication, cancelled},
        {ns::kURLErrorUserAuthenticationRequired, authentication},
        {ns::kURLErrorZeroByteResource, unexpected},
        {ns::kURLErrorCannotDecodeRawData, unexpected},
        {ns::kURLErrorCannotDecodeContentData, unexpected},
        {ns::kURLErrorCannotParseResponse, unexpected},
        {ns::kURLErrorFileDoesNotExist, fileDoesNotExist},
        {ns::kURLErrorFileIsDirectory, badRequest},
        {ns::kURLErrorNoPermissionsToReadFile, badRequest},
        {ns::kURLErrorDataLengthExceedsMaximum, badRequest},
        {ns::kURLErrorSecureConnectionFailed, failure},
        {ns::kURLErrorServerCertificateHasBadDate, failure},
        {ns::kURLErrorServerCertificateUntrusted, failure},
        {ns::kURLErrorServerCertificateHasUnknownRoot, failure},
        {ns::kURLErrorServerCertificateNotYetValid, failure},
        {ns::kURLErrorClientCertificateRejected, failure},
        {ns::kURLErrorCannotLoadFromNetwork, failure},
        {ns::kURLErrorCannotCreateFile, badRequest},
        {ns::kURLErrorCannotOpenFile, badRequest},
        {ns::kURLErrorCannotCloseFile, badRequest},
        {ns::kURLErrorCannotWriteToFile, badRequest},
        {ns::kURLErrorCannotRemoveFile, badRequest},
        {ns::kURLErrorCannotMoveFile, badRequest},
        {ns::kURLErrorDownloadDecodingFailedMidStream, unexpected},
        {ns::kURLErrorDownloadDecodingFailedToComplete, unexpected},
    };
}

std::map<long, Translation> posixRows(const Translation& unexpected)
{
    const std::string network = VoruzaNetworkErrorDomain;
    const Translation badRequest{network, VoruzaNetworkErrorBadRequest},
        failure{network, VoruzaNetworkErrorNetworkFailure}, offline{network, VoruzaNetworkErrorOffline};
    // Keyed by this system's errno values, whatever their numbers.
    return {
        {ENETDOWN, offline},      {ENETUNREACH, offline},     {ENETRESET, offline}, {ECONNABORTED, failure},
        {ECONNRESET, unexpected}, {ENOBUFS, failure},         {EISCONN, failure},   {ENOTCONN, failure},
        {ESHUTDOWN, failure},     {ETOOMANYREFS, failure},    {ETIMEDOUT, failure}, {ECONNREFUSED, unexpected},
        {ELOOP, failure},         {ENAMETOOLONG, badRequest}, {EHOSTDOWN, failure}, {EHOSTUNREACH, failure},
    };
}

std::map<long, Translation> fileRows(const Translation& readFailure, const Translation& writeFailure)
{
    // The file manager names the codes it reports; the others are the platform's numbers.
    return {
        {ns::kFileNoSuchFileError, readFailure},
        {255, readFailure}, // file locking
        {ns::kFileReadUnknownError, readFailure},
        {ns::kFileReadNoPermissionError, readFailure},
        {258, readFailure}, // invalid file name
        {ns::kFileReadCorruptFileError, readFailure},
        {ns::kFileReadNoSuchFileError, readFailure},
        {261, readFailure}, // inapplicable string encoding
        {262, readFailure}, // unsupported scheme
        {263, readFailure}, // too large
        {264, readFailure}, // unknown string encoding
        {ns::kFileWriteUnknownError, writeFailure},
        {ns::kFileWriteNoPermissionError, writeFailure},
        {514, writeFailure}, // invalid file name
        {ns::kFileWriteFileExistsError, writeFailure},
        {517, writeFailure}, // inapplicable string encoding
        {518, writeFailure}, // unsupported scheme
        {ns::kFileWriteOutOfSpaceError, writeFailure},
        {642, writeFailure}, // volume read-only
    };
}

ns::ErrorPtr build(long code, const std::string& domain, const ns::ErrorPtr& underlyingError, const Text& path,
                   const Text& details)
{
    auto info = ns::Dictionary::create();
    if (underlyingError)
        info->setObject(underlyingError, ns::kUnderlyingErrorKey);
    if (details)
        info->setObject(*details, VoruzaErrorDetailsStringKey);
    if (path)
        info->setObject(*path, VoruzaErrorPathKey);
    return ns::Error::create(domain, code, info);
}

ns::ErrorPtr build(long code, const std::string& domain, const std::optional<ns::URL>& url,
                   const std::optional<ns::Data>& responseData, long httpStatusCode, const ns::DictionaryPtr& headers,
                   const ns::ErrorPtr& underlyingError, const Text& details)
{
    auto info = ns::Dictionary::create();
    if (url)
        info->setObject(url->absoluteString(), VoruzaNetworkRequestURLStringKey);
    info->setObject(httpStatusCode, VoruzaNetworkHTTPStatusKey);
    info->setObject(responseData ? ns::Value(*responseData) : ns::Value(kNoData), VoruzaNetworkResponseDataKey);
    if (headers)
        info->setObject(headers, VoruzaNetworkResponseHeadersKey);
    if (underlyingError)
        info->setObject(underlyingError, ns::kUnderlyingErrorKey);
    if (details)
        info->setObject(*details, VoruzaErrorDetailsStringKey);
    return ns::Error::create(domain, code, info);
}

ns::ErrorPtr translate(const Mapping& mapping, const ns::ErrorPtr& error, long defaultCode,
                       const std::string& defaultDomain, const std::optional<ns::URL>& url,
                       const std::optional<ns::Data>& responseData, long httpStatusCode,
                       const ns::DictionaryPtr& headers, const Text& path, const Text& details)
{
    // The translation keeps the body as text; a body that is not UTF-8 is left out.
    std::optional<std::string> bodyText =
        responseData ? ns::decodeString(*responseData, ns::StringEncoding::UTF8) : std::optional<std::string>(kNoData);

    ns::DictionaryPtr info;
    long code = defaultCode;
    std::string domain = defaultDomain;
    ns::ErrorPtr underlying;
    if (error && error->domain() == defaultDomain) {
        info = error->userInfo()->deepCopy();
        code = error->code();
        underlying = error->underlyingError();
    } else {
        info = ns::Dictionary::create();
        if (error) {
            if (auto rows = mapping.find(error->domain()); rows != mapping.end())
                if (auto row = rows->second.find(error->code()); row != rows->second.end()) {
                    domain = row->second.domain;
                    code = row->second.code;
                }
        }
        underlying = error;
    }

    if (url)
        info->setObject(url->absoluteString(), VoruzaNetworkRequestURLStringKey);
    info->setObject(httpStatusCode, VoruzaNetworkHTTPStatusKey);
    if (bodyText)
        info->setObject(*bodyText, VoruzaNetworkResponseDataKey);
    if (headers)
        info->setObject(headers, VoruzaNetworkResponseHeadersKey);
    if (underlying)
        info->setObject(underlying, ns::kUnderlyingErrorKey);
    if (details)
        info->setObject(*details, VoruzaErrorDetailsStringKey);
    if (path)
        info->setObject(*path, VoruzaErrorPathKey);
    return ns::Error::create(domain, code, info);
}

} // namespace voruza::errors
