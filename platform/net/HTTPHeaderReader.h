#pragma once

#include "platform/net/URLRequest.h"

#include <string_view>

namespace ns {

// Reads a response's header block line by line as the server sends it. A status line starts a new
// response (after a redirect or an interim answer) and forgets the headers before it; a repeated field
// joins its values with ", ", as HTTP allows.
class HTTPHeaderReader {
public:
    void readLine(std::string_view line);
    // 0 until a status line with three digits has been read.
    long statusCode() const { return status_; }
    const HTTPHeaderFields& headers() const { return headers_; }

private:
    long status_ = 0;
    HTTPHeaderFields headers_;
};

} // namespace ns
