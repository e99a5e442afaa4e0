#include "model/storage/base/VoruzaErrorTranslation.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/StringEncoding.h"

namespace voruza::errors {

namespace {

constexpr const char kNoData[] = "[no data]";

} // namespace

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
