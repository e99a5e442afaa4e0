#pragma once

#include "platform/foundation/objects/Object.h"

#include <memory>

class OGQCommunityCollectionData;

// The process's community feed, so every community view shows one list: none until a first page arrived.
// Main thread.
class OGQCommunityModel : public ns::Object {
public:
    static std::shared_ptr<OGQCommunityModel> instance();
    const std::shared_ptr<OGQCommunityCollectionData>& communityCollectionData() const { return feed_; }
    // Observers of "communityCollectionData" hear every set.
    void setCommunityCollectionData(std::shared_ptr<OGQCommunityCollectionData> feed);

private:
    std::shared_ptr<OGQCommunityCollectionData> feed_;
};
