/*
 * Adds the files of a folder-based format to a resource list, either one path that must exist or
 * the children of a folder chosen by the start and end of their names. The second form hands each
 * match to the first, which checks it again before adding.
 */
#include "model/xmp/xmp_sdk/source/PackageFormat_Support.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"

#include <cstring>

namespace PackageFormat_Support {

bool AddResourceIfExists(std::vector<std::string>* resourceList, const std::string& file)
{
    if (!Host_IO::Exists(file.c_str()))
        return false;
    resourceList->push_back(file);
    return true;
}

bool AddResourceIfExists(std::vector<std::string>* resourceList, const std::string& folderPath, const char* prefix,
                         const char* postfix)
{
    if (!prefix || !postfix)
        return false;
    Host_IO::AutoFolder folder;
    folder.folder = Host_IO::OpenFolder(folderPath.c_str());
    if (folder.folder == Host_IO::noFolderRef)
        return false;
    const size_t prefixLength = std::strlen(prefix), postfixLength = std::strlen(postfix);
    bool matched = false;
    std::string child;
    while (Host_IO::GetNextChild(folder.folder, &child)) {
        // The length test keeps prefix and postfix from sharing characters: "ab" and "bc" do not
        // match "abc", as 3 is less than 4.
        if (child.size() < prefixLength + postfixLength || child.compare(0, prefixLength, prefix) != 0 ||
            child.compare(child.size() - postfixLength, postfixLength, postfix) != 0)
            continue;
        matched = true;
        AddResourceIfExists(resourceList, folderPath + "/" + child);
    }
    return matched;
}

} // namespace PackageFormat_Support
