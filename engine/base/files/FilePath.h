#pragma once

#include <string>

namespace base {

struct FilePath {
    // The path up to and including its last "/" (the path itself when it ends with "/"); "" without "/".
    static std::string fileDirectory(const std::string& path);
};

} // namespace base
