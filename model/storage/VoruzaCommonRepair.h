#pragma once

#include "platform/foundation/objects/Error.h"

#include <string>

// Clears the locked flag that layered-document workflows leave on the manifests and components they keep
// in the storage cache, so those files can be replaced and removed again.
class VoruzaCommonRepair {
public:
    VoruzaCommonRepair() = delete;

    // Repairs the "psd-manifest-files" folder of the storage session's cache; reports nothing.
    static void repairLockedDCXFilesForPSDWorkflows();
    // Every file and folder below `directory` (not the folder itself) loses its locked flag. True when the
    // walk ended without error, also for a missing or unreadable folder; links are never followed.
    [[nodiscard]] static bool clearReadOnlyFlagsInDirectory(const std::string& directory, ns::ErrorPtr* withError);
};
