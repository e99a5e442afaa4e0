#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"

#include <optional>
#include <string>
#include <string_view>

// Reading and extending the query of the sign-in redirect.
namespace voruza::auth {

// The names and values after the first "?": split at "&" and "=" first, then each name and value
// decoded ("+" as a blank, then percent escapes), so an escaped "&" or "=" stays inside its value. A piece
// without exactly one "=" is skipped; a later name replaces an earlier one.
ns::DictionaryPtr queries(const ns::URL& url);
// The URL with `query` (URL-escaped) appended after "&" or "?"; the URL itself for an empty query.
std::optional<ns::URL> URLByAppendingQueryString(const ns::URL& url, const std::string& query);
// The platform's escaping of text for a URL: blanks, "%", non-ASCII and the like become %XX, URL
// delimiters stay.
std::string URLEscaped(std::string_view text);

} // namespace voruza::auth
