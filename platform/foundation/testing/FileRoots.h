#pragma once

#include "platform/foundation/files/FileManager.h"

#include <string>

namespace ns::testing {

// Points every folder root into `dir` (dir/data, dir/cache, dir/tmp); an empty string restores the defaults.
struct FileRoots {
    static void use(const std::string& dir) { FileManager::useRoots(dir); }
};

} // namespace ns::testing
