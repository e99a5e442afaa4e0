/*
 * Cuts a path after its last slash: "a/b.png" gives "a/".
 */
#include "engine/base/files/FilePath.h"

namespace base {

std::string FilePath::fileDirectory(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace base
