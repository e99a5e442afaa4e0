#pragma once

#include "model/storage/dcx/VoruzaDCXLocalStorage.h"

#include <optional>
#include <string>

class VoruzaDCXUtils {
public:
    // Whether a manifest may give this relative path to a node or component: under 65,536 UTF-16 units,
    // segments of 1 to 255 units without control characters or any of " * : < > ?, none ending in ".".
    static bool isValidPath(const std::optional<std::string>& path);
    // 1 is the directories scheme; every other number copy-on-write.
    static VoruzaDCXLocalStorageClass localStorageClassForScheme(long scheme);
    // 1 when the folder holds a directory named "current", else 0.
    static long guessLocalStorageSchemeOfCompositeAtPath(const std::string& path);
    // Rebuilds the folder's current and base manifests and current component files in the target scheme in
    // a private working folder, commits it there, then puts it at the destination. Pulled and pushed state
    // is not carried over. With preserve NO the source component files are moved, otherwise copied; the
    // source is otherwise never changed, and on failure the destination is untouched.
    [[nodiscard]] static bool convertLocalStorageScheme(long sourceScheme, const std::string& ofCompositeAtPath,
                                                        long toStorageScheme, const std::string& atDestinationPath,
                                                        bool preserveSourceComponents, ns::ErrorPtr* withError);
};
