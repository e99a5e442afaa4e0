#pragma once

#include <memory>

namespace ns {
class Bundle;
}

// The auth interface's resource bundle, inside the kit's foundation resources.
class VoruzaAuthBundleManager {
public:
    // Located once per main bundle; nullptr when the resources are missing.
    static std::shared_ptr<ns::Bundle> getFrameworkBundle();
};
