#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/urls/URL.h"

#include <map>
#include <optional>
#include <string>

// The machinery behind the kits' error utilities, which differ only in their translation tables.
namespace voruza::errors {

struct Translation {
    std::string domain;
    long code;
};
// Platform domain -> platform code -> kit domain and code.
using Mapping = std::map<std::string, std::map<long, Translation>>;

using Text = std::optional<std::string>;

// The URL-loading and POSIX rows every kit table shares; they differ only in where unexpected answers
// and a missing local file go.
std::map<long, Translation> urlLoadingRows(const Translation& unexpected, const Translation& fileDoesNotExist);
std::map<long, Translation> posixRows(const Translation& unexpected);

// Only the details key when details are given; no user information at all otherwise.
ns::ErrorPtr build(long code, const std::string& domain, const ns::ErrorPtr& underlyingError, const Text& path,
                   const Text& details);
// The full builder: URL, status, the body as given ("[no data]" without one), headers, underlying error,
// details.
ns::ErrorPtr build(long code, const std::string& domain, const std::optional<ns::URL>& url,
                   const std::optional<ns::Data>& responseData, long httpStatusCode, const ns::DictionaryPtr& headers,
                   const ns::ErrorPtr& underlyingError, const Text& details);
// Translates a platform error through `mapping` (an error already in the default domain keeps its code
// and details), and adds the request's URL, status, body text, headers, path and details.
ns::ErrorPtr translate(const Mapping& mapping, const ns::ErrorPtr& error, long defaultCode,
                       const std::string& defaultDomain, const std::optional<ns::URL>& url,
                       const std::optional<ns::Data>& responseData, long httpStatusCode,
                       const ns::DictionaryPtr& headers, const Text& path, const Text& details);

} // namespace voruza::errors
