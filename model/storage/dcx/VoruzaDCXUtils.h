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
};
