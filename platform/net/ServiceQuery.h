#pragma once

#include "platform/foundation/objects/Value.h"

#include <string>

namespace ns {

// The text of web-service requests that several clients build alike.

// A query key or value with everything but letters, digits and "-._~" as %XX, so outside text stays one
// key or one value.
std::string escapeServiceQueryText(const std::string& text);
// The URL with the parameters as "key=value" pairs joined by "&", in the dictionary's order: keys and values
// escaped as above, numbers in decimal, arrays and dictionaries as their pretty-printed JSON. No parameters,
// no "?".
std::string URLWithServiceQuery(const Dictionary& parameters, const std::string& url);
// "name/version" of the main bundle, the User-Agent the services expect.
std::string bundleUserAgent();

} // namespace ns
