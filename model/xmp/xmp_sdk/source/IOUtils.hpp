/*
 * Lists the children of one folder that match regular expressions, appending them to the caller's
 * list as names or as paths.
 */
#pragma once

// Folder children by name pattern.

#include <string>
#include <vector>

namespace IOUtils {

// None yields no children at all, whatever the patterns.
enum class ChildKinds { None, Folders, Files, Both };
enum class NameForm { LeafOnly, PrefixedWithFolder };

void GetMatchingChildren(std::vector<std::string>& matchingChildList, const std::string& rootPath,
                         const std::vector<std::string>& regExStringVec, ChildKinds kinds, NameForm form);
void GetMatchingChildren(std::vector<std::string>& matchingChildList, const std::string& rootPath,
                         const std::string& regExpStr, ChildKinds kinds, NameForm form);

} // namespace IOUtils
