#pragma once

#include "platform/foundation/objects/Object.h"

#include <cstdint>
#include <memory>

class OGQContentProjectData;

// The host's list of projects. The browser only reads it; a bare list is empty and focuses the community cell.
class OGQContentProjectCollectionData : public ns::Object {
public:
    virtual std::uint64_t numberOfProjects() const { return 0; }
    // Asked only below numberOfProjects().
    virtual std::shared_ptr<OGQContentProjectData> projectAtIndex(std::uint64_t) const { return nullptr; }
    // -1: no project, the community cell comes to the centre.
    virtual std::int64_t indexOfInitiallyFocusedProject() const { return -1; }

protected:
    // The host subclasses it.
    OGQContentProjectCollectionData() = default;
};
