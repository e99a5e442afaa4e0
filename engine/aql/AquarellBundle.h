#pragma once

#include <memory>
#include <string>

namespace ns {
class Bundle;
}

// Finds the watercolour resource bundle inside the application's resources.
class AquarellBundle {
public:
    static void setBundleName(const std::string& name);
    static const std::string& bundleName();
    // Null when the application has no resource of that name.
    static std::shared_ptr<ns::Bundle> findBundle();
};
