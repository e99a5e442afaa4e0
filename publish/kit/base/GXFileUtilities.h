#pragma once

#include <optional>
#include <string>

// The two folders the kit's flows write into.
class GXFileUtilities {
public:
    GXFileUtilities() = delete;
    // The user's Documents folder.
    [[nodiscard]] static std::string documentsDirectory();
    // A new folder named by a fresh UUID in the process's private temporary folder; none when it cannot be made.
    [[nodiscard]] static std::optional<std::string> createTemporaryDirectory();
};
