#pragma once

#include <string>

namespace base {

// Creates a new, empty file with a unique name in the folder of path (for writing a replacement of path) and
// returns its descriptor; the name goes to temporaryPath. Failure: a Fault with the platform error.
int createTemporaryFileBeside(const std::string& path, std::string& temporaryPath);

// Moves temporaryPath over path in one step; on failure removes temporaryPath and throws a Fault.
void replaceFile(const std::string& temporaryPath, const std::string& path);

} // namespace base
