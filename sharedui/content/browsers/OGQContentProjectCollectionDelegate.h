#pragma once

#include "platform/foundation/objects/IndexPath.h"

#include <string>

// The host's project actions, as the browser asks for them. Index paths have section 0 and the project's place
// as item. The host changes its own records and, for insertions and deletions, tells the browser through the
// navigation controller. Held weakly: a gone host hears nothing.
class OGQContentProjectCollectionDelegate {
public:
    virtual ~OGQContentProjectCollectionDelegate() = default;
    // Always item 0: a new project goes first.
    virtual void addProjectAtIndexPath(const ns::IndexPath& path) = 0;
    // A project came to rest at the centre of the strip, or was tapped in the grid.
    virtual void selectProjectAtIndexPath(const ns::IndexPath& path) = 0;
    // The strip came to rest on the community cell.
    virtual void clearSelectedProject() = 0;
    virtual void deleteProjectAtIndexPath(const ns::IndexPath& path) = 0;
    virtual void renameProjectAtIndexPath(const ns::IndexPath& path, const std::string& newName) = 0;
    // The page path is always item 0.
    virtual void addPageAtIndexPath(const ns::IndexPath& pagePath, const ns::IndexPath& projectPath) = 0;
};
