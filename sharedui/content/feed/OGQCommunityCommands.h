#pragma once

#include "platform/foundation/objects/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class OGQCommunityCollectionData;

// The feed's queries. A first query's feed becomes the model's only once its page arrived. Main thread.
class OGQCommunityCommands {
public:
    using Done = std::function<void(const ns::ErrorPtr&)>;
    using Install = std::function<void(const std::shared_ptr<OGQCommunityCollectionData>&)>;

    // Page 1 of a fresh feed of the collection, installed in OGQCommunityModel when it arrives.
    static void submitNewCollectionProjectsQuery(std::optional<std::int64_t> collectionID, Done done);
    // The feed's next page; the no-collection error at once without a feed.
    static void submitFollowupQuery(const std::shared_ptr<OGQCommunityCollectionData>& feed, Done done);
    static void logAssets(const std::shared_ptr<OGQCommunityCollectionData>&) {}

    // Page 1 of `fresh`, handed to `install` before `done` when it arrived without error: a host that keeps
    // its feed elsewhere than the model asks through this.
    static void submitFirstPage(const std::shared_ptr<OGQCommunityCollectionData>& fresh, Install install, Done done);
};
