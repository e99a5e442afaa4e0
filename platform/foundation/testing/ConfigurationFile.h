#pragma once

#include "platform/foundation/AppConfiguration.h"

#include <string>

namespace ns::testing {

// Points every kit's settings at another file; an empty path returns to the default one.
struct ConfigurationFile {
    static void use(const std::string& path) { AppConfiguration::usePath(path); }
};

} // namespace ns::testing
