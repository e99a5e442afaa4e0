#pragma once

#include "platform/foundation/text/StringEncoding.h"

namespace ns::testing {

// For a test's lifetime: the device's 8-bit encoding is the given one; the previous one comes back after.
class SystemEncodingScope {
public:
    explicit SystemEncodingScope(StringEncoding encoding) : previous_(systemEncoding()) { setSystemEncoding(encoding); }
    ~SystemEncodingScope() { setSystemEncoding(previous_); }
    SystemEncodingScope(const SystemEncodingScope&) = delete;
    SystemEncodingScope& operator=(const SystemEncodingScope&) = delete;

private:
    StringEncoding previous_;
};

} // namespace ns::testing
