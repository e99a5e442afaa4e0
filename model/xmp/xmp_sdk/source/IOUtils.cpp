/*
 * Collects the children of one folder whose names match a regular expression and appends them to
 * the caller's list. The names are gathered and sorted before matching, so the order of the
 * additions comes from the names, not from the folder or the patterns. The single-pattern form
 * runs through the list form.
 */
#include "model/xmp/xmp_sdk/source/IOUtils.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"

#include <algorithm>

namespace IOUtils {

void GetMatchingChildren(std::vector<std::string>& matchingChildList, const std::string& rootPath,
                         const std::vector<std::string>& regExStringVec, ChildKinds kinds, NameForm form)
{
    std::vector<std::string> names;
    if (kinds != ChildKinds::None) {
        try {
            Host_IO::AutoFolder folder;
            folder.folder = Host_IO::OpenFolder(rootPath.c_str());
            std::string child;
            while (Host_IO::GetNextChild(folder.folder, &child)) {
                const Host_IO::FileMode mode = Host_IO::GetChildMode(rootPath.c_str(), child.c_str());
                // With Both the mode is not consulted, so children that are neither file nor
                // folder are offered too.
                const bool wanted = kinds == ChildKinds::Both ||
                                    (kinds == ChildKinds::Folders && mode == Host_IO::kFMode_IsFolder) ||
                                    (kinds == ChildKinds::Files && mode == Host_IO::kFMode_IsFile);
                if (wanted)
                    names.push_back(child);
            }
        } catch (const XMP_Error&) {
            // A listing that breaks off still offers the names it gathered.
        }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        for (const std::string& pattern : regExStringVec) {
            if (!XMP_RegExp(pattern.c_str()).Match(name.c_str()))
                continue;
            // A root of "/a/b" or "/a/b/" with the child "c" gives "/a/b/c" either way.
            if (form == NameForm::PrefixedWithFolder) {
                std::string full = rootPath;
                if (full.empty() || full.back() != '/')
                    full += '/';
                matchingChildList.push_back(full + name);
            } else {
                matchingChildList.push_back(name);
            }
            // One match is enough; without this a name that fits two patterns would be listed
            // twice.
            break;
        }
    }
}

void GetMatchingChildren(std::vector<std::string>& matchingChildList, const std::string& rootPath,
                         const std::string& regExpStr, ChildKinds kinds, NameForm form)
{
    GetMatchingChildren(matchingChildList, rootPath, std::vector<std::string>{regExpStr}, kinds, form);
}

} // namespace IOUtils
