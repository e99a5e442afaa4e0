#pragma once

// The files that belong to a folder-based format.

#include <string>
#include <vector>

namespace PackageFormat_Support {

bool AddResourceIfExists(std::vector<std::string>* resourceList, const std::string& file);
// Every file of the folder whose name starts with the prefix and ends with the suffix.
bool AddResourceIfExists(std::vector<std::string>* resourceList, const std::string& folderPath, const char* prefix,
                         const char* postfix);

} // namespace PackageFormat_Support
